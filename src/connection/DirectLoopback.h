#pragma once
// Trying the "Ethernet (Direct)" transport without a network: with KORVA_DIRECT_LOOPBACK=PORT
// in the environment, the program's broadcasts go to a loopback adapter instead of the
// machine's adapters, to 127.0.0.1:PORT, where a korva-devsim started with
// --direct 127.0.0.1:PORT listens. The window and korva-cli both honour it, so that demos and
// tests never send onto a real network.

#include "modbus/ComSettings.h"

// The node address the loopback adapter poses with (a locally administered one).
inline constexpr ComSettings::NodeAddress kLoopbackOwnNode{0x02, 0x00, 0x00, 0x00, 0x00, 0x01};

enum class DirectLoopbackSetting { Absent, Applied, Invalid };

// Makes the loopback network the process's Direct network when the variable is set. Invalid
// (and nothing changed) when it holds no port from 1 to 65535.
DirectLoopbackSetting ApplyDirectLoopbackSetting();
