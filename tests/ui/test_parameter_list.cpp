// ctest-label: gui
// The parameter list with real widgets: rows under group headings, each editor kind opened by
// the user, committing, cancelling and moving on as a technician does it, refused entries,
// dependent rows that grey out, command rows, the edit lock, and what a refresh repaints.

#include "ChooseEntry.h"
#include "../model/ScopedTestLanguage.h"
#include "ListTestLanguage.h"
#include "ModalAnswer.h"

#include "foundation/CObserver.h"
#include "foundation/CPrivateException.h"
#include "model/CDevM_VKxxC.h"
#include "model/CDevVK20C.h"
#include "model/CDevVK20E.h"
#include "ui/CParameterCellDelegate.h"
#include "ui/CParameterListCtrl.h"
#include "widgets/CPopupWindow.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

// Counts Update calls and ignores their argument; the fixture keeps two of these, one on the list
// and one on its editor.
class CountingObserver : public CObserver {
public:
    void Update(void*) override { ++count; }
    int count = 0;
};

// Copies the parameter's words into a vector, so EXPECT_EQ can compare them with a literal vector
// and print both on failure.
std::vector<std::uint16_t> Words(const CParInterface& parameter)
{
    const auto words = parameter.GetValue().GetWords();
    return {words.begin(), words.end()};
}

class ParameterListTest : public ::testing::Test {
protected:
    // The list sits in a layout so that it fills the host's 640x900. Both observers are attached
    // before anything is shown. The tests drive the editors with real key and mouse clicks, which
    // need an active window, so the test stops here if the host never becomes active.
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&host);
        list = new CParameterListCtrl(&host);
        layout->addWidget(list);
        host.resize(640, 900);
        list->Initialize();
        list->AddObserver(owner);
        list->GetEditor().AddObserver(reports);
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }

    // Keeps the new model in `device`, so Row, Parameter and ValueText look names up in the same
    // model the list shows. The list gets the focus so that keys typed at it reach it.
    template <typename Model>
    std::shared_ptr<Model> Show()
    {
        auto model = std::make_shared<Model>();
        device = model;
        list->SetDevice(model, false);
        list->setFocus();
        return model;
    }

    int Row(QStringView name) const { return list->RowOfParameter(device->IndexOf(name)); }
    CParInterface& Parameter(QStringView name) { return device->GetParameter(name); }
    QString ValueText(QStringView name) const { return list->GetRowText(Row(name), CParameterListCtrl::kValueColumn); }

    // A failing ASSERT_GE returns from this helper only, not from the calling test. The click
    // lands on the centre of the value cell that GetCellRect reports for the row.
    void ClickValue(QStringView name)
    {
        const int row = Row(name);
        ASSERT_GE(row, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetCellRect(row).center());
    }

    CEditText& TextEditor() { return list->GetEditor().GetTextEditor(); }
    CEditComboBox& ChoiceEditor() { return list->GetEditor().GetChoiceEditor(); }
    CEditChannel& ChannelEditor() { return list->GetEditor().GetChannelEditor(); }

    // Picks entry `position` in the open drop-down with the keyboard, as a user does.
    void ChooseEntry(int position) { ::ChooseEntry(ChoiceEditor(), position); }

    // Declared first, so the test texts are loaded before the host and the list are built and stay
    // loaded until after both are destroyed.
    ScopedTestLanguage language{ListTestLanguageBody()};
    QWidget host;
    // Owned by `host` through its parent, so it is never deleted here.
    CParameterListCtrl* list = nullptr;
    std::shared_ptr<CDevInterface> device;
    CountingObserver owner;   // told after every accepted edit
    CountingObserver reports; // every result an editor reported
};

