// ctest-label: gui
// The monitor window's trend panel and record with real widgets against korva-devsim: the
// panel follows a signal strength that sweeps as an antenna is turned, hides and shows again
// with the window's size following it, the list's menu "Plot" adds a parameter from the
// keyboard, and "Record..." writes one row per poll in the columns korva-cli writes.

#include "../cli/CliProcess.h"
#include "../modbus/DevsimProcess.h"
#include "../modbus/ModbusTestSupport.h"
#include "../ui/ModalAnswer.h"
#include "CsvFile.h"
#include "TestProfile.h"

#include "connection/CBackgroundExecutor.h"
#include "connection/widgets/CMonitorDialog.h"
#include "connection/widgets/CTrendChart.h"
#include "foundation/CResourceDatabase.h"
#include "modbus/CModbusInterface.h"
#include "model/CDevInterface.h"
#include "ui/CParameterListCtrl.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>

using csv_test::ReadCsv;
using modbus_test::DevsimProcess;
using modbus_test::LoopbackTcpSettings;

namespace {

class MonitorTrendWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        devsim = std::make_unique<DevsimProcess>(
            QStringList{"--tcp", "127.0.0.1:0", "--code", "6014", "--sweep", "1317:-90:-40:10", "--sweep", "1161:100:60000:7"});
        port = devsim->TcpPort();
        ASSERT_FALSE(port.isEmpty());
        client.SetComSettings(LoopbackTcpSettings(port));
    }
    void TearDown() override { CBackgroundExecutor::Instance().WaitForPosted(); }

    // Runs the window; `body` runs inside it, then Escape closes it.
    void Run(const std::function<void()>& body)
    {
        window = std::make_unique<CMonitorDialog>();
        QTimer::singleShot(0, window.get(), [this, body] {
            window->StopDisplayTimer();
            body();
            if (window->isVisible() && !window->IsClosing())
                QTest::keyClick(window.get(), Qt::Key_Escape);
        });
        window->RunModal(&client);
    }

    bool WaitForPolls(int count)
    {
        const int until = window->GetPollsEnded() + count;
        return QTest::qWaitFor([&] { return window->GetPollsEnded() >= until; }, 15000);
    }

    TestProfile profile;
    CModbusInterface client;
    std::unique_ptr<DevsimProcess> devsim;
    QString port;
    std::unique_ptr<CMonitorDialog> window;
};

} // namespace

TEST_F(MonitorTrendWindow, PanelFollowsTheSignalHidesAndPlotsFromTheMenu)
{
    Run([&] {
        ASSERT_TRUE(WaitForPolls(4));
        CTrendChart& chart = window->GetTrendChart();
        EXPECT_TRUE(chart.isVisible());
        EXPECT_EQ(window->GetTrend().GetPlotted(), (QStringList{"rssi", "rx485err"}));
        std::vector<double> signal;
        for (const TrendPoint& point : window->GetTrend().GetSeries(QStringLiteral("rssi")))
            signal.push_back(point.value);
        ASSERT_GE(signal.size(), 3u);
        EXPECT_NE(signal.front(), signal.back());
        // The legend names what the list names; the newest values are there in words.
        const QString label = window->GetList().GetSheet().GetDevice()->GetParameter(u"rssi").GetName();
        EXPECT_TRUE(chart.accessibleDescription().startsWith(label)) << chart.accessibleDescription().toStdString();
        EXPECT_FALSE(chart.accessibleName().isEmpty());

        // Hidden from the keyboard, and the window shrinks; shown again, it grows back.
        const int withPanel = window->height();
        window->GetTrendButton().setFocus();
        QTest::keyClick(&window->GetTrendButton(), Qt::Key_Space);
        EXPECT_FALSE(chart.isVisible());
        EXPECT_LT(window->height(), withPanel - chart.minimumHeight() / 2);
        QTest::keyClick(&window->GetTrendButton(), Qt::Key_Space);
        EXPECT_TRUE(chart.isVisible());
        EXPECT_EQ(window->height(), withPanel);

        // The menu key on the row of frames received: "Plot" adds it, with its history.
        CParameterListCtrl& list = window->GetList();
        const int index = list.GetSheet().GetDevice()->IndexOf(u"rx485ok");
        list.SelectRow(list.RowOfParameter(index));
        list.setFocus();
        QTimer::singleShot(50, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            ASSERT_EQ(menu->actions().size(), 1);
            EXPECT_TRUE(menu->actions().front()->isEnabled());
            EXPECT_FALSE(menu->actions().front()->isChecked());
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(10, 10), list.viewport()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(list.viewport(), &key);
        EXPECT_EQ(window->GetTrend().GetPlotted(), (QStringList{"rssi", "rx485err", "rx485ok"}));
        const TrendSeries& frames = window->GetTrend().GetSeries(QStringLiteral("rx485ok"));
        ASSERT_GE(frames.size(), 4u);
        EXPECT_LT(frames.front().value, frames.back().value);

        // A text row has no number: the menu offers nothing to plot.
        list.SelectRow(list.RowOfParameter(list.GetSheet().GetDevice()->IndexOf(u"serial")));
        QTimer::singleShot(50, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            EXPECT_FALSE(menu->actions().front()->isEnabled());
            menu->close();
        });
        QApplication::sendEvent(list.viewport(), &key);
        EXPECT_EQ(window->GetTrend().GetPlotted().size(), 3);
    });
}

