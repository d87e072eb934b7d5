/*
 * Keeps the display language file name in the settings profile; when no name is stored, the
 * environment's message locale chooses Japanese or English.
 */
#include "app/CAppSettings.h"

#include "foundation/CSettingsProfile.h"

#include <QRegularExpression>

CAppSettings::~CAppSettings() = default;

bool CAppSettings::IsJapaneseLocale()
{
    // POSIX precedence for the message locale.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (value.isEmpty())
            continue;
        // Only the default Japanese locale counts, as a sort-order variant does not.
        static const QRegularExpression japanese(QStringLiteral("^ja(_JP)?(\\.[A-Za-z0-9_-]+)?$"));
        // The first non-empty variable decides on its own: with LC_ALL=C and LANG=ja_JP.UTF-8 the
        // result is false.
        return japanese.match(value).hasMatch();
    }
    return false;
}

void CAppSettings::LoadSettings()
{
    const auto profile = CSettingsProfile::Open();
    QString name = profile->value(QStringLiteral("Settings/DisplayLanguage")).toString();
    if (name.isEmpty())
        name = IsJapaneseLocale() ? QStringLiteral("Japanese.lng") : QStringLiteral("English.lng");
    m_languageFile = name;
}

void CAppSettings::SaveSettings() const
{
    const auto profile = CSettingsProfile::Open();
    // Writes whatever name was loaded, so a locale-chosen fallback becomes the stored choice on
    // the next save.
    profile->setValue(QStringLiteral("Settings/DisplayLanguage"), m_languageFile);
}
