/*
 * Names the settings profile after the Qt application name, or after the program file when no name
 * is set.
 */
#include "foundation/CSettingsProfile.h"

#include "foundation/ProgramDirectory.h"

#include <QCoreApplication>

QString CSettingsProfile::ApplicationName()
{
    const QString name = QCoreApplication::applicationName();
    if (!name.isEmpty())
        return name;
    return ProgramFileName();
}

std::unique_ptr<QSettings> CSettingsProfile::Open()
{
    // A new profile object is opened on each call and owned by the caller.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("TORVEN"), ApplicationName());
}
