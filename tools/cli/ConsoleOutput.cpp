/*
 * Writes text as UTF-8 bytes straight to the C streams and flushes after every call, so standard
 * output and standard error show up in the order they were written, and escapes control characters
 * before they are shown.
 */
#include "ConsoleOutput.h"

#include <unistd.h>

#include <cstdio>

namespace {

void Write(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void PrintOut(const QString& text)
{
    Write(stdout, text);
}

void PrintError(const QString& text)
{
    Write(stderr, text);
}

bool IsErrorTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

QString EscapeControls(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        const auto hex = [code](int digits) {
            return QStringLiteral("%1").arg(code, digits, 16, QLatin1Char('0')).toUpper();
        };
        if (code < 0x20 || code == 0x7F)
            escaped += QStringLiteral("\\x") + hex(2);
        else if (code >= 0x80 && code <= 0x9F)
            escaped += QStringLiteral("\\u") + hex(4);
        else
            escaped += character;
    }
    return escaped;
}
