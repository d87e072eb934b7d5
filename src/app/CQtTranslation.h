#pragma once
// Qt's own texts (the buttons of message boxes, the file dialogs) in the display language: Qt's
// translations for the language file's locale, installed in the application while the object
// holds them and replaced when the display language changes. Without them a Japanese window
// would ask its questions with English buttons.

#include <QString>

#include <memory>

class QTranslator;

class CQtTranslation {
public:
    CQtTranslation();
    // Takes the translations out of the application again.
    ~CQtTranslation();
    CQtTranslation(const CQtTranslation&) = delete;
    CQtTranslation& operator=(const CQtTranslation&) = delete;

    // Installs Qt's translations for `locale` ("ja") in place of those installed before. An
    // empty locale, or one Qt has no translations for, leaves Qt's texts in English, its own
    // language. Returns whether translations are installed now.
    bool Apply(const QString& locale);

private:
    void Remove();

    std::unique_ptr<QTranslator> m_translator;
};
