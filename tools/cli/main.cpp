// korva-cli: the configuration program's jobs from the command line, for scripts and fleets. It
// runs the program's own flows (device read, device write with its identity test, monitor poll)
// with the same model tables, validation, messages, language files and file format.

#include "CCommandFailure.h"
#include "CCommandLine.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "ConsoleOutput.h"

#include "foundation/CException.h"
#include "modbus/CTrafficDecoder.h"
#include "modbus/CTrafficRecorder.h"

#include "KorvaVersion.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <exception>
#include <optional>

namespace {

const char* const kUsageHead = R"text(Usage:
  korva-cli [--lang FILE] [--trace] COMMAND ...
  korva-cli COMMAND --help
  korva-cli --version
)text";

const char* const kIntro = R"text(
The jobs of the KORVA configuration program from the command line: the same device models,
checks, messages, language files and configuration files (.cfg), and the same exchanges with
the device.

Commands:
)text";

const char* const kConnection = R"text(
CONNECTION is one of
  --tcp HOST[:PORT]                    Modbus TCP
  --serial DEVICE [--baud N] [--parity none|odd|even|mark|space] [--stop 1|2]
                                       Modbus RTU on a serial port (N: 1200 to 38400)
  --direct MAC                         Ethernet (Direct) to the device with this MAC address
with --unit N for the unit identifier (default 1; 0 to 255 with --tcp, 1 to 255 otherwise).
What is left open (the TCP port, the serial line settings) comes from the communication
settings the program stored last.
)text";

const char* const kCommon = R"text(
FILE of -o may be "-" for standard output. Saving through a symbolic link replaces the file
it names; a file that is not a regular file (a pipe, a device) is written into.

--trace prints every Modbus frame and exchange event of the command on standard error as it
happens, one decoded line each: milliseconds since the first, transport, device, direction
(-> sent, <- received, -- an event), the frame's fields and its bytes in hex.
Every command takes --lang FILE (English.lng or Japanese.lng) for its texts and messages,
before or after the command word; the default is the program's display language. When the
language file cannot be read, a warning says so and English.lng is used (Japanese.lng when
English.lng is the one missing). Progress of read and write is shown on standard error when it
is a terminal; Ctrl-C cancels read, write, diff and monitor. --version prints the version.

Output for programs reads the same in every display language: the JSON of --json (names,
results, values) and the values of monitor --csv. A value there is the parameter's own text
without unit ("12.5", "192.168.0.1", "3, 17"); a choice is its number and its English text
(JSON: {"number": 1, "label": "Odd"}, the label null when English.lng has none; CSV: the
English text, or the number when English.lng has none). Only the texts meant for people
follow the display language: the plain output, the messages, and in JSON the fields
"display", "text", "statusText", a lamp's "text" and a device's "message".

Environment:
  KORVA_DIRECT_LOOPBACK=PORT  Ethernet (Direct) goes to 127.0.0.1:PORT on the loopback
                              interface instead of every adapter: for trying the tool with
                              korva-devsim --direct 127.0.0.1:0, without a network.

Exit codes:
  0  success
  1  communication or device error (also a device of the wrong model, an interrupted
     read or write, a failed monitor --once, a discover that found no device)
  2  usage error
  3  file error (a configuration or language file that cannot be read or written)
  4  rejected value or failed consistency check (nothing was changed); for apply also a
     refused plan (nothing was sent)
  5  diff: the two sides differ
apply ends 0 when every device was written (and verified), 1 otherwise.
Messages go to standard error.
)text";

constexpr qsizetype kHelpIndent = 12;

QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

// Every line of `text` after `first` indented as the manual's command list indents.
QString Indented(const QString& first, const QString& text)
{
    QString result;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        result += (i == 0 ? first.leftJustified(kHelpIndent) : QString(kHelpIndent, u' ')) + lines[i] + u'\n';
    return result;
}

// The usage lines: the general ones, then those of every command.
QString Usage()
{
    QString usage = Text(kUsageHead);
    for (const CommandEntry& command : CommandTable())
        usage += QStringLiteral("  ") + Text(command.usage) + u'\n';
    return usage;
}

QString Manual()
{
    QString manual = Usage() + Text(kIntro);
    for (const CommandEntry& command : CommandTable())
        manual += Indented(QStringLiteral("  ") + Text(command.name), Text(command.help));
    return manual + Text(kConnection) + Text(kCommon);
}