TEST_F(MonitorTrendWindow, RecordHasOneRowPerPollInTheColumnsOfKorvaCli)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("window"));
    int recordedPolls = 0;
    Run([&] {
        ASSERT_TRUE(WaitForPolls(1));
        // A file that cannot be created is said, with its path, and nothing records.
        {
            MessageBoxAnswer boxes;
            const QString nowhere = directory.filePath(QStringLiteral("missing/record.csv"));
            window->StartRecording(nowhere);
            EXPECT_FALSE(window->IsRecording());
            ASSERT_EQ(boxes.Texts().size(), 1);
            EXPECT_TRUE(boxes.Texts().front().contains(nowhere)) << boxes.Texts().front().toStdString();
        }
        ModalAnswer<QFileDialog> answer([&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("csv"));
            dialog.selectFile(path);
            if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        // Between two polls, so that every poll ended while it records is one row.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->IsPollRunning(); }, 5000));
        QTest::mouseClick(&window->GetRecordButton(), Qt::LeftButton);
        ASSERT_TRUE(window->IsRecording());
        const int first = window->GetPollsEnded();
        EXPECT_EQ(window->GetRecordButton().text(), CResourceDatabase::Instance().GetMessageText(u"mon.recstop"));
        ASSERT_TRUE(WaitForPolls(4));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->IsPollRunning(); }, 5000));
        QTest::mouseClick(&window->GetRecordButton(), Qt::LeftButton);
        EXPECT_FALSE(window->IsRecording());
        recordedPolls = window->GetPollsEnded() - first;
    });

    // The suffix the dialog adds to a name without one.
    const auto rows = ReadCsv(path + QStringLiteral(".csv"));
    ASSERT_TRUE(rows);
    ASSERT_GE(recordedPolls, 4);
    EXPECT_EQ(static_cast<int>(rows->size()) - 1, recordedPolls);
    for (const QStringList& row : *rows)
        EXPECT_EQ(row.size(), rows->front().size());

    // korva-cli against the same device: the same columns.
    const cli_test::CliEnvironment environment(directory.path());
    const QString cliPath = directory.filePath(QStringLiteral("cli.csv"));
    const auto result = cli_test::RunCli({"monitor", "--tcp", "127.0.0.1:" + port, "--once", "--csv", cliPath});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const auto cliRows = ReadCsv(cliPath);
    ASSERT_TRUE(cliRows);
    ASSERT_EQ(cliRows->size(), 2u);
    EXPECT_EQ(cliRows->front(), rows->front());
    EXPECT_EQ((*cliRows)[1][1], QStringLiteral("ok"));
}
