/*
 * Reads KORVA_DIRECT_LOOPBACK and, for a port from 1 to 65535, installs a loopback Direct network
 * for the whole process.
 */
#include "connection/DirectLoopback.h"

#include "modbus/CDirectNetwork.h"

#include <QtGlobal>

DirectLoopbackSetting ApplyDirectLoopbackSetting()
{
    if (!qEnvironmentVariableIsSet("KORVA_DIRECT_LOOPBACK"))
        return DirectLoopbackSetting::Absent;
    bool ok = false;
    // Text that is not a number fails toUInt and is reported as Invalid, like 0 and anything above
    // 65535.
    const uint port = qEnvironmentVariable("KORVA_DIRECT_LOOPBACK").toUInt(&ok);
    if (!ok || port == 0 || port > 0xFFFF)
        return DirectLoopbackSetting::Invalid;
    CDirectNetwork::SetProcessDefault(CDirectNetwork::Loopback(kLoopbackOwnNode, static_cast<std::uint16_t>(port)));
    return DirectLoopbackSetting::Applied;
}
