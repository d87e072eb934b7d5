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
#include <map>
#include <optional>

namespace {

// Printed after every usage error, and at the start of the full help.
const char* const kUsage = R"text(Usage:
  korva-cli [--lang FILE] [--trace] COMMAND ...
  korva-cli --version
  korva-cli models
  korva-cli new MODEL -o FILE
  korva-cli show FILE [--json]
  korva-cli set FILE NAME=VALUE [NAME=VALUE ...] [-o OUT]
  korva-cli read CONNECTION -o FILE
  korva-cli write FILE CONNECTION
  korva-cli monitor CONNECTION [--once] [--json] [--csv FILE] [--interval MS]
  korva-cli discover [--timeout SECONDS] [--json]
  korva-cli diff FILE (CONNECTION | FILE2) [--json]
  korva-cli apply FILE (--targets LIST | --all-direct [--timeout SECONDS])
            [--per-device TABLE.csv] [--jobs N] [--verify] [--json]
)text";

// The full help, which is only printed for "help" or a help request inside a command line.
const char* const kHelp = R"text(
The jobs of the KORVA configuration program from the command line: the same device models,
checks, messages, language files and configuration files (.cfg), and the same exchanges with
the device.

Commands:
  models    One line per model offered for editing: model name, display name, model code,
            firmware range ("1.1+" means 1.1 and every later version).
  new       A configuration file of MODEL (a name that models lists) with every parameter at
            its default value.
  show      The parameters of a configuration file as the program lists them: the groups,
            then each parameter's name (the NAME that set takes), display name and value.
            Control characters in names and values are shown escaped (\x1B). A line that
            starts with "!" holds a value the parameter does not allow (a range, a list, a text
            rule); such a file is not written to a device, and standard error says why.
            --json prints {"model", "code", "firmware", "parameters": [{"index", "name",
            "display", "text", "address", "words", "allowed"}]}.
  set       Changes parameters as the program's editors do and saves the file (to OUT when
            -o is given). Text and number values are checked as typed in the program; a choice
            is named by its text as show prints it, or by its value; channels are a comma list
            of channel numbers ("3,17"; empty for none). If any value is refused, or the
            parameters contradict each other, nothing is saved.
  read      Reads every parameter of the connected device into FILE.
  write     Writes FILE to the connected device: only to a device of the same model family
            with a firmware version that FILE's model supports, and only when every value is
            one its parameter allows; nothing is written otherwise. A write that fails or is
            interrupted says how many parameters were written and whether the device was left
            in write mode (register 1000 at 1).
  monitor   Prints what the monitor window shows after every poll (model, status, status
            values, lamps, buzzer, inputs), or after a failed poll only that it failed; polls
            again MS milliseconds after each one (--interval, 0 to 3600000, default 500 as
            the window) until interrupted, or once with --once. --json prints one JSON object
            per poll. --csv records every poll in FILE as it comes, one row each: time,
            state, every status value by name, coils, inputs, registers 25502 and 1100,
            round-trip time (the columns of the monitor window's Record...); and a row of
            state "no answer" with only its time for each attempt that the device left
            unanswered, so that an outage shows before the poll gives up.
  discover  Lists the devices that answer on Ethernet (Direct) (MAC address, IPv4 address,
            model) until the time is up (default 3 seconds); says so when none answered.
  diff      Lists the parameters whose values differ between FILE and the connected device
            (read as read reads it), or between FILE and FILE2: name, then the value on each
            side, in table order, after a row for the model when the models differ. Nothing
            is printed when they are equal. --json prints {"first", "second" (each {"model",
            "code", "firmware"}), "sameModel", "differences": [{"name", "first",
            "second"}]}, a missing parameter as null.
  apply     Writes FILE to many devices, as write writes it to one (the identity test keeps
            it off a device of another model, which is skipped). LIST is a file with one
            device a line: "tcp HOST:PORT", "serial PATH [UNIT]" or "direct MAC" ("#" starts
            a comment); --all-direct takes every device that a Direct discovery finds within
            --timeout seconds (default 3). TABLE.csv gives the values that differ per device:
            a header row "target,NAME,..." (NAME as set takes it), then a row per device whose
            first cell is the target as LIST writes it ("tcp 10.0.0.5:502"). Before anything
            is sent, every device's values are checked as set checks them, with the
            consistency check, and the plan is refused when two devices would get the same
            IP address (ipadrs) or the same tag. Up to N devices (--jobs, default 4, up to
            64) are written at once: TCP devices side by side, devices on one serial port and
            Direct devices one after another. --verify reads every parameter back after the
            write and compares. One device's failure does not stop the others. A progress
            line per device on a terminal; then a table (target, model, result, time in
            seconds) on standard output, and for each device that did not succeed the reason
            on standard error. --json prints {"devices": [{"target", "model", "result"
            (done, skipped, failed, interrupted, notstarted, mismatch), "seconds",
            "message", "written", "parameters", "writeMode"}]}. Ctrl-C starts no further
            device and stops the running ones before their next parameter.

CONNECTION is one of
  --tcp HOST[:PORT]                    Modbus TCP
  --serial DEVICE [--baud N] [--parity none|odd|even|mark|space] [--stop 1|2]
                                       Modbus RTU on a serial port (N: 1200 to 38400)
  --direct MAC                         Ethernet (Direct) to the device with this MAC address
with --unit N for the unit identifier (default 1; 0 to 255 with --tcp, 1 to 255 otherwise).
What is left open (the TCP port, the serial line settings) comes from the communication
settings the program stored last.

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

Environment:
  KORVA_DIRECT_LOOPBACK=PORT  Ethernet (Direct) goes to 127.0.0.1:PORT on the loopback
                              interface instead of every adapter: for trying the tool with
                              korva-devsim --direct 127.0.0.1:0, without a network.

Exit codes:
  0  success
  1  communication or device error (also a device of the wrong model, an interrupted
     read or write, a failed monitor --once)
  2  usage error
  3  file error (a configuration or language file that cannot be read or written)
  4  rejected value or failed consistency check (nothing was changed); for apply also a
     refused plan (nothing was sent)
  5  diff: the two sides differ
apply ends 0 when every device was written (and verified), 1 otherwise.
Messages go to standard error.
)text";

