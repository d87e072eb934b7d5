/*
 * Formats a parameter set for show and monitor. Every listing builds a fresh CParameterSheet over
 * the set, so the text and JSON forms take the same rows, display names and value texts as the
 * program's parameter list. Model names come from the registry when the set's code and firmware
 * are found there. The text form pads its columns over the non-caption rows and escapes control
 * characters; the JSON form drops the captions and adds each parameter's register image.
 */
#include "ParameterListing.h"

#include "ConsoleOutput.h"

#include "app/CParameterSheet.h"
#include "app/DeviceIdentity.h"
#include "model/CDevInterface.h"
#include "model/CDevType.h"

#include <algorithm>
#include <optional>

namespace {

std::vector<ParameterRow> RowsOf(const std::shared_ptr<CDevInterface>& set)
{
    // A new sheet is built for each call; no rows are kept between listings.
    CParameterSheet sheet;
    sheet.SetDevice(set);
    return sheet.Rows();
}

QString Padded(const QString& text, qsizetype width)
{
    return text.leftJustified(width, u' ');
}

} // namespace

ModelNames ModelNamesOf(const CDevInterface& set)
{
    const int row = CDevType::Find(set.GetModelCode(), set.GetFirmware());
    // A negative row means the code and firmware are not in the registry; the set's section name
    // is then used, with an empty display name.
    if (row < 0)
        return {QString::fromUtf16(set.GetSection()), QString()};
    return {QString::fromUtf16(CDevType::Entries()[static_cast<std::size_t>(row)].modelName), CDevType::GetModelName(row)};
}

QString ModelHeadline(const CDevInterface& set)
{
    const ModelNames names = ModelNamesOf(set);
    return QStringLiteral("%1  %2  code %3  firmware %4")
        .arg(EscapeControls(names.name), EscapeControls(names.displayName))
        .arg(set.GetModelCode())
        .arg(FirmwareVersionText(set.GetFirmware()));
}

QJsonObject ModelJson(const CDevInterface& set)
{
    return {{QStringLiteral("model"), ModelNamesOf(set).name},
            {QStringLiteral("code"), set.GetModelCode()},
            {QStringLiteral("firmware"), static_cast<qint64>(set.GetFirmware())},
            {QStringLiteral("firmwareVersion"), FirmwareVersionText(set.GetFirmware())}};
}

QJsonValue StableValueJson(const CDevInterface& set, int index)
{
    const CParInterface& parameter = set.GetAt(index);
    const std::optional<std::int32_t> number = parameter.GetListNumber();
    // A parameter without a list number gets its plain text; an empty label comes out as JSON
    // null.
    if (!number)
        return set.GetStableText(index);
    const QString label = parameter.GetEnglishListText(*number);
    return QJsonObject{{QStringLiteral("number"), *number},
                       {QStringLiteral("label"), label.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(label)}};
}

QString ParameterListText(const std::shared_ptr<CDevInterface>& device)
{
    const CDevInterface& set = *device;
    const std::vector<ParameterRow> rows = RowsOf(device);
    qsizetype nameWidth = 0;
    qsizetype displayWidth = 0;
    for (const ParameterRow& row : rows) {
        // Captions are printed unpadded on their own lines, so they take no part in the column
        // widths.
        if (row.caption)
            continue;
        nameWidth = std::max(nameWidth, set.NameAt(row.index).size());
        // The width is measured after escaping, since the escaped text is what gets printed.
        displayWidth = std::max(displayWidth, EscapeControls(row.name).size());
    }
    QString text;
    for (const ParameterRow& row : rows) {
        if (row.caption) {
            text += EscapeControls(row.name) + u'\n';
            continue;
        }
        // Both prefixes are two characters, so the columns line up whether or not a value is
        // allowed. A name width of 5 pads every name to 7 characters.
        QString line = QString::fromLatin1(row.allowed ? "  " : kDisallowedMark)
            + Padded(set.NameAt(row.index).toString(), nameWidth + 2)
            + Padded(EscapeControls(row.name), displayWidth + 2) + EscapeControls(row.value);
        // Removes the padding left by an empty value, so such a line ends at its last visible
        // character.
        while (line.endsWith(u' '))
            line.chop(1);
        text += line + u'\n';
    }
    return text;
}

QJsonArray ParameterListJson(const std::shared_ptr<CDevInterface>& device)
{
    const CDevInterface& set = *device;
    QJsonArray parameters;
    for (const ParameterRow& row : RowsOf(device)) {
        if (row.caption)
            continue;
        // The address and raw words come from the stored value itself and do not depend on the
        // display text.
        const CParValue& value = set.GetAt(row.index).GetValue();
        QJsonArray words;
        for (const std::uint16_t word : value.GetWords())
            words.append(word);
        parameters.append(QJsonObject{
            {QStringLiteral("index"), row.index},
            {QStringLiteral("name"), set.NameAt(row.index).toString()},
            {QStringLiteral("display"), row.name},
            {QStringLiteral("text"), row.value},
            {QStringLiteral("value"), StableValueJson(set, row.index)},
            {QStringLiteral("address"), value.GetAddress()},
            {QStringLiteral("words"), words},
            {QStringLiteral("allowed"), row.allowed},
        });
    }
    return parameters;
}
