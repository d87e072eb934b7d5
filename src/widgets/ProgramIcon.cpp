/*
 * Looks up the theme icon; when the theme has none, uses the icon file, or an empty icon if there
 * is no file.
 */
#include "widgets/ProgramIcon.h"

#include "foundation/ProgramDirectory.h"

QIcon ProgramIcon()
{
    const QString file = ProgramIconFile();
    return QIcon::fromTheme(QStringLiteral("korva"), file.isEmpty() ? QIcon() : QIcon(file));
}
