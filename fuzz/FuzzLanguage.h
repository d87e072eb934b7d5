#pragma once
// Loads the English language file once, so that the harnesses run with the texts the program
// shows (list entries, units, messages).

#include "foundation/CResourceDatabase.h"

inline void LoadEnglishOnce()
{
    static const bool loaded = [] {
        CResourceDatabase::Instance().LoadLanguageFile(QStringLiteral(KORVA_SOURCE_DIR "/lang/English.lng"));
        return true;
    }();
    (void)loaded;
}
