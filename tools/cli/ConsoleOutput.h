#pragma once
// korva-cli's two output streams: results on standard output, messages and progress on standard
// error, both as UTF-8 whatever the locale says (the language files hold Japanese texts).

#include <QString>

void PrintOut(const QString& text);
void PrintError(const QString& text);
// Standard error is a terminal (progress is shown only then).
bool IsErrorTerminal();

// `text` with every control character (C0, DEL, C1) written as an escape such as \x1B or
// \u009B: texts from files and devices may hold anything, and raw control characters would
// drive the terminal (retitle it, colour it, move the cursor) and break the table.
QString EscapeControls(const QString& text);
