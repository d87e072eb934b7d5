// korva-cli's commands with their usage and manual text: main dispatches through this table and
// builds both the whole manual and each command's own help from it.

#include "Commands.h"

namespace {

// Each entry pairs the command word with its Run function, usage and help; the help texts are raw
// strings so quotes and the backslash of \x1B reach the manual as written. Only read, write,
// monitor and diff set takesConnection: apply also talks to devices, but it names them through
// --targets or --all-direct rather than a CONNECTION, so its entry is false. The usage of apply
// spans two lines joined by "\n", the second indented to sit under the first's options. Adding a
// command means an entry here and a Run declaration in Commands.h; the entry's position sets its
// place in the manual.
constexpr CommandEntry kCommands[] = {
    {"models", RunModels, "korva-cli models",
     R"text(One line per model offered for editing: model name, display name, model code,
firmware range ("1.1+" means 1.1 and every later version).)text",
     false},
    {"new", RunNew, "korva-cli new MODEL -o FILE",
     R"text(A configuration file of MODEL (a name that models lists) with every parameter at
its default value.)text",
     false},
    {"show", RunShow, "korva-cli show FILE [--json]",
     R"text(The parameters of a configuration file as the program lists them: the groups,
then each parameter's name (the NAME that set takes), display name and value.
Control characters in names and values are shown escaped (\x1B). A line that
starts with "!" holds a value the parameter does not allow (a range, a list, a text
rule); such a file is not written to a device, and standard error says why.
--json prints {"model", "code", "firmware" (the firmware key, 65536 for 1.0),
"firmwareVersion" ("1.0"), "parameters": [{"index", "name", "display", "text",
"value", "address", "words", "allowed"}]}: "display" and "text" as the list shows
them, in the display language; "value" the same in every language (see below).)text",
     false},
    {"set", RunSet, "korva-cli set FILE NAME=VALUE [NAME=VALUE ...] [-o OUT]",
     R"text(Changes parameters as the program's editors do and saves the file (to OUT when
-o is given). Text and number values are checked as typed in the program; a number
with more digits after the decimal point than its parameter keeps is refused, not
cut. A choice is named by its text as show prints it, by its English text (the
same in every display language) or by its value; channels are a comma list of
channel numbers ("3,17"; empty for none). If any value is refused, or the
parameters contradict each other, nothing is saved.)text",
     false},
    {"read", RunRead, "korva-cli read CONNECTION -o FILE",
     R"text(Reads every parameter of the connected device into FILE.)text", true},
    {"write", RunWrite, "korva-cli write FILE CONNECTION",
     R"text(Writes FILE to the connected device: only to a device of the same model family
with a firmware version that FILE's model supports, and only when every value is
one its parameter allows; nothing is written otherwise. A write that fails or is
interrupted says how many parameters were written and whether the device was left
in write mode (register 1000 at 1).)text",
     true},
    {"monitor", RunMonitor, "korva-cli monitor CONNECTION [--once] [--json] [--csv FILE] [--interval MS]",
     R"text(Prints what the monitor window shows after every poll (model, status, status
values, lamps, buzzer, inputs), or after a failed poll only that it failed; polls
again MS milliseconds after each one (--interval, 0 to 3600000, default 500 as the
window) until interrupted, or once with --once. --json prints one JSON object per
poll, with the parameters as show --json gives them. --csv records every poll in
FILE as it comes, one row each: time, state, every status value by name, coils,
inputs, registers 25502 and 1100, round-trip time (the columns of the monitor
window's Record...); and a row of state "no answer" with only its time for each
attempt that the device left unanswered, so that an outage shows before the poll
gives up.)text",
     true},
    {"discover", RunDiscover, "korva-cli discover [--timeout SECONDS] [--json]",
     R"text(Lists the devices that answer on Ethernet (Direct) (MAC address, IPv4 address,
model) until the time is up (default 3 seconds). When none answered it says so and
ends with exit code 1, as grep does when it finds nothing.)text",
     false},
    {"diff", RunDiff, "korva-cli diff FILE (CONNECTION | FILE2) [--json]",
     R"text(Lists the parameters whose values differ between FILE and the connected device
(read as read reads it), or between FILE and FILE2: name, then the value on each
side, in table order, after a row for the model when the models differ. Nothing
is printed when they are equal. --json prints {"first", "second" (each {"model",
"code", "firmware", "firmwareVersion"}), "sameModel", "differences": [{"name",
"first", "second"}]}, each value as "value" of show --json, a missing parameter
as null.)text",
     true},
    {"apply", RunApply,
     "korva-cli apply FILE (--targets LIST | --all-direct [--timeout SECONDS])\n"
     "            [--per-device TABLE.csv] [--jobs N] [--verify] [--json]",
     R"text(Writes FILE to many devices, as write writes it to one (the identity test keeps
it off a device of another model, which is skipped). LIST is a file with one
device a line: "tcp HOST:PORT", "serial PATH [UNIT]" or "direct MAC" ("#" starts
a comment); --all-direct takes every device that a Direct discovery finds within
--timeout seconds (default 3). TABLE.csv gives the values that differ per device:
a header row "target,NAME,..." (NAME as set takes it), then one row per device
whose first cell is the target as LIST writes it ("tcp 10.0.0.5:502"). Before
anything is sent, the plan is refused (exit 4) when a device has no row, a row
names no device of the plan, a cell begins or ends with a blank, a value is one
set would refuse, the consistency check fails, or two devices would get the same
IP address (ipadrs) or the same tag. Up to N devices (--jobs, default 4, up to
64) are written at once: TCP devices side by side, devices on one serial port and
Direct devices one after another. --verify reads every parameter back after the
write and compares. One device's failure does not stop the others. A progress
line per device on a terminal; then a table (target, model, result, time in
seconds) on standard output, and for each device that did not succeed the reason
on standard error. --json prints {"devices": [{"target", "model", "result"
(done, skipped, failed, interrupted, notstarted, mismatch), "seconds",
"message", "written", "parameters", "writeMode"}]}. Ctrl-C starts no further
device and stops the running ones before their next parameter.)text",
     false},
};

} // namespace

// Callers get a read-only view of the whole table and cannot add, drop or change entries through
// it. The array lives at namespace scope for the whole run, so the span never dangles, however
// long a caller keeps it.
std::span<const CommandEntry> CommandTable()
{
    // The span's length comes from the array itself, so an entry added to kCommands is seen by
    // every caller with no count to update.
    return kCommands;
}
