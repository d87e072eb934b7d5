#pragma once
// The devices of korva-cli apply: a list file with one device a line,
//   tcp HOST:PORT      Modbus TCP
//   serial PATH [UNIT] Modbus RTU on a serial port (several devices of one line by unit)
//   direct MAC         Ethernet (Direct)
// blank lines and lines starting with "#" left out; or the devices a Direct discovery finds.
// What a line leaves open (the serial line settings, the TCP port) comes from the stored
// communication settings, as for a device command.

#include "modbus/ComSettings.h"

#include <QString>

#include <vector>

struct FleetTarget {
    QString text;         // as the list writes it, blanks between words made single
    ComSettings settings;
    QString lane;         // the devices that must be written one after another share it
};

// Throws CCommandFailure (ExitFile) when the file cannot be read, CUsageError naming the file
// and line for a line that is no target or a target given twice.
std::vector<FleetTarget> LoadTargetList(const QString& path);

// Every device that answers a Direct discovery until `seconds` have passed (or an interrupt).
std::vector<FleetTarget> DiscoverDirectTargets(double seconds);
