/*
 * Turns a command line's connection options into ComSettings: ConnectionSettingsOf requires
 * exactly one of --tcp, --serial and --direct, then applies that transport through
 * ApplyTcpAddress, ApplySerial or ParseNodeAddress, and finally sets the unit. Options the line
 * leaves out keep the values ComSettings starts with. Every bad value becomes a CUsageError that
 * names the option and what it takes. ConnectionOptionList hands the same option names to the
 * parser, so an option read here has to be listed there.
 */
#include "ConnectionOptions.h"

#include "CCommandFailure.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// In the order of ComSettings::Parity.
const std::array<QString, 5> kParities = {QStringLiteral("none"), QStringLiteral("odd"), QStringLiteral("even"),
                                          QStringLiteral("mark"), QStringLiteral("space")};
// Modbus unit identifiers. On a serial line 0 is the broadcast, which no device answers; on
// Modbus TCP the device is chosen by its address, and 0 is a unit identifier like any other.
constexpr int kHighestUnit = 255;
constexpr int kLowestSerialUnit = 1;
constexpr int kLowestTcpUnit = 0;

// Bounds are inclusive; toInt also fails on empty or non-numeric text, so "--stop 3" or "--stop x"
// gives "--stop takes a number from 1 to 2".
int NumberOption(const CCommandLine& line, const QString& option, int least, int most)
{
    bool ok = false;
    const int value = line.Value(option).toInt(&ok);
    if (!ok || value < least || value > most)
        throw CUsageError(QStringLiteral("%1 takes a number from %2 to %3").arg(option).arg(least).arg(most));
    return value;
}

void ApplySerial(const CCommandLine& line, ComSettings& settings)
{
    settings.Mode = ComSettings::ModeSerial;
    settings.COMPortName = line.Value(QStringLiteral("--serial"));
    settings.COMPortDisplayName = settings.COMPortName;
    if (line.Has(QStringLiteral("--baud"))) {
        // Non-numeric text becomes 0 through toInt; which rates are accepted is decided by
        // SetBaudRate alone.
        if (!settings.SetBaudRate(line.Value(QStringLiteral("--baud")).toInt()))
            throw CUsageError(QStringLiteral("--baud takes 1200, 2400, 4800, 9600, 19200 or 38400"));
    }
    if (line.Has(QStringLiteral("--parity"))) {
        const auto found = std::find(kParities.begin(), kParities.end(), line.Value(QStringLiteral("--parity")));
        if (found == kParities.end())
            throw CUsageError(QStringLiteral("--parity takes none, odd, even, mark or space"));
        // The position in kParities is the Parity value, so "even" is stored as 2.
        settings.Parity = static_cast<std::int32_t>(found - kParities.begin());
    }
    if (line.Has(QStringLiteral("--stop")))
        settings.Stop = NumberOption(line, QStringLiteral("--stop"), 1, 2) - 1;
}

} // namespace

void ApplyTcpAddress(const QString& target, ComSettings& settings)
{
    QString host = target;
    std::optional<QString> port;
    // Bracketed form: "[::1]:502" gives host "::1" and port "502", "[::1]" no port, and "[::1]x"
    // or a missing ']' is refused.
    if (target.startsWith(u'[')) {
        const qsizetype close = target.indexOf(u']');
        const QString after = close < 0 ? QString() : target.mid(close + 1);
        if (close < 0 || !(after.isEmpty() || after.startsWith(u':')))
            throw CUsageError(QStringLiteral("--tcp takes HOST or HOST:PORT"));
        host = target.mid(1, close - 1);
        if (!after.isEmpty())
            port = after.mid(1);
    } else if (target.count(u':') == 1) {
        host = target.section(u':', 0, 0);
        port = target.section(u':', 1);
    }
    if (host.isEmpty())
        throw CUsageError(QStringLiteral("--tcp takes HOST or HOST:PORT"));
    // Without a port, the ServicePort already in the settings stays.
    if (port) {
        bool ok = false;
        const uint number = port->toUInt(&ok);
        if (!ok || number == 0 || number > 0xFFFF)
            throw CUsageError(QStringLiteral("--tcp: the port is a number from 1 to 65535"));
        settings.ServicePort = QString::number(number);
    }
    settings.Mode = ComSettings::ModeTcp;
    settings.ServerAddress = host;
}

std::vector<CCommandLine::KnownOption> ConnectionOptionList()
{
    return {{"--tcp", true},  {"--serial", true}, {"--baud", true}, {"--parity", true},
            {"--stop", true}, {"--direct", true}, {"--unit", true}};
}

bool ParseNodeAddress(const QString& text, ComSettings::NodeAddress& node)
{
    // The first separator is captured and back-referenced, so every pair must use the same one:
    // "00-11-22-aa-bb-cc" and "001122aabbcc" match, "00:11-22:aa:bb:cc" does not.
    static const QRegularExpression form(QStringLiteral("^([0-9A-Fa-f]{2})([:-]?)([0-9A-Fa-f]{2})\\2([0-9A-Fa-f]{2})\\2"
                                                        "([0-9A-Fa-f]{2})\\2([0-9A-Fa-f]{2})\\2([0-9A-Fa-f]{2})$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return false;
    // Group 2 is the separator, so the six hex pairs are groups 1 and 3 to 7.
    const int groups[] = {1, 3, 4, 5, 6, 7};
    for (std::size_t i = 0; i < node.size(); ++i)
        node[i] = static_cast<std::uint8_t>(match.captured(groups[i]).toUInt(nullptr, 16));
    return true;
}

ComSettings ConnectionSettingsOf(const CCommandLine& line)
{
    const bool tcp = line.Has(QStringLiteral("--tcp"));
    const bool serial = line.Has(QStringLiteral("--serial"));
    const bool direct = line.Has(QStringLiteral("--direct"));
    // Zero options or two of them both give this error.
    if (int(tcp) + int(serial) + int(direct) != 1)
        throw CUsageError(QStringLiteral("%1 needs one connection: --tcp HOST[:PORT], --serial DEVICE or --direct MAC")
                              .arg(line.Command()));
    const bool serialLine = line.Has(QStringLiteral("--baud")) || line.Has(QStringLiteral("--parity"))
        || line.Has(QStringLiteral("--stop"));
    // Serial line options without --serial are refused rather than silently ignored.
    if (serialLine && !serial)
        throw CUsageError(QStringLiteral("--baud, --parity and --stop go with --serial"));

    // Loads the stored settings.
    ComSettings settings;
    if (tcp)
        ApplyTcpAddress(line.Value(QStringLiteral("--tcp")), settings);
    if (serial)
        ApplySerial(line, settings);
    if (direct) {
        if (!ParseNodeAddress(line.Value(QStringLiteral("--direct")), settings.TargetNode))
            throw CUsageError(QStringLiteral("--direct takes a MAC address such as 00:11:22:aa:bb:cc"));
        settings.Mode = ComSettings::ModeDirect;
    }
    // TCP allows unit 0 and the other transports start at 1; without --unit the unit is 1 for all
    // of them.
    const int lowestUnit = tcp ? kLowestTcpUnit : kLowestSerialUnit;
    settings.Address = line.Has(QStringLiteral("--unit")) ? NumberOption(line, QStringLiteral("--unit"), lowestUnit, kHighestUnit) : 1;
    return settings;
}
