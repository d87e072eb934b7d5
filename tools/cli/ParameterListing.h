#pragma once
// A parameter set as the parameter list shows it, for korva-cli's show and monitor: the groups
// from the caption rows, then per parameter its definition name (what set takes), its display
// name and its value text with unit after the model's display-text rule. Also as JSON, with the
// register image of each parameter and without the captions.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>

class CDevInterface;

// The model's name ("VK20C") and its display name in the current language, found through the
// registry by the set's model code and firmware.
struct ModelNames {
    QString name;
    QString displayName;
};
ModelNames ModelNamesOf(const CDevInterface& set);

// "VK20C  VK20C (920 MHz wireless)  code 6014  firmware 1.0", without a line break, control
// characters escaped.
QString ModelHeadline(const CDevInterface& set);

// {"model": "VK20C", "code": 6014, "firmware": 65536, "firmwareVersion": "1.0"}: the firmware
// key as stored, and as the version it stands for.
QJsonObject ModelJson(const CDevInterface& set);

// The value of the row at `index` for JSON, the same in every display language: a list value as
// {"number": N, "label": its English text, or null when English has none}, any other value as
// the parameter's own text without unit ("" where the model shows no value).
QJsonValue StableValueJson(const CDevInterface& set, int index);

// Starts the line of a parameter whose value lies outside its definition (instead of two
// blanks).
inline constexpr char kDisallowedMark[] = "! ";

// One line per caption and per parameter; control characters in names and values escaped.
QString ParameterListText(const std::shared_ptr<CDevInterface>& set);

// [{"index": N, "name": S, "display": S, "text": S, "value": StableValueJson, "address": N,
//   "words": [N, ...], "allowed": B}, ...]; "display" and "text" as the list shows them, in the
// display language.
QJsonArray ParameterListJson(const std::shared_ptr<CDevInterface>& set);
