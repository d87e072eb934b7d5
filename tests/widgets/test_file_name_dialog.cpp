// ctest-label: gui
// The file dialogs of the configuration file, the monitor's record and the traffic log: each
// kind starts where the last file of that kind was chosen, a cancel changes nothing, and the
// suffix given to a bare name follows the chosen filter.

#include "../ui/ModalAnswer.h"

#include "widgets/FileNameDialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

const QString kFilters = QStringLiteral("Text files (*.txt);;CSV files (*.csv);;All files (*)");

FileNameRequest Request(FileKind kind)
{
    return {.kind = kind, .title = QStringLiteral("Save"), .filterText = kFilters, .defaultSuffix = QStringLiteral("txt")};
}

// Asks for a name of `kind` and answers by typing `typed`; `offered` gets the folder the dialog
// started in.
QString TypeName(FileKind kind, const QString& typed, QString* offered = nullptr)
{
    ModalAnswer<QFileDialog> answer([&](QFileDialog& dialog) {
        if (offered)
            *offered = dialog.directory().absolutePath();
        dialog.selectFile(typed);
        if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(typed);
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    const QString path = AskForFileName(nullptr, Request(kind));
    EXPECT_EQ(answer.Count(), 1);
    return path;
}

TEST(FileNameDialog, EachKindStartsInTheFolderOfItsLastFile)
{
    QTemporaryDir records;
    QTemporaryDir logs;
    const QString record = records.filePath(QStringLiteral("first.csv"));
    EXPECT_EQ(TypeName(FileKind::MonitorRecord, record), record);
    const QString log = logs.filePath(QStringLiteral("traffic.txt"));
    EXPECT_EQ(TypeName(FileKind::TrafficLog, log), log);

    QString offered;
    TypeName(FileKind::MonitorRecord, records.filePath(QStringLiteral("second.csv")), &offered);
    EXPECT_EQ(offered, QDir(records.path()).absolutePath());
    TypeName(FileKind::TrafficLog, logs.filePath(QStringLiteral("again.txt")), &offered);
    EXPECT_EQ(offered, QDir(logs.path()).absolutePath());

    // A cancelled dialog chooses nothing and leaves the folder as it was.
    {
        ModalAnswer<QFileDialog> cancel([](QFileDialog& dialog) { dialog.reject(); });
        EXPECT_TRUE(AskForFileName(nullptr, Request(FileKind::MonitorRecord)).isEmpty());
        EXPECT_EQ(cancel.Count(), 1);
    }
    TypeName(FileKind::MonitorRecord, records.filePath(QStringLiteral("third.csv")), &offered);
    EXPECT_EQ(offered, QDir(records.path()).absolutePath());
}

TEST(FileNameDialog, ABareNameTakesTheSuffixOfTheChosenFilter)
{
    // The user's choices one after another in one dialog, and the suffix after each.
    struct Step {
        const char* filter;
        const char* suffix;
    };
    const Step steps[] = {
        {"CSV files (*.csv)", "csv"},
        {"All files (*)", "txt"}, // no single suffix: back to the request's own
        {"CSV files (*.csv)", "csv"},
        {"Text files (*.txt)", "txt"},
    };
    QStringList suffixes;
    QString initial;
    ModalAnswer<QFileDialog> answer([&](QFileDialog& dialog) {
        initial = dialog.defaultSuffix();
        for (const Step& step : steps) {
            const QString filter = QString::fromUtf8(step.filter);
            dialog.selectNameFilter(filter);
            // selectNameFilter does not emit the signal that a user's choice does.
            emit dialog.filterSelected(filter);
            suffixes << dialog.defaultSuffix();
        }
        dialog.reject();
    });
    AskForFileName(nullptr, Request(FileKind::TrafficLog));
    EXPECT_EQ(initial, QStringLiteral("txt"));
    QStringList expected;
    for (const Step& step : steps)
        expected << QString::fromUtf8(step.suffix);
    EXPECT_EQ(suffixes, expected);
}

} // namespace