// VK20C fills 24 rows. After switching to VK20E, only its 7 parameter rows may remain under 3
// headings, so the rows of the earlier model must all be gone. GetRowCount counts parameter rows
// and not headings.
TEST_F(ParameterListTest, RowsSitUnderTheirHeadingsAndAModelChangeLeavesNoStaleRows)
{
    Show<CDevVK20C>();
    EXPECT_EQ(list->GetRowCount(), 24);
    Show<CDevVK20E>();
    EXPECT_EQ(list->GetGroupTitles(), (QStringList{"Information", "IP", "Modbus"}));
    ASSERT_EQ(list->GetRowCount(), 7);
    EXPECT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->GetRowText(0, CParameterListCtrl::kNameColumn), QStringLiteral("Tag"));
    EXPECT_EQ(ValueText(u"tag"), QStringLiteral("test-tag"));
    EXPECT_EQ(ValueText(u"tcptimeout"), QStringLiteral("60.0 (s)"));
    EXPECT_EQ(list->topLevelItem(1)->childCount(), 3);

    // The name column gets 47% of the viewport by integer division, and the value column gets the
    // rest, so the two fill it exactly: a width of 600 gives 282 and 318.
    const int width = list->viewport()->width();
    EXPECT_EQ(list->columnWidth(CParameterListCtrl::kNameColumn), width * 47 / 100);
    EXPECT_EQ(list->columnWidth(CParameterListCtrl::kValueColumn), width - width * 47 / 100);

    // The model is changed behind the list's back. Only the Refresh that follows brings 8080 into
    // the cell.
    Parameter(u"port").SetValue(8080);
    list->Refresh();
    EXPECT_EQ(ValueText(u"port"), QStringLiteral("8080"));
}

// The editor opens with its whole text selected, so typing 8080 replaces 502. Enter commits,
// closes the editor, tells the owner once and gives the focus back to the list.
TEST_F(ParameterListTest, TextEditorCommitsOnEnterEvenWithoutAChange)
{
    Show<CDevVK20E>();
    ClickValue(u"port");
    ASSERT_TRUE(TextEditor().isVisible());
    EXPECT_EQ(TextEditor().geometry(), list->GetCellRect(Row(u"port")));
    EXPECT_EQ(TextEditor().selectedText(), QStringLiteral("502"));
    EXPECT_TRUE(TextEditor().hasFocus());

    QTest::keyClicks(&TextEditor(), QStringLiteral("8080"));
    QTest::keyClick(&TextEditor(), Qt::Key_Return);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(ValueText(u"port"), QStringLiteral("8080"));
    EXPECT_EQ(owner.count, 1);
    EXPECT_TRUE(list->hasFocus());

    // Keypad Enter with nothing typed still commits, and the owner count rises to 2.
    ClickValue(u"port");
    QTest::keyClick(&TextEditor(), Qt::Key_Enter);
    EXPECT_EQ(Parameter(u"port").GetText(), QStringLiteral("8080"));
    EXPECT_EQ(owner.count, 2);
}

// Values a file or a device brought in that their definitions do not allow are marked, with a
// tooltip saying why, until the user puts them right.
TEST_F(ParameterListTest, ValuesOutsideTheirDefinitionAreMarkedUntilPutRight)
{
    // The model is built by hand rather than through Show, so that port 0 and runtimeout 32001 are
    // already in place when SetDevice first reads them, as with a loaded file.
    auto model = std::make_shared<CDevVK20E>();
    model->GetParameter(u"port").SetValue(0);
    model->GetParameter(u"runtimeout").SetValue(32001);
    device = model;
    list->SetDevice(model, false);
    list->setFocus();

    // The marked rows are collected in row order, and only these two may be marked.
    std::vector<int> marked;
    for (int row = 0; row < list->GetRowCount(); ++row)
        if (list->IsRowMarked(row))
            marked.push_back(row);
    EXPECT_EQ(marked, (std::vector<int>{Row(u"port"), Row(u"runtimeout")}));
    // Every item with a value tooltip is taken, headings included, as name=tip pairs in row order.
    // Both tips must be the text of the "badvalue" error.
    QStringList tips;
    for (QTreeWidgetItemIterator it(list); *it; ++it)
        if (!(*it)->toolTip(CParameterListCtrl::kValueColumn).isEmpty())
            tips << (*it)->text(CParameterListCtrl::kNameColumn) + u'=' + (*it)->toolTip(CParameterListCtrl::kValueColumn);
    const QString tip = CPrivateException("badvalue").ErrorText();
    EXPECT_EQ(tips, (QStringList{Parameter(u"port").GetName() + u'=' + tip, Parameter(u"runtimeout").GetName() + u'=' + tip}));

    // Correcting port clears its mark alone. runtimeout keeps its mark, because marks belong to
    // single rows.
    ClickValue(u"port");
    ASSERT_TRUE(TextEditor().isVisible());
    QTest::keyClicks(&TextEditor(), QStringLiteral("502"));
    QTest::keyClick(&TextEditor(), Qt::Key_Return);
    EXPECT_FALSE(list->IsRowMarked(Row(u"port")));
    EXPECT_TRUE(list->IsRowMarked(Row(u"runtimeout")));
}