using Command = int (*)(CCommandLine&);

// Built once on first use; lookup is by the exact, case-sensitive command word.
const std::map<QString, Command>& CommandTable()
{
    static const std::map<QString, Command> table = {
        {QStringLiteral("models"), RunModels},     {QStringLiteral("new"), RunNew},
        {QStringLiteral("show"), RunShow},         {QStringLiteral("set"), RunSet},
        {QStringLiteral("read"), RunRead},         {QStringLiteral("write"), RunWrite},
        {QStringLiteral("monitor"), RunMonitor},   {QStringLiteral("discover"), RunDiscover},
        {QStringLiteral("diff"), RunDiff},         {QStringLiteral("apply"), RunApply},
    };
    return table;
}

// Options that every command takes may also come before the command word: they are moved
// behind it, where the command's own parsing takes them.
QStringList WithCommandFirst(QStringList arguments)
{
    // Example: "--lang Japanese.lng show a.cfg" becomes "show --lang Japanese.lng a.cfg", and
    // "--lang=x show a.cfg" becomes "show --lang=x a.cfg".
    QStringList global;
    while (!arguments.isEmpty()) {
        const QString& word = arguments.front();
        // An option word with no value after it is not moved; it stays in front and is then taken
        // as the command word.
        if (word == QLatin1String(kLanguageOption.name) && arguments.size() >= 2) {
            global << arguments.takeFirst();
            global << arguments.takeFirst();
        } else if (word.startsWith(QLatin1String(kLanguageOption.name) + u'=')) {
            global << arguments.takeFirst();
        } else {
            break;
        }
    }
    // When only language options were given, they come back in their original order, and the first
    // of them becomes the command word.
    if (arguments.isEmpty())
        return global;
    // The order is: command word, then the moved options, then the rest of the line in its
    // original order.
    return QStringList{arguments.front()} + global + arguments.mid(1);
}

// The program's arguments as text. A word that is not valid UTF-8 is refused: decoded, its
// bytes would turn into U+FFFD, and a file name or a value would silently become another one.
QStringList ArgumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        // A new stateless decoder for each word keeps an error in one word from carrying over to
        // the next.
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
    // Only the first "--trace" is removed; one after "--" stays for the command, for example as a
    // file name.
    const qsizetype end = arguments.indexOf(QStringLiteral("--"));
    const qsizetype found = arguments.indexOf(QStringLiteral("--trace"));
    if (found < 0 || (end >= 0 && found > end))
        return false;
    arguments.removeAt(found);
    return true;
}

int Run(QStringList commandLine)
{
    // The sink lives until Run returns, so every frame of the command, including those sent while
    // an exception unwinds, is printed on standard error.
    std::optional<CTrafficSinkScope> trace;
    if (TakeTraceOption(commandLine)) {
        CTrafficRecorder::SetOn(true);
        trace.emplace([](const TrafficEntry& entry) { PrintError(CTrafficDecoder::FormatLine(entry) + u'\n'); });
    }
    // Checked after --trace is removed, so "korva-cli --trace --version" also prints the version.
    if (commandLine.size() == 1 && commandLine.front() == u"--version") {
        PrintOut(QStringLiteral("korva-cli " KORVA_PRODUCT_VERSION "\n"));
        return ExitSuccess;
    }
    const QStringList arguments = WithCommandFirst(commandLine);
    // An empty line is a usage error with the usage exit code; "help" prints everything and ends
    // with success.
    if (arguments.isEmpty() || arguments.front() == u"help") {
        if (arguments.isEmpty())
            throw CUsageError(QStringLiteral("no command given"));
        PrintOut(QString::fromUtf8(kUsage) + QString::fromUtf8(kHelp));
        return ExitSuccess;
    }
    CCommandLine line(arguments);
    if (line.WantsHelp()) {
        PrintOut(QString::fromUtf8(kUsage) + QString::fromUtf8(kHelp));
        return ExitSuccess;
    }
    // Each command parses its own options and operands; only the command word is looked up here.
    const auto command = CommandTable().find(line.Command());
    if (command == CommandTable().end())
        throw CUsageError(QStringLiteral("unknown command %1").arg(line.Command()));
    return command->second(line);
}

} // namespace

int main(int argc, char** argv)
{
    // ArgumentsOf reads argv directly instead of the application's argument list, so that it can
    // detect UTF-8 errors.
    QCoreApplication app(argc, argv);
    // The program's settings profile: the stored display language and communication settings.
    QCoreApplication::setApplicationName(QStringLiteral("KORVA"));
    // The handlers are tried in order, so usage errors and command failures are matched before the
    // wider CException and std::exception handlers.
    try {
        return Run(ArgumentsOf(argc, argv));
    } catch (const CUsageError& error) {
        // A usage error prints its message and the short usage, and exits with the error's own
        // code.
        PrintError(QStringLiteral("korva-cli: %1\n%2").arg(error.Message(), QString::fromUtf8(kUsage)));
        return error.Code();
    } catch (const CCommandFailure& error) {
        // A failure with an empty message prints nothing here and only sets the exit code.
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
