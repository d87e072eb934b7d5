#pragma once
// The node address of this PC on the "Ethernet (Direct)" transport: the hardware address of
// its network adapter.

#include "modbus/ComSettings.h"

class CNetworkAdapterSource;

// This PC's node address when no adapter gives one.
inline constexpr ComSettings::NodeAddress kFallbackOwnNode{0x01, 0x02, 0x03, 0x04, 0x05, 0x06};

// Copies the hardware address of the first adapter, in the system's order, that is up and is
// Ethernet or wireless with a six-byte address, and returns true. Without such an adapter
// returns false and leaves `node` as it was.
bool FindLocalNode(ComSettings::NodeAddress& node, const CNetworkAdapterSource& adapters);

// The node address that goes into this PC's Direct requests: that of FindLocalNode, else
// kFallbackOwnNode.
ComSettings::NodeAddress OwnNodeAddress(const CNetworkAdapterSource& adapters);
