#pragma once
// What the device commands of korva-cli share: the client for the connection a command line
// names, and a read or write run on this thread with progress on a terminal and an interrupt
// as its cancel.

class CCommandLine;
class CDeviceTask;
class CModbusInterface;

// The client for the line's connection (for Direct, on the network KORVA_DIRECT_LOOPBACK
// chooses). Throws CUsageError.
void ConnectClient(const CCommandLine& line, CModbusInterface& client);

// Runs the task. A failure is thrown as the program reports it after a device command
// ("comerr", ExitDevice); an interrupt as ExitDevice without a message.
void RunTransfer(CDeviceTask& task, CModbusInterface& client, const char* progressKey);
