/*
 * Composes the written-count line, then a write-mode line when the device was left in write mode.
 */
#include "app/WriteState.h"

#include "foundation/CPrivateException.h"

QString WriteState::Report() const
{
    QString report = CPrivateException::ComposeMessage("cli.written", {written, parameters});
    if (leftInWriteMode)
        report += u'\n' + CPrivateException::ComposeMessage("cli.writemode", {});
    return report;
}
