// korva-devsim: one or more simulated field devices on Modbus TCP, Modbus RTU and the
// "Ethernet (Direct)" broadcast transport, for trying KORVA without hardware and for testing
// it. It runs until SIGTERM or SIGINT and then exits 0.

#include "CFaultPlan.h"
#include "CRegisterSweep.h"
#include "CSimDevice.h"
#include "CSimDirectServer.h"
#include "CSimRtuServer.h"
#include "CSimTcpServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

#include <csignal>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// A raw string, so its line breaks and indentation reach --help exactly as written; Parse hands it
// to QCommandLineParser as the application description.
const char* const kDescription = R"text(Simulated KORVA field devices on Modbus TCP, Modbus RTU and Ethernet (Direct).

The device answers Modbus functions 1 to 6, 15 and 16 for any unit identifier. Its holding
registers hold the register map of its model (from --code and --firmware), every parameter at
its default value, plus the identity: 9600 model code, 9601-9616 model text (UTF-8),
9617-9619 firmware version, 1000 write-mode flag, 1100 wireless mode, 25502 status. Coils and
discrete inputs start off, except those that --coils and --inputs switch on.

Once it serves, it prints one line per transport on standard output:
  tcp: HOST:PORT      the address to connect to (with --tcp HOST:0 the port chosen)
  pty: PATH           the serial port to open (with --pty)
  direct: HOST:PORT   where the devices hear Direct frames (with --direct)
and then runs until SIGTERM or SIGINT.

Faults (--fault, repeatable) make answers go wrong on purpose:
  KIND[:VALUE][@N | %N][#D]
    silence          no answer at all
    delay:MS         the answer comes MS milliseconds late
    txid             the answer carries the previous transaction identifier (TCP, Direct)
    exception:CODE   an exception answer with CODE
    short            the answer's last byte is missing
    badcrc           the answer's CRC is wrong (RTU)
    split[:MS]       the answer goes out in two pieces, MS ms apart (default 20)
    close            the connection is closed instead of answering (TCP)
    garbage          three stray bytes come before the answer (Direct: a datagram of them)
    otherpc          the answer is addressed to another PC's node (Direct)
    oversize         the answer carries 16 bytes more than its data (Direct)
    ignore           a register write is answered as done but not stored
  @N: only the N-th request; %N: every N-th request; neither: every request.
  Requests are counted from 1 over all transports.
  #D: only the D-th TCP device, counting its own requests (ignore#3@5: the 5th
  request to the third device).

Sweeps (--sweep, repeatable) make a holding register move by itself, as a signal strength
does while an antenna is turned or an error counter on a noisy line:
  ADDRESS:FROM:TO[:STEP]   each read of ADDRESS answers its value, which then moves STEP
                           (default 1) toward TO and back toward FROM at either end
  Example: --code 6014 --sweep 1317:-90:-40:5 turns the 920 MHz signal strength up and down.

Example: try KORVA on this machine with one device on TCP port 5020:
  korva-devsim --tcp 127.0.0.1:5020 --code 6014 --model-text VK20C-4RYGB
then choose "Ethernet (TCP/IP)", address 127.0.0.1, port 5020, in KORVA's connect dialog.

Direct: --direct PORT serves on every address of the machine (broadcasts reach it only
there); --direct 127.0.0.1:0 stays on loopback. With --devices N, N devices answer on the
same port, with node addresses from --mac on (the last byte counting up), each with a register
store of its own; RTU serves the first. Every device answers a frame addressed to its
node or to FF:FF:FF:FF:FF:FF.

TCP: with --devices N, the devices listen on N consecutive ports from the one given (with port
0, from a free one), one "tcp:" line each, in device order: a fleet in one process. With
--verbose each reports its requests as "tcp[N]: request ...".)text";

// Every diagnostic, from main and from each server through the Log sink it is given, goes to
// standard error with the program's prefix, which leaves standard output to the transport lines a
// caller reads.
void Log(const QString& line)
{
    std::fprintf(stderr, "korva-devsim: %s\n", line.toLocal8Bit().constData());
}

