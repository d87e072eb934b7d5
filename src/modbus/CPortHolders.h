#pragma once
// Which other programs have a serial device open. A port that stays silent is often one that a
// terminal program or a modem manager opened before us: our exclusive open keeps newcomers out
// but not a program that was there first, and that program then takes the device's answers.
//
// Linux only: it looks through /proc/<pid>/fd and compares device numbers, so that a link such
// as /dev/serial/by-id/... and the /dev/ttyUSB0 it names are the same port.

#include <QString>

#include <cstdint>
#include <vector>

class CPortHolders {
public:
    struct Holder {
        std::int64_t pid = 0;
        QString command; // the process's name (/proc/<pid>/comm)
    };

    // The processes other than this one that hold `devicePath` open, in process id order. A
    // process that holds the other end of the same pseudo-terminal is the line's far side (a
    // simulated device, a bridge), not a rival, and is left out. Processes of other users that
    // we may not look into are not seen; a path that is no character device gives none.
    static std::vector<Holder> Find(const QString& devicePath);

    // "PID 1234, minicom; PID 77, sleep".
    static QString Describe(const std::vector<Holder>& holders);
};
