#pragma once
// korva-cli's commands. Each takes the command line after the command word, does its job and
// returns the exit code; failures are thrown as CCommandFailure (main prints the message).

#include <span>

class CCommandLine;

// Offline: the model list and configuration files.
int RunModels(CCommandLine& line);
int RunNew(CCommandLine& line);
int RunShow(CCommandLine& line);
int RunSet(CCommandLine& line);

// With a device.
int RunRead(CCommandLine& line);
int RunWrite(CCommandLine& line);
int RunMonitor(CCommandLine& line);
int RunDiscover(CCommandLine& line);

// Fleets: a file against a device or another file, one file to many devices.
int RunDiff(CCommandLine& line);
int RunApply(CCommandLine& line);

// One command with its manual: what `korva-cli COMMAND --help` prints, and its part of
// `korva-cli --help`.
struct CommandEntry {
    const char* name;
    int (*run)(CCommandLine&);
    // The command's usage lines, each starting with "korva-cli".
    const char* usage;
    // What it does, in lines of at most 84 characters.
    const char* help;
    // Whether its usage names a CONNECTION, which its help then explains.
    bool takesConnection;
};

// Every command, in the order the manual lists them.
std::span<const CommandEntry> CommandTable();