// Filled by Parse. An empty tcp, tty or direct leaves that transport off; pty takes no value and
// is a flag.
struct Options {
    CSimDevice::Identity identity;
    QString tcp;
    bool pty = false;
    QString tty;
    std::int32_t baud = 38400;
    QString direct;
    // The node of the first Direct device; device i is given NextNode(mac, i), both when the
    // Direct server is built and when the nodes are printed.
    CSimDirectServer::Node mac{0x02, 0x4B, 0x56, 0x00, 0x00, 0x01};
    int devices = 1;
    CFaultPlan faults;
    std::vector<CRegisterSweep> sweeps;
    bool verbose = false;
    std::uint16_t coils = 0;
    std::uint16_t inputs = 0;
};

// Throws std::runtime_error with a message for the user.
void Parse(const QCoreApplication& app, Options& options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    parser.addHelpOption();
    const QCommandLineOption tcp(QStringLiteral("tcp"), QStringLiteral("Serve Modbus TCP on HOST:PORT (IPv4; port 0 picks a free one)."), QStringLiteral("HOST:PORT"));
    const QCommandLineOption pty(QStringLiteral("pty"), QStringLiteral("Serve Modbus RTU on a new pseudo-terminal; its path is printed."));
    const QCommandLineOption tty(QStringLiteral("tty"), QStringLiteral("Serve Modbus RTU on an existing serial device, 8 data bits, no parity."), QStringLiteral("PATH"));
    // Options with a default always yield text, so the number checks below run even when the user
    // gives none.
    const QCommandLineOption baud(QStringLiteral("baud"), QStringLiteral("Bit rate of --tty (default 38400)."), QStringLiteral("N"), QStringLiteral("38400"));
    const QCommandLineOption code(QStringLiteral("code"), QStringLiteral("Model code in register 9600 (default 6001)."), QStringLiteral("N"), QStringLiteral("6001"));
    const QCommandLineOption firmware(QStringLiteral("firmware"), QStringLiteral("Firmware version in registers 9617-9618 (default 1.0)."), QStringLiteral("MAJOR.MINOR"), QStringLiteral("1.0"));
    const QCommandLineOption modelText(QStringLiteral("model-text"), QStringLiteral("Model text with lamp letters in 9601-9616, such as VK20C-4RYGB (default: the model's name with -4RYGB)."), QStringLiteral("TEXT"));
    const QCommandLineOption direct(QStringLiteral("direct"), QStringLiteral("Serve Ethernet (Direct) on UDP [HOST:]PORT (default host 0.0.0.0; port 0 picks a free one)."), QStringLiteral("[HOST:]PORT"));
    const QCommandLineOption mac(QStringLiteral("mac"), QStringLiteral("Node (MAC) address of the first Direct device (default 02:4b:56:00:00:01)."), QStringLiteral("MAC"));
    const QCommandLineOption devices(QStringLiteral("devices"), QStringLiteral("Number of devices, 1 to 64 (default 1): Direct devices on one port, TCP devices on consecutive ports."), QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption sweep(QStringLiteral("sweep"), QStringLiteral("Make a holding register move at each read; see above. Repeatable."), QStringLiteral("ADDRESS:FROM:TO[:STEP]"));
    const QCommandLineOption fault(QStringLiteral("fault"), QStringLiteral("Make answers go wrong; see above. Repeatable."), QStringLiteral("FAULT"));
    const QCommandLineOption coils(QStringLiteral("coils"), QStringLiteral("Coils 0-15 on at start, bit k for coil k (as in 0x0201: lamp 1 lit, lamp 2 blinking)."), QStringLiteral("MASK"), QStringLiteral("0"));
    const QCommandLineOption inputs(QStringLiteral("inputs"), QStringLiteral("Discrete inputs 0-15 on at start, bit k for input k."), QStringLiteral("MASK"), QStringLiteral("0"));
    const QCommandLineOption verbose(QStringLiteral("verbose"), QStringLiteral("Report every request on standard error."));
    parser.addOptions({tcp, pty, tty, baud, direct, mac, devices, code, firmware, modelText, coils, inputs, sweep, fault, verbose});
    // QCommandLineParser handles --help and unknown options itself and ends the process there, so
    // the checks below see only options it accepted.
    parser.process(app);

    bool ok = false;
    // Checked against 65535 before narrowing, because toUInt accepts far larger values: 70000
    // would otherwise wrap to 4464.
    const uint modelCode = parser.value(code).toUInt(&ok);
    if (!ok || modelCode > 0xFFFF)
        throw std::runtime_error("--code: a number from 0 to 65535");
    options.identity.modelCode = static_cast<std::uint16_t>(modelCode);
    // Exactly two runs of digits around one dot: "1.0" gives major 1 and minor 0, while "1" or
    // "1.0.2" fail the match.
    const auto version = QRegularExpression(QStringLiteral("^(\\d+)\\.(\\d+)$")).match(parser.value(firmware));
    if (!version.hasMatch() || version.captured(1).toUInt() > 0xFFFF || version.captured(2).toUInt() > 0xFFFF)
        throw std::runtime_error("--firmware: MAJOR.MINOR, as in 1.0");
    options.identity.firmwareMajor = static_cast<std::uint16_t>(version.captured(1).toUInt());
    options.identity.firmwareMinor = static_cast<std::uint16_t>(version.captured(2).toUInt());
    options.identity.modelText = parser.value(modelText);
    // The text fills registers 9601-9616, two bytes each, so the limit is 32 bytes of UTF-8 rather
    // than 32 characters: eleven three-byte characters make 33 bytes and fail.
    if (options.identity.modelText.toUtf8().size() > 32)
        throw std::runtime_error("--model-text: at most 32 bytes of UTF-8");
    options.tcp = parser.value(tcp);
    options.pty = parser.isSet(pty);
    options.tty = parser.value(tty);
    options.baud = parser.value(baud).toInt(&ok);
    if (!ok)
        throw std::runtime_error("--baud: a number");
    options.direct = parser.value(direct);
    // Parsed only when given, so the default node in Options stands otherwise.
    if (parser.isSet(mac) && !CSimDirectServer::ParseNode(parser.value(mac), options.mac))
        throw std::runtime_error("--mac: six bytes in hexadecimal, as in 02:4b:56:00:00:01");
    // The same count drives both the Direct crowd and the row of TCP ports.
    options.devices = parser.value(devices).toInt(&ok);
    if (!ok || options.devices < 1 || options.devices > 64)
        throw std::runtime_error("--devices: a number from 1 to 64");
    options.verbose = parser.isSet(verbose);
    // One loop for both masks; the error names the option through its first name, as in "--coils:
    // ...".
    for (const auto& [option, bits] : {std::pair{&coils, &options.coils}, std::pair{&inputs, &options.inputs}}) {
        // Base 0 lets toUInt read the prefix: "0x0201" is 513, a leading 0 means octal, anything
        // else decimal.
        const uint mask = parser.value(*option).toUInt(&ok, 0);
        if (!ok || mask > 0xFFFF)
            throw std::runtime_error("--" + option->names().constFirst().toStdString() + ": a number from 0 to 0xFFFF");
        *bits = static_cast<std::uint16_t>(mask);
    }
    // Sweeps keep their command-line order; every device later gets each of them in that order.
    for (const QString& text : parser.values(sweep)) {
        QString error;
        const std::optional<CRegisterSweep> parsed = CRegisterSweep::Parse(text, &error);
        if (!parsed)
            throw std::runtime_error(error.toStdString());
        options.sweeps.push_back(*parsed);
    }
    // All faults go into the one plan, which every server below receives by reference; that shared
    // object is what lets a request count run over all transports.
    for (const QString& text : parser.values(fault)) {
        QString error;
        const auto parsed = CFaultPlan::Parse(text, &error);
        if (!parsed)
            throw std::runtime_error(error.toStdString());
        options.faults.Add(*parsed);
    }
    // --mac, --devices or --verbose alone serve nothing, so this needs at least one transport.
    if (options.tcp.isEmpty() && !options.pty && options.tty.isEmpty() && options.direct.isEmpty())
        throw std::runtime_error("nothing to serve: give --tcp, --pty, --tty or --direct (see --help)");
}

struct HostPort {
    QString host;
    std::uint16_t port = 0;
};

// HOST:PORT, split at the last colon. Without a colon the whole text is the port and the host
// is `defaultHost`, where the option has one; an empty `defaultHost` makes the host required.
// Throws std::runtime_error(`usage`) when the text is neither.
HostPort ParseHostPort(const QString& text, const QString& defaultHost, const char* usage)
{
    const qsizetype colon = text.lastIndexOf(u':');
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    // ":502" (empty host), "host:" (empty port, toUInt fails), a bare port without a default host,
    // and ports above 65535 all throw the usage text.
    if (colon == 0 || (colon < 0 && defaultHost.isEmpty()) || !ok || port > 0xFFFF)
        throw std::runtime_error(usage);
    return {colon < 0 ? defaultHost : text.left(colon), static_cast<std::uint16_t>(port)};
}

// One TCP server per device, on consecutive ports from `port`. With port 0 the system picks the
// first; when a port after it is taken, the whole row is tried again elsewhere.
std::vector<std::unique_ptr<CSimTcpServer>> ServeTcp(const std::vector<std::unique_ptr<CSimDevice>>& devices,
                                                     Options& options, const QString& host, std::uint16_t port)
{
    // Bounds the retries when port 0 is given and a later port of the row keeps turning out taken.
    constexpr int kAttempts = 20;
    for (int attempt = 1;; ++attempt) {
        // A fresh vector each attempt: leaving the try for another pass destroys the servers of
        // the failed row, which closes their listeners and joins their threads.
        std::vector<std::unique_ptr<CSimTcpServer>> servers;
        try {
            for (std::size_t i = 0; i < devices.size(); ++i) {
                // The first server takes the given port, so 0 lets the system choose; each later
                // one takes the first's actual port plus i, so a first bound to 40000 puts device
                // 2 on 40001. The sum is 32-bit, so 65535 + 1 is seen as 65536 and rejected
                // instead of wrapping.
                const std::uint32_t next = servers.empty() ? port : servers.front()->Port() + i;
                if (next > 0xFFFF)
                    throw std::runtime_error("--tcp: the ports run past 65535");
                // One device reports as "tcp", each of a crowd as "tcp[N]".
                const QString label = devices.size() == 1 ? QStringLiteral("tcp") : QStringLiteral("tcp[%1]").arg(i + 1);
                // Device numbers start at 1 and match the #D of a fault aimed at one device.
                servers.push_back(std::make_unique<CSimTcpServer>(*devices[i], static_cast<int>(i + 1), label, options.faults, host,
                                                                  static_cast<std::uint16_t>(next), Log, options.verbose));
            }
            // Reached only when every device has a listening server.
            return servers;
        } catch (const std::runtime_error&) {
            // Rethrown when the user fixed the port (nothing else to try), when the very first
            // bind failed (a fresh choice would not help), or on the last attempt; otherwise the
            // loop starts over with a new system-chosen first port.
            if (port != 0 || servers.empty() || attempt == kAttempts)
                throw;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The stop signals are taken by sigwait below, never by a handler: every thread that
    // starts from here on inherits the blocked set.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Without this block, the default action of SIGINT or SIGTERM would end the process before
    // sigwait could return and exit 0.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korva-devsim"));
    Options options;
    try {
        // Errors in the options exit with 2, errors while starting a server with 1.
        Parse(app, options);
    } catch (const std::exception& error) {
        Log(QString::fromUtf8(error.what()));
        return 2;
    }

    // Every device answers Direct frames and listens on a TCP port of its own; RTU serves the first.
    std::vector<std::unique_ptr<CSimDevice>> devices;
    for (int i = 0; i < options.devices; ++i) {
        // Each device is its own object, built from the same identity and masks, so every device
        // keeps a register store of its own.
        devices.push_back(std::make_unique<CSimDevice>(options.identity));
        devices.back()->SetLowBits(options.coils, options.inputs);
        for (const CRegisterSweep& moving : options.sweeps)
            devices.back()->AddSweep(moving);
    }
    // The first device serves RTU and supplies the identity line printed below.
    CSimDevice& device = *devices.front();
    // A missing model only warns; the devices still serve their identity registers.
    if (!device.HasModel())
        Log(QStringLiteral("no model has code %1 with firmware %2.%3: serving the identity registers only")
                .arg(options.identity.modelCode).arg(options.identity.firmwareMajor).arg(options.identity.firmwareMinor));

    std::vector<std::unique_ptr<CSimTcpServer>> tcpServers;
    std::unique_ptr<CSimRtuServer> ptyServer;
    std::unique_ptr<CSimRtuServer> ttyServer;
    std::unique_ptr<CSimDirectServer> directServer;
    try {
        if (!options.tcp.isEmpty()) {
            // An empty default host makes the host required for --tcp, unlike --direct below.
            const HostPort at = ParseHostPort(options.tcp, {}, "--tcp: HOST:PORT, as in 127.0.0.1:5020");
            tcpServers = ServeTcp(devices, options, at.host, at.port);
        }
        if (options.pty)
            ptyServer = CSimRtuServer::OnNewPty(device, options.faults, Log, options.verbose);
        if (!options.tty.isEmpty())
            ttyServer = CSimRtuServer::OnTty(device, options.faults, options.tty, options.baud, Log, options.verbose);
        if (!options.direct.isEmpty()) {
            const HostPort at = ParseHostPort(options.direct, QStringLiteral("0.0.0.0"), "--direct: [HOST:]PORT, as in 502 or 127.0.0.1:0");
            std::vector<CSimDirectServer::Member> members;
            for (std::size_t i = 0; i < devices.size(); ++i)
                members.push_back({CSimDirectServer::NextNode(options.mac, static_cast<unsigned>(i)), devices[i].get()});
            directServer = std::make_unique<CSimDirectServer>(std::move(members), options.faults, at.host, at.port, Log,
                                                              options.verbose);
        }
    } catch (const std::exception& error) {
        Log(QString::fromUtf8(error.what()));
        // The servers made so far are destroyed on this return, closing whatever they had opened.
        return 1;
    }

    // Nothing is printed until every requested transport serves, so a caller reading standard
    // output sees the addresses only once it can connect.
    const auto& identity = device.GetIdentity();
    std::printf("device: code %u firmware %u.%u model %s text %s\n", identity.modelCode, identity.firmwareMajor,
                identity.firmwareMinor, device.HasModel() ? device.ModelName().toUtf8().constData() : "(none)",
                identity.modelText.toUtf8().constData());
    // One "tcp:" line per device, in device order, each with the port actually bound.
    for (const auto& server : tcpServers)
        std::printf("tcp: %s\n", server->Address().toUtf8().constData());
    if (ptyServer)
        std::printf("pty: %s\n", ptyServer->Path().toUtf8().constData());
    if (ttyServer)
        std::printf("tty: %s\n", ttyServer->Path().toUtf8().constData());
    if (directServer) {
        // The node lines come before the "direct:" line, in the same order as the members built
        // above.
        for (std::size_t i = 0; i < devices.size(); ++i)
            std::printf("node: %s\n", CSimDirectServer::NodeText(CSimDirectServer::NextNode(options.mac, static_cast<unsigned>(i))).toUtf8().constData());
        std::printf("direct: %s\n", directServer->Address().toUtf8().constData());
    }
    // Standard output is block-buffered when piped; without the flush a caller waiting for these
    // lines could wait forever.
    std::fflush(stdout);

    int received = 0;
    // Blocks until SIGINT or SIGTERM; on return, locals are destroyed in reverse order, so the
    // servers go before the devices they refer to.
    sigwait(&stopSignals, &received);
    return 0;
}
