/*
 * The theme's korva icon, else the program's icon file, else an empty icon.
 */
#include "app/widgets/ProgramIcon.h"

#include "app/ProgramDirectory.h"

QIcon ProgramIcon()
{
    const QString file = ProgramIconFile();
    return QIcon::fromTheme(QStringLiteral("korva"), file.isEmpty() ? QIcon() : QIcon(file));
}
