#include "connection/CComPortList.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>

namespace {

constexpr int kBasePorts = 16;

const QString kByIdDirectory = QStringLiteral("/dev/serial/by-id");

// "ttyUSB10" sorts after "ttyUSB2": compare the name part, then the number.
bool NaturalLess(const QString& a, const QString& b)
{
    static const QRegularExpression split(QStringLiteral("^(.*?)(\\d*)$"));
    const auto ma = split.match(a);
    const auto mb = split.match(b);
    const int byName = QString::compare(ma.captured(1), mb.captured(1));
    if (byName != 0)
        return byName < 0;
    const qulonglong na = ma.captured(2).toULongLong();
    const qulonglong nb = mb.captured(2).toULongLong();
    if (na != nb)
        return na < nb;
    return a < b;
}

// A name with the device it stands for beside it, the way a COM port's number stands beside
// its name: "COM1 (/dev/ttyS0)". A name that shows the device already stays as it is.
QString WithDevice(const QString& name, const QString& device)
{
    return name.contains(device) ? name : QStringLiteral("%1 (%2)").arg(name, device);
}

} // namespace

CComPortList::CComPortList() : CComPortList(&CComPortList::SystemPorts) {}

CComPortList::CComPortList(const PortSource& source)
{
    for (int n = 1; n <= kBasePorts; ++n) {
        const QString device = QStringLiteral("/dev/ttyS%1").arg(n - 1);
        m_ports[n - 1] = {device, WithDevice(QStringLiteral("COM%1").arg(n), device), device};
    }

    std::vector<SerialPortRecord> records = source ? source() : std::vector<SerialPortRecord>{};
    std::sort(records.begin(), records.end(),
              [](const SerialPortRecord& a, const SerialPortRecord& b) { return NaturalLess(a.portName, b.portName); });

    // Built-in serial ports keep their COM numbers; every other port follows the last of them.
    static const QRegularExpression builtIn(QStringLiteral("^ttyS(\\d+)$"));
    std::vector<const SerialPortRecord*> others;
    for (const SerialPortRecord& record : records) {
        const auto match = builtIn.match(record.portName);
        if (!match.hasMatch()) {
            others.push_back(&record);
            continue;
        }
        const int n = match.captured(1).toInt() + 1;
        const QString comName = QStringLiteral("COM%1").arg(n);
        QString name = record.description;
        if (!name.contains(comName))
            name = name.isEmpty() ? comName : QStringLiteral("%1 (%2)").arg(name, comName);
        const QString devicePath = record.stablePath.isEmpty() ? record.systemLocation : record.stablePath;
        m_ports[n - 1] = {devicePath, WithDevice(name, record.systemLocation), record.systemLocation};
    }
    std::int32_t nextKey = m_ports.rbegin()->first + 1;
    for (const SerialPortRecord* record : others) {
        ComPortInfo info{record->systemLocation, QString(), record->systemLocation};
        if (!record->stablePath.isEmpty()) {
            // The link's name says maker, model and serial number, and stays when the kernel's
            // numbering changes; it is also what the port is opened through.
            info.devicePath = record->stablePath;
            info.displayName = WithDevice(QFileInfo(record->stablePath).fileName(), record->systemLocation);
            info.adapter = true;
        } else {
            info.displayName = WithDevice(record->description.isEmpty() ? record->portName : record->description,
                                          record->systemLocation);
        }
        m_ports[nextKey++] = info;
    }
}

const CComPortList::ComPortInfo* CComPortList::At(int position) const
{
    if (position < 0 || position >= GetCount())
        return nullptr;
    return &std::next(m_ports.begin(), position)->second;
}

QString CComPortList::GetDisplayName(int position) const
{
    const ComPortInfo* info = At(position);
    return info ? info->displayName : QString();
}

QString CComPortList::GetDevicePath(int position) const
{
    const ComPortInfo* info = At(position);
    return info ? info->devicePath : QString();
}

int CComPortList::FindDevice(const QString& path) const
{
    int found = -1;
    if (path.isEmpty())
        return found;
    int position = 0;
    for (const auto& [key, info] : m_ports) {
        if (info.devicePath == path || info.systemPath == path)
            found = position;
        ++position;
    }
    return found;
}

int CComPortList::GetSoleAdapter() const
{
    int found = -1;
    int position = 0;
    for (const auto& [key, info] : m_ports) {
        if (info.adapter) {
            if (found >= 0)
                return -1;
            found = position;
        }
        ++position;
    }
    return found;
}

std::vector<CComPortList::SerialPortRecord> CComPortList::SystemPorts()
{
    std::vector<SerialPortRecord> records;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        records.push_back({info.portName(), info.systemLocation(), info.description(), QString()});
    AddStableNames(records, kByIdDirectory);
    return records;
}

void CComPortList::AddStableNames(std::vector<SerialPortRecord>& records, const QString& byIdDirectory)
{
    const QDir byId(byIdDirectory);
    // In name order, so that of two links to one device the same one is taken every time.
    const auto links = byId.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& link : links) {
        const QString device = link.canonicalFilePath();
        if (device.isEmpty())
            continue; // a link whose device has gone
        auto record = std::find_if(records.begin(), records.end(), [&](const SerialPortRecord& r) {
            return QFileInfo(r.systemLocation).canonicalFilePath() == device;
        });
        if (record == records.end()) {
            // udev made the link, so the device is there even where the enumeration missed it.
            records.push_back({QFileInfo(device).fileName(), device, QString(), QString()});
            record = std::prev(records.end());
        }
        if (record->stablePath.isEmpty())
            record->stablePath = link.absoluteFilePath();
    }
}
