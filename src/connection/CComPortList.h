#pragma once
// The serial ports offered in the connect dialog: COM1..COM16 (/dev/ttyS0..15) always, then
// the ports the system lists, in a stable order. Every entry shows its device beside its name
// ("COM1 (/dev/ttyS0)"); a USB adapter is named by its /dev/serial/by-id link, which it keeps
// however it is plugged, and is opened through that link.

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class CComPortList {
public:
    struct ComPortInfo {
        QString devicePath;  // what the serial transport opens
        QString displayName; // what the user sees
        QString systemPath;  // the device node ("/dev/ttyUSB0"), which devicePath may link to
        bool adapter = false; // a USB adapter, listed by its /dev/serial/by-id name
    };

    // One port as the system enumerates it.
    struct SerialPortRecord {
        QString portName;       // "ttyUSB0"
        QString systemLocation; // "/dev/ttyUSB0"
        QString description;    // udev's model or product text, may be empty
        QString stablePath;     // "/dev/serial/by-id/..." when present
    };
    using PortSource = std::function<std::vector<SerialPortRecord>()>;

    CComPortList();
    explicit CComPortList(const PortSource& source);

    int GetCount() const { return static_cast<int>(m_ports.size()); }
    QString GetDisplayName(int position) const;
    QString GetDevicePath(int position) const;

    // The last entry that opens `path`, whether as its device path or as the device node that
    // path links to; -1 when none does. A stored port name finds its entry again this way
    // after the entry's display name has changed.
    int FindDevice(const QString& path) const;
    // The position of the one USB adapter present; -1 with none or several.
    int GetSoleAdapter() const;

    // The ports of this machine (QSerialPortInfo and /dev/serial/by-id).
    static std::vector<SerialPortRecord> SystemPorts();
    // Gives each record the link in `byIdDirectory` that names its device, and adds a record
    // for a link whose device the records lack.
    static void AddStableNames(std::vector<SerialPortRecord>& records, const QString& byIdDirectory);

private:
    const ComPortInfo* At(int position) const;

    std::map<std::int32_t, ComPortInfo> m_ports;
};
