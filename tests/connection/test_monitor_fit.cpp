// ctest-label: gui
// The monitor window on screens of several sizes and scales: it lies within the screen's
// available area, none of its controls overlaps another or is squeezed below its own size,
// every control can be scrolled into view and comes into view when Tab reaches it, a screen
// with room shows everything without scrolling, and hiding and showing the trend keeps all of
// that. Each screen is a virtual one of
// the offscreen platform in a process of its own: the test runs itself again on each.

#include "../modbus/DevsimProcess.h"
#include "TestProfile.h"

#include "connection/CBackgroundExecutor.h"
#include "connection/widgets/CMonitorDialog.h"
#include "connection/widgets/CMonitorTrendPanel.h"
#include "connection/widgets/CTrendChart.h"
#include "modbus/CModbusInterface.h"
#include "ui/CParameterListCtrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

using modbus_test::DevsimProcess;

namespace {

// Set in the process that runs on a virtual screen: "WIDTHxHEIGHT at SCALE".
constexpr char kScreenVariable[] = "KORVA_TEST_MONITOR_SCREEN";

struct VirtualScreen {
    int width;
    int height;
    const char* scale;
    bool roomForEverything;
};
const VirtualScreen kScreens[] = {
    {800, 560, "1", false},
    {1400, 1050, "2", false},
    {1024, 700, "1", false},
    {1920, 1200, "1", true},
};

std::string Describe(const QWidget& widget)
{
    const QString id = widget.property("ctrlId").isValid() ? widget.property("ctrlId").toString() : widget.accessibleName();
    return (QString::fromLatin1(widget.metaObject()->className()) + u' ' + id).toStdString();
}

// The window's own controls: every widget with a control id, the list, the trend panel's
// buttons and chart. Not the list's insides, and not the group boxes, which hold controls.
std::vector<QWidget*> ControlsOf(CMonitorDialog& window)
{
    std::vector<QWidget*> controls{&window.GetList(), &window.GetTrendButton(), &window.GetRecordButton(), &window.GetTrendChart()};
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->property("ctrlId").isValid() || qobject_cast<QGroupBox*>(widget))
            continue;
        bool insideList = false;
        for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
            insideList = insideList || parent == &window.GetList();
        if (!insideList)
            controls.push_back(widget);
    }
    std::erase_if(controls, [&](QWidget* control) { return !control->isVisibleTo(&window); });
    std::sort(controls.begin(), controls.end());
    controls.erase(std::unique(controls.begin(), controls.end()), controls.end());
    return controls;
}

void ExpectFitsItsScreen(CMonitorDialog& window, bool roomForEverything)
{
    QCoreApplication::processEvents();
    const QRect available = window.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << "window " << window.frameGeometry().x() << ',' << window.frameGeometry().y() << ' ' << window.frameGeometry().width()
        << 'x' << window.frameGeometry().height() << " on " << available.width() << 'x' << available.height();

    // Where the controls lie: the area that scrolls them, or the window itself.
    auto* scroll = window.findChild<QScrollArea*>();
    QWidget& content = scroll ? *scroll->widget() : static_cast<QWidget&>(window);
    QWidget& view = scroll ? *scroll->viewport() : static_cast<QWidget&>(window);
    const std::vector<QWidget*> controls = ControlsOf(window);
    ASSERT_GT(controls.size(), 40u);
    std::vector<QRect> places;
    for (QWidget* control : controls) {
        const QSize least = control->minimumSizeHint().expandedTo(control->minimumSize());
        EXPECT_GE(control->width(), least.width()) << Describe(*control);
        EXPECT_GE(control->height(), least.height()) << Describe(*control);
        places.emplace_back(control->mapTo(&content, QPoint(0, 0)), control->size());
    }
    for (std::size_t a = 0; a < controls.size(); ++a)
        for (std::size_t b = a + 1; b < controls.size(); ++b)
            EXPECT_FALSE(places[a].intersects(places[b])) << Describe(*controls[a]) << " and " << Describe(*controls[b]);

    // Whatever lies outside the window's area is brought into it by scrolling.
    for (QWidget* control : controls) {
        if (scroll)
            scroll->ensureWidgetVisible(control, 0, 0);
        const QRect shown(control->mapTo(&view, QPoint(0, 0)), control->size());
        const QRect area = view.rect();
        if (control->width() <= area.width()) {
            EXPECT_TRUE(shown.left() >= area.left() && shown.right() <= area.right()) << Describe(*control);
        }
        if (control->height() <= area.height()) {
            EXPECT_TRUE(shown.top() >= area.top() && shown.bottom() <= area.bottom()) << Describe(*control);
        }
    }
    // So does moving the focus with Tab, through every control from the list on.
    window.GetList().setFocus();
    for (int step = 0; step < 24; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (!content.isAncestorOf(focus))
            continue;
        const QRect shown(focus->mapTo(&view, QPoint(0, 0)), focus->size());
        EXPECT_TRUE(view.rect().intersects(shown)) << Describe(*focus);
        if (focus->width() <= view.width() && focus->height() <= view.height()) {
            EXPECT_TRUE(view.rect().contains(shown)) << Describe(*focus);
        }
    }

    if (roomForEverything && scroll) {
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    }
}

