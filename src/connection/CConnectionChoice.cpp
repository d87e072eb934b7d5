/*
 * Keeps the connect dialog's state apart from its widgets: a copy of the stored settings that the
 * Apply methods overwrite, the port names offered, and the chosen type. Choosing Direct marks a
 * scan as running; meanwhile an end request is only recorded, and ScanFinished decides to end,
 * scan again or go idle.
 */
#include "connection/CConnectionChoice.h"

#include <QDir>

namespace {

// A name the user typed into the port combo, as opposed to a display name of the list: only a
// path reaches a device. It is offered again when the stored name and path are that path.
bool IsTypedPath(const ComSettings& settings)
{
    return QDir::isAbsolutePath(settings.COMPortDisplayName) && settings.COMPortName == settings.COMPortDisplayName;
}

} // namespace

CConnectionChoice::CConnectionChoice(const ComSettings& settings, const CComPortList& ports)
    : m_settings(settings), m_ports(ports), m_type(TypeOfMode(settings.Mode))
{
    for (int position = 0; position < m_ports.GetCount(); ++position)
        m_portChoices << m_ports.GetDisplayName(position);
    // A typed path is offered only when no list entry shows or opens it, so it never appears
    // twice.
    if (IsTypedPath(m_settings) && !m_portChoices.contains(m_settings.COMPortDisplayName)
        && m_ports.FindDevice(m_settings.COMPortName) < 0) {
        m_typedPath = m_settings.COMPortDisplayName;
        m_portChoices << m_typedPath;
    }
}

CConnectionChoice::Type CConnectionChoice::TypeOfMode(std::int32_t mode)
{
    switch (mode) {
    case ComSettings::ModeSerial:
        return Type::Cable;
    case ComSettings::ModeTcp:
        return Type::Tcp;
    case ComSettings::ModeDirect:
        return Type::Direct;
    default:
        return Type::None;
    }
}

int CConnectionChoice::InitialPortPosition() const
{
    // With duplicate display names the later entry wins, matching FindDevice's last match.
    if (const int named = static_cast<int>(m_portChoices.lastIndexOf(m_settings.COMPortDisplayName)); named >= 0)
        return named;
    const bool nothingStored = m_settings.COMPortName.isEmpty() && m_settings.COMPortDisplayName.isEmpty();
    // Nothing stored preselects a lone adapter; otherwise the stored device path finds its entry
    // even after its display name changed; else the first entry.
    const int found = nothingStored ? m_ports.GetSoleAdapter() : m_ports.FindDevice(m_settings.COMPortName);
    return found >= 0 ? found : 0;
}

bool CConnectionChoice::IsLastChosenDevice(const ComSettings::NodeAddress& node) const
{
    // All zero is no device (nothing stored yet), all 0xFF the broadcast of a scan.
    static constexpr ComSettings::NodeAddress kNone{};
    static constexpr ComSettings::NodeAddress kEvery{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const auto& last = m_settings.TargetNode;
    return last != kNone && last != kEvery && node == last;
}

bool CConnectionChoice::SelectType(Type type)
{
    m_type = type;
    // True only when Direct is chosen with no scan running: the caller then scans, and m_busy
    // stays until ScanFinished.
    if (type != Type::Direct || m_busy)
        return false;
    m_busy = true;
    return true;
}

CConnectionChoice::Enabling CConnectionChoice::GetEnabling(bool deviceRowSelected) const
{
    Enabling enabling;
    enabling.cable = m_type == Type::Cable;
    enabling.tcp = m_type == Type::Tcp;
    enabling.direct = m_type == Type::Direct;
    enabling.connect = m_type != Type::Direct || deviceRowSelected;
    return enabling;
}

void CConnectionChoice::ApplyCable(int position, const QString& text)
{
    m_settings.Mode = ComSettings::ModeSerial;
    // The position is trusted only while its entry still shows the text; edited text is looked up
    // by name instead.
    int chosen = position >= 0 && position < m_portChoices.size() && m_portChoices[position] == text
        ? position
        : static_cast<int>(m_portChoices.lastIndexOf(text));
    if (chosen >= 0 && chosen < m_ports.GetCount()) {
        m_settings.COMPortName = m_ports.GetDevicePath(chosen);
        m_settings.COMPortDisplayName = m_ports.GetDisplayName(chosen);
        return;
    }
    // The path typed now or last time; an empty text chooses nothing.
    const QString path = chosen >= 0 ? m_typedPath : text.trimmed();
    m_settings.COMPortName = path;
    m_settings.COMPortDisplayName = path;
}

void CConnectionChoice::ApplyTcp(const QString& address, const QString& port)
{
    m_settings.Mode = ComSettings::ModeTcp;
    m_settings.ServerAddress = address;
    m_settings.ServicePort = port;
}

void CConnectionChoice::ApplyDirect(const ComSettings::NodeAddress& ownNode, const ComSettings::NodeAddress& targetNode)
{
    m_settings.Mode = ComSettings::ModeDirect;
    m_settings.OwnNode = ownNode;
    m_settings.TargetNode = targetNode;
}

bool CConnectionChoice::RequestEnd(EndCode code)
{
    m_endRequested = true;
    m_endCode = code;
    // False while a scan runs; the dialog ends when ScanFinished then answers EndDialog.
    return !m_busy;
}

CConnectionChoice::AfterScan CConnectionChoice::ScanFinished()
{
    if (m_endRequested) {
        m_busy = false;
        return AfterScan::EndDialog;
    }
    // Without an end request, Direct mode keeps scanning and stays busy.
    if (m_type == Type::Direct)
        return AfterScan::ScanAgain;
    m_busy = false;
    return AfterScan::Idle;
}
