#pragma once
// korva-cli's JSON without the fields meant for people ("display", "text", "statusText",
// "message"), which follow the display language: what is left must read the same in every
// language.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace cli_test {

inline QJsonValue WithoutDisplayTexts(const QJsonValue& value)
{
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue& element : value.toArray())
            array.append(WithoutDisplayTexts(element));
        return array;
    }
    if (!value.isObject())
        return value;
    QJsonObject object;
    const QJsonObject source = value.toObject();
    for (auto field = source.begin(); field != source.end(); ++field)
        if (field.key() != u"display" && field.key() != u"text" && field.key() != u"statusText" && field.key() != u"message")
            object.insert(field.key(), WithoutDisplayTexts(field.value()));
    return object;
}

// The output's JSON document (one object or array), without the fields for people.
inline QJsonValue StableJsonOf(const QString& output)
{
    const QJsonDocument document = QJsonDocument::fromJson(output.toUtf8());
    return WithoutDisplayTexts(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
}

} // namespace cli_test
