/*
 * The base has no message: it gives an empty zero-terminated buffer and false, an empty text, and
 * a fixed what() name.
 */
#include "foundation/CException.h"

CException::~CException() = default;

bool CException::GetErrorMessage(std::span<char16_t> buffer, unsigned*) const
{
    if (!buffer.empty())
        buffer[0] = u'\0';
    return false;
}

QString CException::ErrorText() const
{
    return {};
}

const char* CException::what() const noexcept
{
    return "CException";
}
