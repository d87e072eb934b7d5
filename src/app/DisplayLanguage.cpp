/*
 * Loads language files into the shared resource database and writes a trace line for each attempt.
 * When the chosen file fails, the other built-in file is tried. LoadDisplayLanguageOrFallback
 * builds on LoadDisplayLanguage, and DisplayLanguageLocale reads from whichever file was loaded
 * last.
 */
#include "app/DisplayLanguage.h"

#include "foundation/CDebugTrace.h"
#include "foundation/CException.h"
#include "foundation/CResourceDatabase.h"

namespace {

const QString kJapaneseFile = QStringLiteral("Japanese.lng");
const QString kEnglishFile = QStringLiteral("English.lng");

} // namespace

QString NextLanguageFile(const QString& current)
{
    return current == kJapaneseFile ? kEnglishFile : kJapaneseFile;
}

void LoadDisplayLanguage(const QString& fileName)
{
    CResourceDatabase& database = CResourceDatabase::Instance();
    try {
        database.LoadLanguageFile(fileName);
    } catch (const CException& error) {
        CDebugTrace::Write(QStringLiteral("Language file not loaded: %1\n").arg(error.ErrorText()));
        // The trace line is written first, then the same exception goes on, so the caller still
        // decides how to show it.
        throw;
    }
    CDebugTrace::Write(QStringLiteral("Language file loaded: %1 (%2)\n").arg(fileName, database.GetLanguageName()));
}

DisplayLanguageLoad LoadDisplayLanguageOrFallback(const QString& fileName)
{
    DisplayLanguageLoad load;
    try {
        LoadDisplayLanguage(fileName);
        load.loadedFile = fileName;
        return load;
    } catch (const CException& error) {
        // Only the chosen file's error is kept; errors of the fallbacks are dropped.
        load.failure = error.ErrorText();
    }
    // English comes first. If English.lng was the one that failed, only Japanese.lng is tried; for
    // any other name both are tried in turn.
    for (const QString& fallback : {kEnglishFile, kJapaneseFile}) {
        if (fallback == fileName)
            continue;
        try {
            LoadDisplayLanguage(fallback);
            load.loadedFile = fallback;
            break;
        } catch (const CException&) {
            // The next one, or none: the caller reports the first failure.
        }
    }
    // loadedFile stays empty when every attempt failed, and failure then holds the first error.
    return load;
}

QString DisplayLanguageLocale()
{
    return CResourceDatabase::Instance().QueryText(QStringLiteral("/root/locale")).trimmed();
}