QString CommandHelp(const CommandEntry& command)
{
    QString help = QStringLiteral("Usage:\n  ") + Text(command.usage) + QStringLiteral("\n\n") + Text(command.help) + u'\n';
    if (command.takesConnection)
        help += Text(kConnection);
    return help + QStringLiteral("\nkorva-cli --help describes every command, the options that every command takes, the\n"
                                 "output that reads the same in every language, and the exit codes.\n");
}

const CommandEntry* FindCommand(const QString& name)
{
    for (const CommandEntry& command : CommandTable())
        if (name == QLatin1String(command.name))
            return &command;
    return nullptr;
}

// Options that every command takes may also come before the command word: they are moved
// behind it, where the command's own parsing takes them.
QStringList WithCommandFirst(QStringList arguments)
{
    QStringList global;
    while (!arguments.isEmpty()) {
        const QString& word = arguments.front();
        if (word == QLatin1String(kLanguageOption.name) && arguments.size() >= 2) {
            global << arguments.takeFirst();
            global << arguments.takeFirst();
        } else if (word.startsWith(QLatin1String(kLanguageOption.name) + u'=')) {
            global << arguments.takeFirst();
        } else {
            break;
        }
    }
    // Options alone name no command: the line is as good as empty.
    if (arguments.isEmpty())
        return {};
    return QStringList{arguments.front()} + global + arguments.mid(1);
}

// The program's arguments as text. A word that is not valid UTF-8 is refused: decoded, its
// bytes would turn into U+FFFD, and a file name or a value would silently become another one.
QStringList ArgumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString word = decoder.decode(bytes);
        if (decoder.hasError())
            throw CUsageError(QStringLiteral("argument %1 is not valid UTF-8: %2")
                                  .arg(i)
                                  .arg(QString::fromLatin1(bytes.toPercentEncoding("/:.-_=,"))));
        arguments << word;
    }
    return arguments;
}

// "--trace" anywhere before a "--": taken out of the line, which the command then parses.
bool TakeTraceOption(QStringList& arguments)
{
    const qsizetype end = arguments.indexOf(QStringLiteral("--"));
    const qsizetype found = arguments.indexOf(QStringLiteral("--trace"));
    if (found < 0 || (end >= 0 && found > end))
        return false;
    arguments.removeAt(found);
    return true;
}

int Run(QStringList commandLine)
{
    std::optional<CTrafficSinkScope> trace;
    if (TakeTraceOption(commandLine)) {
        CTrafficRecorder::SetOn(true);
        trace.emplace([](const TrafficEntry& entry) { PrintError(CTrafficDecoder::FormatLine(entry) + u'\n'); });
    }
    if (commandLine.size() == 1 && commandLine.front() == u"--version") {
        PrintOut(QStringLiteral("korva-cli " KORVA_PRODUCT_VERSION "\n"));
        return ExitSuccess;
    }
    const QStringList arguments = WithCommandFirst(commandLine);
    if (arguments.isEmpty())
        throw CUsageError(QStringLiteral("no command given"));
    // "help COMMAND" as "COMMAND --help".
    const bool helpWord = arguments.front() == u"help";
    CCommandLine line(helpWord ? arguments.mid(1) + QStringList{QStringLiteral("--help")} : arguments);
    const CommandEntry* command = FindCommand(line.Command());
    if (line.WantsHelp()) {
        PrintOut(command ? CommandHelp(*command) : Manual());
        return ExitSuccess;
    }
    if (!command)
        throw CUsageError(QStringLiteral("unknown command %1").arg(line.Command()));
    return command->run(line);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The program's settings profile: the stored display language and communication settings.
    QCoreApplication::setApplicationName(QStringLiteral("KORVA"));
    try {
        return Run(ArgumentsOf(argc, argv));
    } catch (const CUsageError& error) {
        PrintError(QStringLiteral("korva-cli: %1\n%2").arg(error.Message(), Usage()));
        return error.Code();
    } catch (const CCommandFailure& error) {
        if (!error.Message().isEmpty())
            PrintError(error.Message() + u'\n');
        return error.Code();
    } catch (const CException& error) {
        // Errors of the program's family that no command sorted: they come from the device side.
        PrintError(error.ErrorText() + u'\n');
        return ExitDevice;
    } catch (const std::exception& error) {
        // Never a silent abort: whatever went wrong is said.
        PrintError(QStringLiteral("korva-cli: %1\n").arg(QString::fromLocal8Bit(error.what())));
        return ExitDevice;
    }
}
