#include "app/MessageKeys.h"

namespace {

constexpr MessageKeyUse kMessageKeys[] = {
    // Main window: toolbar button texts ("tb%d" with 0 to 5) and the file dialogs' filter.
    {"tb0", ""},
    {"tb1", ""},
    {"tb2", ""},
    {"tb3", ""},
    {"tb4", ""},
    {"tb5", ""},
    {"fopenfilter", ""},
    // The accessible name of the language button, whose text is the other language's name.
    {"tb5.name", ""},
    // Main window, before values are replaced: changes neither saved nor written (before
    // closing, opening, reading); before a model choice, with the model shown and the model
    // chosen, and where the values came from.
    {"ask.unsaved", ""},
    {"ask.unsavedmodel", "ss"},
    {"ask.model", "sss"},

    // ShowCommunicationError after a device read or write: the text of the stored error.
    {"comerr", "s"},
    // Cancel during a write; a write stopped before its end, with how far it got.
    {"ask.cancelwrite", ""},
    {"writestopped", "s"},
    // WriteDeviceTask: the device is not the edited model or its firmware is out of range.
    {"diffdev", ""},
    // ReadDeviceTask and the monitor's PollTask: the model code read from register 9600.
    {"unknowndev", "d"},

    // LoadConfigurationFile.
    {"illfileerr", ""},
    {"verfileerr", ""},
    {"desfileerr", ""},
    // LoadConfigurationFile of a file far larger than any configuration file: the limit in MB.
    {"bigfileerr", "d"},
    // The main window's save (the reason, which names the file) and open (the path, the reason).
    {"saveerr", "s"},
    {"openerr", "ss"},

    // CheckParameterValues before a write: one line per parameter whose value its definition
    // does not allow. The parameter list's tooltip on such a value.
    {"valueerr", "s"},
    {"badvalue", ""},

    // Progress window line (reading, writing).
    {"uploading", ""},
    {"downloading", ""},
    // A progress display while a request is tried again: the attempt now running, of how many.
    {"retry.noanswer", "dd"},
    {"retry.badanswer", "dd"},
    // Byte counter popup of the text editor: the UTF-8 length of the typed text.
    {"pup.count", "d"},

    // Monitor lamp descriptions: "lamp%d" with the lamp number 0 to 4, followed by
    // "color%d" with the lamp's colour index 0 to 6 (index 7 is only a drawing pattern).
    {"lamp0", ""},
    {"lamp1", ""},
    {"lamp2", ""},
    {"lamp3", ""},
    {"lamp4", ""},
    {"color0", ""},
    {"color1", ""},
    {"color2", ""},
    {"color3", ""},
    {"color4", ""},
    {"color5", ""},
    {"color6", ""},
    // Monitor status line.
    {"mon.err", ""},
    {"mon.ok", ""},
    {"mon.null", ""},
    // Monitor window: the accessible names of the activity lamp and the buzzer symbol, which
    // show no text.
    {"mon.activity", ""},
    {"mon.buzzer", ""},
    // Monitor window: the trend panel (its switch, the chart's accessible name and second axis,
    // the list's menu entry) and the record (its button in both states, the file dialog's
    // title and filter); the record's write error with the file's path.
    {"mon.trend", ""},
    {"mon.trendchart", ""},
    {"mon.rtt", ""},
    {"mon.plot", ""},
    {"mon.record", ""},
    {"mon.recstop", ""},
    {"mon.rectitle", ""},
    {"mon.csvfilter", ""},
    {"mon.recerr", "s"},
    // Monitor status line while a poll has waited a second or more: the whole seconds.
    {"mon.noanswer", "d"},
    // The watched device in the monitor's questions: model text and address, with the tag
    // when it has one; the address alone before any poll reached it.
    {"mon.device", "ss"},
    {"mon.devicetag", "sss"},
    {"mon.deviceat", "s"},
    // Before a device operation of the monitor's list: the operation, the device and what the
    // operation does ("mon.op.<parameter>.<value>", or "mon.op.other"); then that it was sent,
    // or why it was not.
    {"mon.op.ask", "sss"},
    {"mon.op.resetcmd.1", ""},
    {"mon.op.resetcmd.2", ""},
    {"mon.op.clr10duty.1", ""},
    {"mon.op.other", ""},
    {"mon.op.sent", "ss"},
    {"mon.op.failed", "sss"},
    // Closing the monitor with outputs on: the device and one line per output (its name and
    // mode); the switch-off's failure with the device and the reason.
    {"mon.outputson", "ss"},
    {"mon.outputline", "ss"},
    {"mon.offerr", "ss"},
    // The traffic window's texts and the Traffic button of the status strip.
    {"trf.button", ""},
    {"trf.status", ""},
    {"trf.title", ""},
    {"trf.filter", ""},
    {"trf.pause", ""},
    {"trf.clear", ""},
    {"trf.copy", ""},
    {"trf.save", ""},
    {"trf.table", ""},
    {"trf.time", ""},
    {"trf.transport", ""},
    {"trf.peer", ""},
    {"trf.dir", ""},
    {"trf.decoded", ""},
    {"trf.bytes", ""},
    {"trf.savetitle", ""},
    {"trf.savefilter", ""},
    // The main window's status strip after a device read or write: parameter count, device,
    // seconds; after a failed or cancelled one: device, seconds.
    {"status.read", "dss"},
    {"status.write", "dss"},
    {"status.readerr", "ss"},
    {"status.writeerr", "ss"},
    {"status.cancel", "ss"},
    // The main window's status strip after a save or an open: the file's path.
    {"status.saved", "s"},
    {"status.opened", "s"},

    // Connect dialog: the headings of the Direct device list (node, IPv4 address, model).
    {"con.node", ""},
    {"con.ipaddr", ""},
    {"con.model", ""},

    // Every failed Modbus transaction: operation name, chunk address + 1, chunk count, and
    // the detail text of the error kind (one of the mbio.* texts below).
    {"mbio.message", "sdds"},
    {"mbio.timeout", ""},
    {"mbio.invalid_transaction", ""},
    {"mbio.invalid_response", ""},
    {"mbio.crcerr", ""},
    // Detail of an exception response: the Modbus exception code.
    {"mbio.exception", "d"},
    // Open in TCP mode (socket, name resolution, connect): the system's reason.
    {"mbio.tcperr", "s"},
    // CSerialIO::OpenPort: the device path that was opened, then the system's reason.
    {"serio.openerr", "ss"},
    // Appended to the open error's reason when the system refuses access to the port.
    {"serio.dialout", ""},
    // Added to the time-out of a serial exchange: the port's path, then the other programs
    // that hold it open.
    {"serio.heldby", "ss"},
    {"MSG_CANNOT_COM_SETTING", ""},

    // SetText / CheckRange: parameter name, lowest and highest value, the limits written by
    // FormatNumber (decimals, hexadecimal or list texts), hence texts.
    {"rangeerr", "sss"},
    // SetText of addresses and numbers: parameter name; too many decimals: the name and the
    // decimals it stores.
    {"iperr", "s"},
    {"inperr", "s"},
    {"inpierr", "s"},
    {"inpherr", "s"},
    {"decimalserr", "sd"},
    // SetText of text and network-name parameters: parameter name, longest length in bytes.
    {"toolongerr", "sd"},
    {"nwknameerr", "sd"},
    {"ssiderr", "s"},
    {"weperr", "s"},
    {"wpaerr", "s"},
    {"enckeyerr", "s"},

    // CheckConsistency of the wireless LAN models.
    {"wlan.adhocerr", ""},
    {"wlan.wep64err", ""},
    {"wlan.wep128err", ""},

    // korva-cli set: the parameter name given, or the parameter's display name, then the model's
    // display name, the value given and the choices, or the highest channel number.
    {"cli.noparam", "ss"},
    {"cli.readonly", "s"},
    {"cli.disabled", "s"},
    {"cli.nochoice", "sss"},
    {"cli.channels", "sd"},
    // korva-cli new: the model name given and the model names offered.
    {"cli.nomodel", "ss"},
    // korva-cli: the language file used after the chosen one could not be read.
    {"cli.langfallback", "s"},
    // A write that did not finish (korva-cli and the main window): parameters written,
    // parameters of the set; the write mode left behind.
    {"cli.written", "dd"},
    {"cli.writemode", ""},
    // korva-cli discover without any answer.
    {"cli.nodevice", ""},
    // korva-cli diff: the table's first column, the device's column, a parameter one side lacks.
    {"cli.diff.parameter", ""},
    {"cli.diff.device", ""},
    {"cli.diff.absent", ""},
    // korva-cli apply: a table row for a device not listed (the target); the report's columns
    // and results.
    {"cli.apply.notarget", "s"},
    {"cli.apply.target", ""},
    {"cli.apply.model", ""},
    {"cli.apply.result", ""},
    {"cli.apply.time", ""},
    {"cli.apply.done", ""},
    {"cli.apply.skipped", ""},
    {"cli.apply.failed", ""},
    {"cli.apply.interrupted", ""},
    {"cli.apply.notstarted", ""},
    {"cli.apply.mismatch", ""},
    // Fleet writes: two devices of a plan with one address or tag (the value, then the two
    // targets); a parameter read back different (name, value written, value read); the
    // per-device table (its file, a line number or a target).
    {"fleet.sameip", "sss"},
    {"fleet.sametag", "sss"},
    {"fleet.verifyerr", "sss"},
    {"fleet.tableread", "s"},
    {"fleet.tablehead", "s"},
    {"fleet.tableform", "sd"},
    {"fleet.tabletwice", "ss"},
    // The per-device table against the devices: a device without a row (the target); a cell
    // with a blank at an end (the row's target, the column, the cell).
    {"fleet.norow", "s"},
    {"fleet.cellblank", "sss"},

    // Unit texts of the parameter definitions (unit 1 to 11).
    {"unitsec", ""},
    {"unitch", ""},
    {"unitdegc", ""},
    {"unitdegf", ""},
    {"unitperc", ""},
    {"unitma", ""},
    {"unita", ""},
    {"unitmv", ""},
    {"unitv", ""},
    {"unitohm", ""},
    {"unitdbm", ""},
};

} // namespace

std::span<const MessageKeyUse> KnownMessageKeys()
{
    return kMessageKeys;
}
