#pragma once
// Choosing and loading the display language of the configuration program.

#include <QString>

// The language file the language command switches to: English after Japanese, Japanese after
// anything else (also after a name typed into the profile by hand).
QString NextLanguageFile(const QString& current);

// Loads `fileName` into the language database and writes one trace line saying whether it
// worked. A failure is rethrown for the caller to show; the database then keeps what the loader
// left in it.
void LoadDisplayLanguage(const QString& fileName);

// How loading a display language ended: the file whose texts are in use, empty when no file
// could be loaded; and when the chosen file failed, its load error's text.
struct DisplayLanguageLoad {
    QString loadedFile;
    QString failure;
};

// Loads `fileName`; when that fails, falls back to English.lng, then Japanese.lng (skipping the
// one that just failed), so that a missing or broken file never leaves the program without
// texts: every button, model and parameter name would be blank, and the language could not
// even be switched back. The caller shows the failure.
DisplayLanguageLoad LoadDisplayLanguageOrFallback(const QString& fileName);

// The locale the loaded language file names for Qt's own texts ("ja"); empty when it names none.
QString DisplayLanguageLocale();
