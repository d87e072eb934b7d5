/*
 * Holds at most one QTranslator with Qt's qtbase translations, installed in the application while
 * it is held. Apply removes the previous one first, and the destructor removes it before it is
 * deleted.
 */
#include "app/CQtTranslation.h"

#include "foundation/CDebugTrace.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

CQtTranslation::CQtTranslation() = default;

CQtTranslation::~CQtTranslation()
{
    Remove();
}

bool CQtTranslation::Apply(const QString& locale)
{
    Remove();
    if (locale.isEmpty())
        return false;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // For "ja" this looks for qtbase_ja in Qt's translations folder. If loading fails, the
    // unique_ptr drops the translator uninstalled, so Apply returns false with none held.
    if (!translator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        // English needs none; for another language the program goes on with Qt's English.
        if (QLocale(locale).language() != QLocale::English)
            CDebugTrace::Write(QStringLiteral("Qt translations not found: qtbase_%1 in %2\n").arg(locale, folder));
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
    return true;
}

void CQtTranslation::Remove()
{
    if (!m_translator)
        return;
    // The translator is taken out of the application before it is destroyed.
    QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
}
