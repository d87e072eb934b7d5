// ctest-label: gui
// The three small windows: the progress window moved from a worker thread, its Cancel that asks
// but does not close, and its end; the byte counter label that fits its text; the round lamp.

#include "DialogControls.h"
#include "ModalAnswer.h"

#include "connection/widgets/CLedIndicator.h"
#include "connection/widgets/CProgressDialog.h"
#include "foundation/CObserver.h"
#include "foundation/CResourceDatabase.h"
#include "widgets/CPopupWindow.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <thread>
#include <vector>

namespace {

// Records the source of each notification, so tests check both how many arrived and who sent them.
class CountingObserver : public CObserver {
public:
    void Update(void* source) override { sources.push_back(source); }
    std::vector<void*> sources;
};

// SetProgress runs on another thread, and the bar's value arrives through the event loop, which
// QTRY_COMPARE keeps running. Three value changes are expected, and the second one is 499999999,
// one below the target of 500000000.
TEST(ProgressDialog, ProgressFromAWorkerThreadJumpsToItsPosition)
{
    CProgressDialog progress;
    QProgressBar* bar = Control<QProgressBar>(progress, CProgressDialog::kBarId);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), CProgressDialog::kRange);
    QSignalSpy positions(bar, &QProgressBar::valueChanged);

    std::thread worker([&progress] { progress.SetProgress(0.5); });
    worker.join();
    QTRY_COMPARE(bar->value(), 500000000);
    ASSERT_EQ(positions.size(), 3);
    EXPECT_EQ(positions[1][0].toInt(), 499999999) << "through the position one below";

    struct Case {
        double fraction;
        int position;
    };
    // Fractions above 1 clamp to kRange. Negative fractions and NaN give 0.
    const Case cases[] = {{1.0, CProgressDialog::kRange}, {0.0, 0}, {2.5, CProgressDialog::kRange},
                          {-1.0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, {0.25, 250000000}};
    for (const Case& c : cases) {
        progress.SetProgress(c.fraction);
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->value(), c.position) << c.fraction;
    }
}

// While RunModal runs, the lambda presses Enter, clicks Cancel and presses Escape, and the window
// must still be visible afterwards. Once two cancel notifications have arrived, EndProgress closes
// it and RunModal returns Rejected.
TEST(ProgressDialog, CancelAsksEveryTimeAndOnlyEndProgressCloses)
{
    CProgressDialog progress;
    CountingObserver owner;
    progress.AddObserver(owner);
    QPushButton* cancel = Control<QPushButton>(progress, CProgressDialog::kCancelId);
    ASSERT_NE(cancel, nullptr);

    bool stillOpen = false;
    ModalAnswer<CProgressDialog> user([&](CProgressDialog& window) {
        if (owner.sources.size() < 2) {
            QTest::keyClick(&window, Qt::Key_Return); // Enter closes nothing
            QTest::mouseClick(cancel, Qt::LeftButton);
            QTest::keyClick(&window, Qt::Key_Escape);
            stillOpen = window.isVisible();
        } else {
            window.EndProgress();
        }
    });
    EXPECT_EQ(progress.RunModal(CProgressDialog::kReading), QDialog::Rejected);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(progress.IsCancelRequested());
    // Exactly two notifications arrive, and the first one comes from the dialog itself as a
    // CObservable. For kReading the test expects the "uploading" text.
    ASSERT_EQ(owner.sources.size(), 2u);
    EXPECT_EQ(owner.sources[0], static_cast<CObservable*>(&progress));
    EXPECT_EQ(Control<QLabel>(progress, CProgressDialog::kTextId)->text(),
              CResourceDatabase::Instance().GetMessageText(u"uploading"));
}

// Ending without a cancel notifies no one. For kWriting the test expects the "downloading" text
// and a non-empty title.
TEST(ProgressDialog, EndWithoutCancelNotifiesNobody)
{
    CProgressDialog progress;
    CountingObserver owner;
    progress.AddObserver(owner);
    ModalAnswer<CProgressDialog> task([](CProgressDialog& window) { window.EndProgress(); });
    progress.RunModal(CProgressDialog::kWriting);
    EXPECT_FALSE(progress.IsCancelRequested());
    EXPECT_TRUE(owner.sources.empty());
    EXPECT_EQ(Control<QLabel>(progress, CProgressDialog::kTextId)->text(),
              CResourceDatabase::Instance().GetMessageText(u"downloading"));
    EXPECT_FALSE(progress.windowTitle().isEmpty());
}

// Create places the popup at (10, 40) in its parent, sized to exactly the text's advance and the
// font's height.
TEST(PopupWindow, TakesExactlyTheSizeOfItsText)
{
    QWidget parent;
    parent.resize(300, 200);
    CPopupWindow popup;
    popup.Create(parent, 10, 40);
    EXPECT_EQ(popup.parentWidget(), &parent);
    EXPECT_EQ(popup.objectName(), QStringLiteral("popup"));
    EXPECT_EQ(popup.property("ctrlId").toInt(), CPopupWindow::kControlId);
    EXPECT_EQ(popup.GetText(), QStringLiteral("0 bytes"));
    const QFontMetrics metrics(popup.font());
    EXPECT_EQ(popup.geometry(), QRect(10, 40, metrics.horizontalAdvance(popup.GetText()), metrics.height()));

    // SetCount rewrites the text and refits the width while keeping the position. The top-right
    // pixel shows the pale yellow background.
    popup.SetCount(1234);
    EXPECT_EQ(popup.GetText(), QStringLiteral("1234 bytes"));
    EXPECT_EQ(popup.pos(), QPoint(10, 40));
    EXPECT_EQ(popup.width(), metrics.horizontalAdvance(QStringLiteral("1234 bytes")));

    const QImage image = popup.grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() - 1, 0), QColor(255, 255, 200));
}

// In a 40x20 control the circle is as wide as the height, 20, and centred, so it covers x 10..29.
// Black is the colour before any SetColor.
TEST(LedIndicator, ACentredCircleAsHighAsAWideControl)
{
    CLedIndicator led;
    led.resize(40, 20);
    EXPECT_EQ(led.GetColor(), QColor(Qt::black));
    QImage image = led.grab().toImage();
    EXPECT_EQ(image.pixelColor(20, 10), QColor(Qt::black)) << "black before the first colour";

    led.SetColor(QColor(255, 0, 0));
    image = led.grab().toImage();
    EXPECT_EQ(image.pixelColor(20, 10), QColor(255, 0, 0));
    // The circle spans x 10..29 and the full height; left and right of it stays white.
    EXPECT_EQ(image.pixelColor(5, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(34, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(20, 2), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor(20, 0), QColor(Qt::white)) << "the outline touches the top";
    // Point (11, 1) lies inside the bounding square but outside the circle, so it stays white.
    EXPECT_EQ(image.pixelColor(11, 1), QColor(Qt::white)) << "the square's corner is outside";
}

} // namespace
