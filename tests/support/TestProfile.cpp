/*
 * Points native user-scope QSettings at the object's m_dir while it lives, then at
 * XDG_CONFIG_HOME; FilePath asks the opened settings profile for its file.
 */
#include "TestProfile.h"

#include "foundation/CSettingsProfile.h"

#include <QSettings>

TestProfile::TestProfile()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
}

TestProfile::~TestProfile()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       qEnvironmentVariable("XDG_CONFIG_HOME"));
}

QString TestProfile::FilePath() const
{
    return CSettingsProfile::Open()->fileName();
}
