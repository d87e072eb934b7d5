/*
 * Base transport: keeps the peer's traffic tap, owns no watchdog and knows no silence cause.
 */
#include "modbus/CModbusTransport.h"

CModbusTransport::CModbusTransport(TrafficEntry::Transport transport, QString peer)
    : m_traffic(transport, std::move(peer))
{
}

CModbusTransport::~CModbusTransport() = default;

bool CModbusTransport::IsWatchdog(const void*) const
{
    return false;
}

QString CModbusTransport::SilenceCause() const
{
    return {};
}
