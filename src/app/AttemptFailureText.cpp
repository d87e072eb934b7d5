/*
 * Composes the progress line that announces the retry after a failed attempt.
 */
#include "app/AttemptFailureText.h"

#include "foundation/CPrivateException.h"

QString AttemptFailureText(const CModbusInterface::AttemptFailure& failure)
{
    if (failure.attempt >= failure.attempts)
        return {};
    // If attempt 1 of 3 failed, the inserts are 2 and 3.
    return CPrivateException::ComposeMessage(failure.noAnswer ? "retry.noanswer" : "retry.badanswer",
                                             {failure.attempt + 1, failure.attempts});
}
