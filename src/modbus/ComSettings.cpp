/*
 * Holds the connection settings of the serial, TCP and Direct transports and keeps them in the
 * settings profile's "ComSettings" group: the constructor loads them, and SaveComSettings writes
 * every field back and syncs. Several fields are stored as codes: Baudrate is an index into
 * kBaudRates, Character and Stop are mapped to bit counts by their getters, and TargetNode is
 * stored as colon-separated hex text written by NodeText and read back by ParseNode.
 */
#include "modbus/ComSettings.h"

#include "foundation/CSettingsProfile.h"

#include <QStringList>

#include <algorithm>

namespace {

const QString kGroup = QStringLiteral("ComSettings");

} // namespace

ComSettings::ComSettings()
{
    LoadComSettings();
}

void ComSettings::LoadComSettings()
{
    const auto profile = CSettingsProfile::Open();
    profile->beginGroup(kGroup);
    // A value missing from the profile or not convertible to an integer gives the fallback.
    auto readInt = [&profile](const char* name, std::int32_t fallback) {
        bool ok = false;
        const int value = profile->value(QLatin1String(name)).toInt(&ok);
        return ok ? value : fallback;
    };
    // Only a missing value gives the fallback; a stored empty string is kept as it is.
    auto readText = [&profile](const char* name, const QString& fallback) {
        const QVariant value = profile->value(QLatin1String(name));
        return value.isValid() ? value.toString() : fallback;
    };
    Address = readInt("Address", 1);
    COMPort = readInt("COMPort", 0);
    COMPortName = readText("COMPortName", QString());
    COMPortDisplayName = readText("COMPortDisplayName", QString());
    IRCOMPortName = readText("IRCOMPortName", QString());
    IRCOMPortDisplayName = readText("IRCOMPortDisplayName", QString());
    Baudrate = readInt("Baudrate", 5);
    // Eight data bits are the only character size the devices speak; a stored 7 is not honoured.
    Character = 1;
    Parity = readInt("Parity", 1);
    Stop = readInt("Stop", 0);
    Mode = readInt("Mode", ModeSerial);
    ServerAddress = readText("ServerAddress", QStringLiteral("192.168.0.1"));
    ServicePort = readText("ServicePort", QStringLiteral("502"));
    // Cleared first because ParseNode leaves the node untouched when the stored text is missing or
    // malformed, so such an entry loads as all zeros.
    TargetNode = {};
    ParseNode(readText("TargetNode", QString()), TargetNode);
    profile->endGroup();
}

void ComSettings::SaveComSettings() const
{
    const auto profile = CSettingsProfile::Open();
    profile->beginGroup(kGroup);
    profile->setValue(QStringLiteral("Address"), Address);
    profile->setValue(QStringLiteral("COMPort"), COMPort);
    profile->setValue(QStringLiteral("COMPortName"), COMPortName);
    profile->setValue(QStringLiteral("COMPortDisplayName"), COMPortDisplayName);
    profile->setValue(QStringLiteral("IRCOMPortName"), IRCOMPortName);
    profile->setValue(QStringLiteral("IRCOMPortDisplayName"), IRCOMPortDisplayName);
    profile->setValue(QStringLiteral("Baudrate"), Baudrate);
    profile->setValue(QStringLiteral("Character"), Character);
    profile->setValue(QStringLiteral("Parity"), Parity);
    profile->setValue(QStringLiteral("Stop"), Stop);
    profile->setValue(QStringLiteral("Mode"), Mode);
    profile->setValue(QStringLiteral("ServerAddress"), ServerAddress);
    profile->setValue(QStringLiteral("ServicePort"), ServicePort);
    profile->setValue(QStringLiteral("TargetNode"), NodeText(TargetNode));
    profile->endGroup();
    profile->sync();
}

std::int32_t ComSettings::GetBaudRate() const
{
    // Baudrate holds an index, not a rate; an index outside the table gives 1200.
    return Baudrate >= 0 && Baudrate < static_cast<std::int32_t>(kBaudRates.size())
        ? kBaudRates[static_cast<std::size_t>(Baudrate)]
        : 1200;
}

bool ComSettings::SetBaudRate(std::int32_t rate)
{
    // Only rates in kBaudRates are accepted; any other leaves Baudrate unchanged and returns
    // false.
    const auto found = std::find(kBaudRates.begin(), kBaudRates.end(), rate);
    if (found == kBaudRates.end())
        return false;
    Baudrate = static_cast<std::int32_t>(found - kBaudRates.begin());
    return true;
}

std::int32_t ComSettings::GetDataBits() const
{
    return Character == 1 ? 8 : 7;
}

std::int32_t ComSettings::GetStopBits() const
{
    // Stop 1 gives 2; every other stored value gives 0.
    return Stop == 1 ? 2 : 0;
}

QString ComSettings::NodeText(const NodeAddress& node)
{
    // Lower-case, two digits per byte; ParseNode accepts either case, so the saved text reads back
    // to the same node.
    return QString::asprintf("%02x:%02x:%02x:%02x:%02x:%02x", node[0], node[1], node[2], node[3], node[4], node[5]);
}

bool ComSettings::ParseNode(const QString& text, NodeAddress& node)
{
    // Needs exactly as many colon-separated parts as the node has bytes, each of exactly two hex
    // digits: "0a:1B" style parts are accepted, a one-digit part such as "a" is not.
    const QStringList parts = text.split(u':');
    if (parts.size() != static_cast<qsizetype>(node.size()))
        return false;
    // Parsed into a copy, so a failure at a later part leaves `node` as it was.
    NodeAddress parsed{};
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        const QString& part = parts[static_cast<qsizetype>(i)];
        const auto isHex = [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        };
        if (part.size() != 2 || !std::all_of(part.begin(), part.end(), isHex))
            return false;
        parsed[i] = static_cast<std::uint8_t>(part.toUInt(nullptr, 16));
    }
    node = parsed;
    return true;
}
