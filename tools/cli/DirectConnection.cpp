/*
 * Turns the Direct network settings into actions: ChooseDirectNetwork applies the loopback
 * override or refuses a bad value, and FindOwnNode stores this machine's source node.
 */
#include "DirectConnection.h"

#include "CCommandFailure.h"

#include "connection/DirectLoopback.h"
#include "connection/FindLocalNode.h"
#include "modbus/CDirectNetwork.h"

void ChooseDirectNetwork()
{
    if (ApplyDirectLoopbackSetting() == DirectLoopbackSetting::Invalid)
        throw CUsageError(QStringLiteral("KORVA_DIRECT_LOOPBACK takes a UDP port from 1 to 65535"));
}

void FindOwnNode(ComSettings& settings)
{
    settings.OwnNode = OwnNodeAddress(CDirectNetwork::ProcessDefault().Adapters());
}