// 70000 is outside the port's range. The MessageBoxAnswer is set up before Return, so it is in
// place when the refusal's box appears.
TEST_F(ParameterListTest, RefusedValueIsShownAndTheEditorReopensWithIt)
{
    Show<CDevVK20E>();
    ClickValue(u"port");
    QTest::keyClicks(&TextEditor(), QStringLiteral("70000"));
    MessageBoxAnswer boxes;
    QTest::keyClick(&TextEditor(), Qt::Key_Return);

    // After the refusal the editor stays open over the same cell and still holds the refused text.
    // The model and the cell keep 502, and the owner is not told.
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("Port must be between 1 and 65535.")});
    ASSERT_TRUE(TextEditor().isVisible());
    EXPECT_EQ(TextEditor().text(), QStringLiteral("70000"));
    EXPECT_EQ(TextEditor().geometry(), list->GetCellRect(Row(u"port")));
    EXPECT_EQ(ValueText(u"port"), QStringLiteral("502"));
    EXPECT_EQ(Parameter(u"port").GetText(), QStringLiteral("502"));
    EXPECT_EQ(owner.count, 0);

    // The user corrects the entry in place.
    TextEditor().selectAll();
    QTest::keyClicks(&TextEditor(), QStringLiteral("7000"));
    QTest::keyClick(&TextEditor(), Qt::Key_Return);
    EXPECT_EQ(ValueText(u"port"), QStringLiteral("7000"));
    EXPECT_EQ(owner.count, 1);
}

// Down commits 600 and opens the next row's editor with that row's own text. Up commits that
// unchanged 60.0 and goes back to port, showing 600.
TEST_F(ParameterListTest, ArrowKeysCommitAndMoveToTheNeighbourRow)
{
    Show<CDevVK20E>();
    ClickValue(u"port");
    QTest::keyClicks(&TextEditor(), QStringLiteral("600"));
    QTest::keyClick(&TextEditor(), Qt::Key_Down);
    EXPECT_EQ(Parameter(u"port").GetText(), QStringLiteral("600"));
    EXPECT_EQ(list->GetSelectedRow(), Row(u"tcptimeout"));
    ASSERT_TRUE(TextEditor().isVisible());
    EXPECT_EQ(TextEditor().text(), QStringLiteral("60.0"));

    QTest::keyClick(&TextEditor(), Qt::Key_Up);
    EXPECT_EQ(list->GetSelectedRow(), Row(u"port"));
    EXPECT_EQ(TextEditor().text(), QStringLiteral("600"));

    // The last row: Down commits, keeps the row and opens its editor again.
    QTest::keyClick(&TextEditor(), Qt::Key_Escape); // the field ignores Escape; leave it
    // Three commits make the owner count 3: port by Down, tcptimeout unchanged by Up, and
    // runtimeout by Down on the last row.
    ClickValue(u"runtimeout");
    QTest::keyClicks(&TextEditor(), QStringLiteral("7.5"));
    QTest::keyClick(&TextEditor(), Qt::Key_Down);
    EXPECT_EQ(Parameter(u"runtimeout").GetText(), QStringLiteral("7.5"));
    EXPECT_EQ(list->GetSelectedRow(), list->GetRowCount() - 1);
    EXPECT_TRUE(TextEditor().isVisible());
    EXPECT_EQ(owner.count, 3);
}