void CheckTheMonitorOnThisScreen(bool roomForEverything)
{
    TestProfile profile;
    auto devsim = DevsimProcess::StartTcp({"--code", "6014", "--model-text", "VK20C-3RYG"});
    CModbusInterface client;
    client.SetComSettings(devsim->TcpSettings());
    CMonitorDialog window;
    QTimer::singleShot(0, &window, [&] {
        window.StopDisplayTimer();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.GetPanel().GetState() == MonitorOk; }, 8000));
        window.OnDisplayTimer();
        {
            SCOPED_TRACE("with the trend");
            ExpectFitsItsScreen(window, roomForEverything);
        }
        const int withTrend = window.height();
        window.ShowTrend(false);
        EXPECT_FALSE(window.GetTrendChart().isVisible());
        {
            SCOPED_TRACE("without the trend");
            ExpectFitsItsScreen(window, roomForEverything);
        }
        if (roomForEverything) {
            EXPECT_LT(window.height(), withTrend);
        }
        window.ShowTrend(true);
        EXPECT_TRUE(window.GetTrendChart().isVisible());
        {
            SCOPED_TRACE("with the trend again");
            ExpectFitsItsScreen(window, roomForEverything);
        }
        EXPECT_EQ(window.height(), withTrend);
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    window.RunModal(&client);
    CBackgroundExecutor::Instance().WaitForPosted();
}

} // namespace

TEST(MonitorFit, FitsEveryScreenWithoutSqueezingAControl)
{
    if (qEnvironmentVariableIsSet(kScreenVariable)) {
        CheckTheMonitorOnThisScreen(qEnvironmentVariable(kScreenVariable).endsWith(QStringLiteral("room")));
        return;
    }
    QTemporaryDir directory;
    for (const VirtualScreen& screen : kScreens) {
        const QString name = QStringLiteral("%1x%2 at %3%4").arg(screen.width).arg(screen.height).arg(QString::fromLatin1(screen.scale),
                                                                                                       screen.roomForEverything ? QStringLiteral(" room") : QString());
        SCOPED_TRACE(name.toStdString());
        const QString config = directory.filePath(QStringLiteral("screen-%1x%2.json").arg(screen.width).arg(screen.height));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"screens": [{"name": "virtual", "x": 0, "y": 0, "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                       .arg(screen.width)
                       .arg(screen.height)
                       .toUtf8());
        file.close();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(screen.scale));
        environment.insert(QString::fromLatin1(kScreenVariable), name);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=MonitorFit.FitsEveryScreenWithoutSqueezingAControl")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    }
}
