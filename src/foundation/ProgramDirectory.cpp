/*
 * Finds the running program's file by following the /proc/self/exe link, and derives its
 * directory, base name and icon path from that one file.
 */
#include "foundation/ProgramDirectory.h"

#include <QDir>
#include <QFileInfo>

namespace {

QFileInfo ProgramFile()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
}

} // namespace

QString ProgramDirectory()
{
    return ProgramFile().absolutePath();
}

QString ProgramFileName()
{
    return ProgramFile().completeBaseName();
}

QString ProgramIconFile()
{
    const QDir directory(ProgramDirectory());
    // Checked in this order, so the build tree's icon wins over an installed one; cleanPath takes
    // the "../.." out of the returned path.
    for (const QString& candidate : {QStringLiteral("korva.svg"),
                                     QStringLiteral("../../share/icons/hicolor/scalable/apps/korva.svg")}) {
        if (QFileInfo::exists(directory.filePath(candidate)))
            return QDir::cleanPath(directory.filePath(candidate));
    }
    return {};
}