// The click goes to the name column three rows below the edited row, outside the editor. That
// cancels the edit: nothing is stored, the owner hears nothing, and the editor reports once with
// kNotCommitted.
TEST_F(ParameterListTest, LeavingTheEditorDropsTheTypedText)
{
    Show<CDevVK20E>();
    ClickValue(u"tag");
    QTest::keyClicks(&TextEditor(), QStringLiteral("changed"));
    const QRect otherName = list->visualItemRect(list->currentItem()).translated(0, 3 * list->sizeHintForRow(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, otherName.center().y()));

    EXPECT_FALSE(TextEditor().isVisible());
    EXPECT_EQ(Parameter(u"tag").GetText(), QStringLiteral("test-tag"));
    EXPECT_EQ(owner.count, 0);
    EXPECT_EQ(reports.count, 1) << "one cancelling report";
    EXPECT_EQ(list->GetEditor().GetResult(), CParEdit::kNotCommitted);
}

// A digit typed on a selected text row opens its editor holding that digit, unselected, so the
// next "2" appends and 42 is stored.
TEST_F(ParameterListTest, TypingOnARowStartsItsEditorWithTheTypedCharacter)
{
    Show<CDevVK20C>();
    list->SelectRow(Row(u"nodeadrs"));
    QTest::keyClicks(list, QStringLiteral("4"));
    ASSERT_TRUE(TextEditor().isVisible());
    EXPECT_EQ(TextEditor().text(), QStringLiteral("4"));
    QTest::keyClicks(&TextEditor(), QStringLiteral("2"));
    QTest::keyClick(&TextEditor(), Qt::Key_Return);
    EXPECT_EQ(Parameter(u"nodeadrs").GetText(), QStringLiteral("42"));

    // On a choice row the character opens the list and is dropped.
    list->SelectRow(Row(u"rate"));
    QTest::keyClicks(list, QStringLiteral("2"));
    EXPECT_TRUE(ChoiceEditor().isVisible());
    EXPECT_FALSE(TextEditor().isVisible());
    EXPECT_EQ(Parameter(u"rate").GetText(), QStringLiteral("9600"));
}

// The counter only exists after the first change. 'a' takes one UTF-8 byte and 'é' takes two, so
// the count is 3, which shows that bytes are counted and not characters. Key_unknown with a text
// sends the character without a key code.
TEST_F(ParameterListTest, TextIsCutAt99CharactersAndFreeTextCountsItsBytes)
{
    Show<CDevVK20E>();
    ClickValue(u"tag");
    EXPECT_EQ(TextEditor().GetCounter(), nullptr) << "the counter appears with the first change";
    QTest::keyClick(&TextEditor(), Qt::Key_A);
    QTest::sendKeyEvent(QTest::Click, &TextEditor(), Qt::Key_unknown, QString::fromUtf8("é"), Qt::NoModifier);
    const CPopupWindow* counter = TextEditor().GetCounter();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->GetCount(), 3);
    EXPECT_EQ(counter->GetText(), QStringLiteral("3 bytes"));
    // The counter sits one pixel below the editor's bottom-left corner.
    EXPECT_EQ(counter->pos(), TextEditor().geometry().bottomLeft() + QPoint(0, 1));
    EXPECT_TRUE(counter->isVisible());

    // Inserting 100 ASCII characters over the selection leaves 99, and the count is 99 bytes as
    // well.
    TextEditor().selectAll();
    TextEditor().insert(QString(100, u'x'));
    EXPECT_EQ(TextEditor().text().size(), 99);
    EXPECT_EQ(TextEditor().GetCounter()->GetCount(), 99);

    // HideEditors removes the counter together with the editor. A number row gets no counter even
    // after a change.
    list->HideEditors();
    EXPECT_EQ(TextEditor().GetCounter(), nullptr) << "gone with the editor";

    // Numbers have no counter.
    ClickValue(u"port");
    QTest::keyClicks(&TextEditor(), QStringLiteral("1"));
    EXPECT_EQ(TextEditor().GetCounter(), nullptr);
}

