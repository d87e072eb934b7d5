#pragma once
// Shows one of the shipped language files (Japanese.lng, say) for the life of the object, as a
// user's choice of display language would, then puts the English file back.

#include "foundation/CResourceDatabase.h"

#include <QDir>
#include <QString>

class ScopedDisplayLanguage {
public:
    explicit ScopedDisplayLanguage(const QString& fileName) { Load(fileName); }
    ~ScopedDisplayLanguage() { Load(QStringLiteral("English.lng")); }
    ScopedDisplayLanguage(const ScopedDisplayLanguage&) = delete;
    ScopedDisplayLanguage& operator=(const ScopedDisplayLanguage&) = delete;

private:
    static void Load(const QString& fileName)
    {
        CResourceDatabase::Instance().LoadLanguageFile(QDir(QStringLiteral(KORVA_PROGRAM_DIR)).filePath(fileName));
    }
};
