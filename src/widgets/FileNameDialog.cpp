/*
 * Runs a modal open or save dialog that starts in the folder last chosen for the same FileKind.
 * While it is open, the default suffix follows the chosen filter. Once a file has been accepted,
 * that file's folder becomes the start for the next dialog of its kind.
 */
#include "widgets/FileNameDialog.h"

#include "app/FileDialogFilter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace {

QHash<FileKind, QString>& LastFolders()
{
    static QHash<FileKind, QString> folders;
    return folders;
}

// "ext" of a filter whose only pattern is "*.ext", else an empty string.
QString SuffixOfFilter(const QString& filter)
{
    // "Text (*.txt)" gives "txt". "Text (*.txt *.log)" gives nothing, because the pattern before
    // ")" must follow "(" directly, and "*.*" gives nothing because the capture takes no "*" or
    // ".".
    static const QRegularExpression single(QStringLiteral(R"(\(\*\.([^\s*.()]+)\)\s*$)"));
    const QRegularExpressionMatch match = single.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

QString AskForFileName(QWidget* parent, const FileNameRequest& request)
{
    // A kind not asked for yet this session gives an empty string, and with it the home folder.
    const QString& last = LastFolders().value(request.kind);
    QFileDialog dialog(parent, request.title, last.isEmpty() ? QDir::homePath() : last);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = FileDialogFilters(request.filterText);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // The lambda holds references to locals. They stay valid because exec() runs the dialog to its
    // end inside this function.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &request](const QString& filter) {
        const QString suffix = SuffixOfFilter(filter);
        dialog.setDefaultSuffix(suffix.isEmpty() ? request.defaultSuffix : suffix);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().constFirst();
    // Only an accepted choice with a file moves the remembered folder; a cancel leaves it as it
    // was.
    LastFolders().insert(request.kind, QFileInfo(path).absolutePath());
    return path;
}