// fixroute offers two entries with Off current. Choosing entry 1 (On) commits at once and un-greys
// detoadrs.
TEST_F(ParameterListTest, ChoiceCommitsAndDependentRowsGreyOut)
{
    Show<CDevVK20C>();
    ClickValue(u"fixroute");
    ASSERT_TRUE(ChoiceEditor().isVisible());
    EXPECT_EQ(ChoiceEditor().count(), 2);
    EXPECT_EQ(ChoiceEditor().currentText(), QStringLiteral("Off"));
    ChooseEntry(1);
    EXPECT_FALSE(ChoiceEditor().isVisible());
    EXPECT_EQ(ValueText(u"fixroute"), QStringLiteral("On"));
    EXPECT_FALSE(list->IsRowGreyed(Row(u"detoadrs")));

    // With fixroute Off, the test expects detoadrs to read 0000 although 0x12 was set, detoflg to
    // show its 0 as Coordinator, and both rows to be greyed. Each choice commit tells the owner
    // once, so the count is 2.
    Parameter(u"detoadrs").SetValue(0x12);
    Parameter(u"detoflg").SetValue(0);
    list->Refresh();
    ClickValue(u"fixroute");
    ChooseEntry(0);
    EXPECT_EQ(ValueText(u"detoadrs"), QStringLiteral("0000"));
    EXPECT_EQ(ValueText(u"detoflg"), QStringLiteral("Coordinator"));
    EXPECT_TRUE(list->IsRowGreyed(Row(u"detoadrs")));
    EXPECT_TRUE(list->IsRowGreyed(Row(u"detoflg")));
    EXPECT_EQ(owner.count, 2);

    // Clicks on greyed rows open no editor.
    ClickValue(u"detoadrs");
    ClickValue(u"detoflg");
    EXPECT_FALSE(list->IsEditing());
}

// The drop-down closes asynchronously, so QTRY waits for it. Escape after moving down stores
// nothing and tells the owner nothing, yet the editor still reports once, and the focus returns to
// the list.
TEST_F(ParameterListTest, ClosingTheDropDownWithEscapeChangesNothing)
{
    Show<CDevVK20C>();
    ClickValue(u"rate");
    ASSERT_TRUE(ChoiceEditor().isVisible());
    EXPECT_EQ(ChoiceEditor().count(), 3) << "the language's list stops after three entries";
    QTest::keyClick(ChoiceEditor().view(), Qt::Key_Down);
    QTest::keyClick(ChoiceEditor().view(), Qt::Key_Escape);
    QTRY_VERIFY(!ChoiceEditor().isVisible());
    EXPECT_EQ(Parameter(u"rate").GetText(), QStringLiteral("9600"));
    EXPECT_EQ(owner.count, 0);
    EXPECT_EQ(reports.count, 1);
    QTRY_VERIFY(list->hasFocus());
}

