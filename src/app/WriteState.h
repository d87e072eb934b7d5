#pragma once
// How far a write of all parameters got, and what the user must be told when it did not
// complete: how many parameters the device took, whether it was left in write mode (register
// 1000 at 1), and what to do about it. The main window and korva-cli say it in the same words.

#include <QString>

struct WriteState {
    int written = 0;
    int parameters = 0;
    bool leftInWriteMode = false;

    // The device may now hold neither the old settings nor the new ones: some parameter was
    // written, or write mode was set and not reset.
    bool ChangedTheDevice() const { return written > 0 || leftInWriteMode; }

    // "3 of 24 parameters were written to the device.", then, when the device was left in
    // write mode, a line saying so and that the settings must be written again.
    QString Report() const;
};