// The qWait lets the smaller size take effect before the model is shown. The value holds address
// 1201 and 10 words with channels 3 and 17 set.
TEST_F(ParameterListTest, ChannelPanelShowsTheSetAndAllowsTenChannels)
{
    // Too low for the panel under the channel row: it must move up to be seen whole, OK included,
    // the first time it opens too.
    host.resize(640, 420);
    QTest::qWait(20);
    Show<CDevVK20C>();
    CParInterface& channels = Parameter(u"ch");
    channels.AssignValue(CParValue(1201, 10, std::vector<std::uint16_t>{3, 17}, false));
    ClickValue(u"ch");
    CEditChannel& panel = ChannelEditor();
    ASSERT_TRUE(panel.isVisible());
    // The panel must lie wholly inside the viewport and start above the ch row. Of the 43 boxes
    // only 28 are shown, and only boxes 3 and 17 are checked.
    EXPECT_TRUE(list->viewport()->rect().contains(panel.geometry()));
    EXPECT_LT(panel.geometry().top(), list->GetCellRect(Row(u"ch")).top());
    EXPECT_EQ(panel.GetChannelCount(), 28);
    for (int box = 1; box <= 43; ++box) {
        EXPECT_EQ(panel.Box(box).isChecked(), box == 3 || box == 17) << box;
        EXPECT_EQ(panel.Box(box).isHidden(), box > 28) << box;
    }
    EXPECT_TRUE(panel.Box(1).hasFocus());

    // These eight clicks check eight more boxes, so with 3 and 17 that makes ten. Every unchecked
    // box then goes disabled, while checked ones such as 9 stay enabled. Unchecking 9 brings the
    // total back to nine and enables the rest again.
    for (const int box : {1, 2, 4, 5, 6, 7, 8, 9})
        panel.Box(box).click();
    EXPECT_FALSE(panel.Box(20).isEnabled()) << "ten are checked";
    EXPECT_TRUE(panel.Box(9).isEnabled());
    panel.Box(9).click();
    EXPECT_TRUE(panel.Box(20).isEnabled());

    // Escape closes the panel without storing anything: the words keep 3 and 17 padded with zeros
    // to 10, and the owner is not told.
    QTest::keyClick(&panel.Box(1), Qt::Key_Escape);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(Words(channels), (std::vector<std::uint16_t>{3, 17, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(owner.count, 0);
}

TEST_F(ParameterListTest, ChannelPanelOkStoresTheBoxesInBoxOrder)
{
    Show<CDevVK20C>();
    CParInterface& channels = Parameter(u"ch");
    channels.AssignValue(CParValue(1201, 10, std::vector<std::uint16_t>{3, 17}, false));
    ClickValue(u"ch");
    CEditChannel& panel = ChannelEditor();
    // Clicking 3 and 17 unchecks them, and clicking 5 and 2 checks those. OK stores 2 and 5 in box
    // order, not in click order, padded with zeros to 10 words, and shows "2, 5".
    for (const int box : {3, 17, 5, 2})
        QTest::mouseClick(&panel.Box(box), Qt::LeftButton);
    QTest::mouseClick(&panel.OkButton(), Qt::LeftButton);

    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(Words(channels), (std::vector<std::uint16_t>{2, 5, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ValueText(u"ch"), QStringLiteral("2, 5"));
    EXPECT_EQ(owner.count, 1);
}

// When the focus moves to the list, the panel closes within a second. It sends no report and
// leaves the words all zero, so the checked box 8 is dropped.
TEST_F(ParameterListTest, ChannelPanelClosesSilentlyWhenTheFocusLeavesIt)
{
    Show<CDevVK20C>();
    ClickValue(u"ch");
    ASSERT_TRUE(ChannelEditor().isVisible());
    ChannelEditor().Box(8).click();
    list->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(!ChannelEditor().isVisible(), 1000);
    EXPECT_EQ(reports.count, 0);
    EXPECT_EQ(Words(Parameter(u"ch")), std::vector<std::uint16_t>(10, 0));
}

// The 200-pixel host forces a scroll bar, which the ASSERT_GT checks. Scrolling ends the edit
// silently: no report, and the typed "x" is not stored.
TEST_F(ParameterListTest, ScrollingDropsTheOpenEdit)
{
    host.resize(640, 200);
    Show<CDevVK20C>();
    ClickValue(u"tag");
    ASSERT_TRUE(TextEditor().isVisible());
    QTest::keyClicks(&TextEditor(), QStringLiteral("x"));
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(reports.count, 0);
    EXPECT_EQ(Parameter(u"tag").GetText(), QStringLiteral("test-tag"));
}

// The command row stays greyed and cannot be edited until EnableCommands(true). Choosing entry 1
// then queues exactly one command, which carries address 9000 and the parameter's value and tells
// the owner once.
TEST_F(ParameterListTest, CommandRowsWaitForCommandsAndTheLockStopsEveryEdit)
{
    Show<CDevM_VKxxC>();
    ClickValue(u"resetcmd");
    EXPECT_FALSE(list->IsEditing());
    EXPECT_TRUE(list->IsRowGreyed(Row(u"resetcmd")));

    list->EnableCommands(true);
    EXPECT_FALSE(list->IsRowGreyed(Row(u"resetcmd")));
    ClickValue(u"resetcmd");
    ChooseEntry(1);
    ASSERT_EQ(list->GetCommandCount(), 1);
    const CParValue command = list->PopCommand();
    EXPECT_EQ(command.GetAddress(), 9000);
    EXPECT_EQ(command, Parameter(u"resetcmd").GetValue());
    EXPECT_EQ(owner.count, 1);

    // The edit lock greys every row and stops the command row from opening.
    list->SetEditLock(true);
    ClickValue(u"resetcmd");
    EXPECT_FALSE(list->IsEditing());
    for (int row = 0; row < list->GetRowCount(); ++row)
        EXPECT_TRUE(list->IsRowGreyed(row)) << row;
}

// What the list's cell area painted, and how often.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget& widget) { widget.installEventFilter(this); }
    // Returns false so that the viewport still paints. The filter counts paint events and adds up
    // the regions they cover.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
    int paints = 0;
    QRegion painted;
};

// qWait lets the first paints finish before the watch starts. The lambda clears the counts,
// refreshes and then processes events, so any repaint that was queued arrives before the checks.
TEST_F(ParameterListTest, ARefreshRepaintsWhatChangedAndNothingElse)
{
    // The monitor refreshes the list at every poll, mostly with nothing or one value new.
    Show<CDevVK20C>();
    QTest::qWait(20);
    ASSERT_TRUE(list->IsRowGreyed(Row(u"detoadrs"))) << "no fixed route";
    PaintWatch watch(*list->viewport());
    const auto refreshed = [&] {
        watch.paints = 0;
        watch.painted = {};
        list->Refresh();
        QCoreApplication::processEvents();
    };

    // A refresh with nothing changed paints nothing, and neither does switching off a lock that is
    // already off.
    refreshed();
    EXPECT_EQ(watch.paints, 0);
    list->SetEditLock(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(watch.paints, 0) << "the lock was off already";

    // A new detoadrs value repaints its own cell but not the fixroute cell.
    Parameter(u"detoadrs").SetValue(0x12);
    refreshed();
    EXPECT_TRUE(watch.painted.intersects(list->GetCellRect(Row(u"detoadrs"))));
    EXPECT_FALSE(watch.painted.intersects(list->GetCellRect(Row(u"fixroute"))));

    // Greying is not in the rows' texts: the rows it reaches are painted anew as well.
    Parameter(u"fixroute").SetValue(1);
    refreshed();
    EXPECT_FALSE(list->IsRowGreyed(Row(u"detoadrs")));
    const QRect destination = list->GetCellRect(Row(u"detoadrs"));
    EXPECT_TRUE(watch.painted.contains(QRect(0, destination.top(), list->viewport()->width(), destination.height())));
}

// The expected colours match scaling each channel by 1−factor or 1+factor and dropping the
// fraction: 255×0.9 = 229.5 gives 229, and 127×1.1 = 139.7 gives 139. In these cases, channel sums
// of 390 and above get darker, and sums of 383 and below get lighter.
TEST(ParameterCellColours, ValueCellsAreShadedTowardsTheMiddle)
{
    struct Case {
        QColor colour;
        double factor;
        QColor shaded;
    };
    const Case cases[] = {
        {QColor(255, 255, 255), 0.05, QColor(242, 242, 242)},
        {QColor(255, 255, 255), 0.10, QColor(229, 229, 229)},
        {QColor(200, 100, 90), 0.05, QColor(190, 95, 85)},   // sum 390: darker
        {QColor(128, 128, 127), 0.10, QColor(140, 140, 139)}, // sum 383: lighter
        {QColor(40, 40, 40), 0.10, QColor(44, 44, 44)},      // a dark theme gets lighter cells
        {QColor(250, 0, 0), 0.10, QColor(255, 0, 0)},        // clamped at 255
        {QColor(0, 0, 0), 0.10, QColor(0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CParameterCellDelegate::Shade(c.colour, c.factor), c.shaded) << c.colour.name().toStdString();
}

} // namespace
