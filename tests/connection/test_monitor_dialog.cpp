// ctest-label: gui
// The monitor window with real widgets against korva-devsim (TCP, and once over a pty): the lamp
// panel from the device's model text step by step, the buttons and what gates them, command rows
// of the list written to the device after the user agreed, a failed first poll, a device that
// falls silent, goes away and comes back as another model, closing with lamps lit, Escape while
// a poll runs, and the main window's monitor command. The display step is driven by the test;
// only the poll runs on real time.

#include "../app/DevsimRequestLog.h"
#include "../modbus/ModbusTestSupport.h"
#include "../modbus/ScopedTcpWatchdogTime.h"
#include "CsvFile.h"
#include "../ui/ChooseEntry.h"
#include "../ui/DialogControls.h"
#include "../ui/ModalAnswer.h"
#include "../ui/TrafficWindowKey.h"
#include "TestProfile.h"

#include "app/widgets/CKORVADlg.h"
#include "connection/CBackgroundExecutor.h"
#include "connection/widgets/CColourSwatch.h"
#include "connection/widgets/CConnectDialog.h"
#include "connection/widgets/CLedIndicator.h"
#include "connection/widgets/CMonitorDialog.h"
#include "connection/widgets/CStatusStrip.h"
#include "foundation/CResourceDatabase.h"
#include "modbus/CModbusInterface.h"
#include "modbus/CTrafficRecorder.h"
#include "model/CDevInterface.h"
#include "ui/CEditComboBox.h"
#include "ui/CParameterListCtrl.h"
#include "widgets/DialogTexts.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>

using app_test::CoilWrites;
using app_test::DevsimRequest;
using app_test::ServedRequests;
using app_test::WritesAmong;
using modbus_test::DevsimProcess;
using Monitor = CMonitorDialog;

namespace {

constexpr int kCoilOn = 0xFF00;

QString Message(const char* key)
{
    return CResourceDatabase::Instance().GetMessageText(QString::fromLatin1(key));
}

// What a swatch shows, as one letter: R Y G B W, M for magenta, '.' for dark, P for a pattern.
char Letter(const QBrush& fill)
{
    if (fill.style() == Qt::TexturePattern)
        return 'P';
    const QColor colour = fill.color();
    for (const auto& [letter, rgb] : {std::pair{'R', QColor(255, 0, 0)}, {'Y', QColor(255, 200, 0)}, {'G', QColor(0, 255, 0)},
                                      {'B', QColor(0, 0, 255)}, {'W', QColor(255, 255, 255)}, {'M', QColor(255, 0, 255)},
                                      {'.', QColor(0, 0, 0)}})
        if (colour == rgb)
            return letter;
    return '?';
}

class MonitorWindow : public ::testing::Test {
protected:
    void TearDown() override { CBackgroundExecutor::Instance().WaitForPosted(); }

    // A device on loopback TCP; `port` 0 picks a free one, another reuses a port of an earlier
    // device. The window's client goes to it.
    std::unique_ptr<DevsimProcess> StartDevice(const QStringList& options, const QString& port = QStringLiteral("0"))
    {
        auto devsim = DevsimProcess::StartTcp(options, port);
        m_port = devsim->TcpPort();
        client.SetComSettings(devsim->TcpSettings());
        return devsim;
    }

    std::uint16_t ReadCoils()
    {
        CModbusInterface other;
        other.SetComSettings(client.GetComSettings());
        other.Open();
        std::array<std::uint8_t, 2> bits{};
        other.ReadCoils(0, 16, bits);
        other.Close();
        return static_cast<std::uint16_t>(bits[0] | bits[1] << 8);
    }
    // The device's tag, as a technician has set it (UTF-8, first byte low).
    void SetTag(const QString& tag)
    {
        const QByteArray bytes = tag.toUtf8();
        std::vector<std::uint16_t> words(16, 0);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            words[static_cast<std::size_t>(i / 2)] |= static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[i]) << (i % 2 ? 8 : 0));
        CModbusInterface other;
        other.SetComSettings(client.GetComSettings());
        other.Open();
        other.WriteMultipleRegisters(9628, 16, words);
        other.Close();
    }

    // Writes to the device behind the window's back, as its own inputs and other masters do.
    void SetCoils(std::initializer_list<int> coils)
    {
        CModbusInterface other;
        other.SetComSettings(client.GetComSettings());
        other.Open();
        for (int coil : coils)
            other.WriteSingleCoil(static_cast<std::uint16_t>(coil), true);
        other.Close();
    }
    void SetRegister(std::uint16_t address, std::uint16_t value)
    {
        CModbusInterface other;
        other.SetComSettings(client.GetComSettings());
        other.Open();
        const std::uint16_t words[] = {value};
        other.WriteMultipleRegisters(address, 1, words);
        other.Close();
    }

    // Runs the window; `body` runs inside it with the display timer stopped and then closes it
    // with Escape. The result of RunModal.
    int Run(const std::function<void()>& body)
    {
        window = std::make_unique<CMonitorDialog>();
        QTimer::singleShot(0, window.get(), [this, body] {
            window->StopDisplayTimer();
            body();
            if (window->isVisible() && !window->IsClosing())
                QTest::keyClick(window.get(), Qt::Key_Escape);
        });
        return window->RunModal(&client);
    }

    bool WaitForState(MonitorState state, int milliseconds = 8000)
    {
        return QTest::qWaitFor([&] { return window->GetPanel().GetState() == state; }, milliseconds);
    }

    // Waits until a poll that began after the call has ended, in `state`: whatever was changed
    // on the device before is then shown.
    bool WaitForPoll(MonitorState state, int milliseconds = 8000)
    {
        const int before = window->GetPollsEnded();
        return QTest::qWaitFor(
            [&] { return window->GetPollsEnded() >= before + 2 && window->GetPanel().GetState() == state; }, milliseconds);
    }

    // The letters swatch `lamp` shows over ticks 0 to 7.
    std::string SwatchOverCycle(int lamp)
    {
        while (window->GetFrame().tick != 7)
            window->OnDisplayTimer();
        std::string letters;
        for (int tick = 0; tick < 8; ++tick) {
            window->OnDisplayTimer();
            letters += Letter(Control<CColourSwatch>(*window, Monitor::kSwatchIds[static_cast<std::size_t>(lamp)])->GetFill());
        }
        return letters;
    }

    QPushButton& Button(int id) { return *Control<QPushButton>(*window, id); }
    QPushButton& LampButton(int lamp, int column) { return Button(Monitor::kFirstLampButtonId + 3 * lamp + column); }
    QString Text(int id) { return Control<QLabel>(*window, id)->text(); }
    // The window's own control `id`, not a box of the same id in the list's channel editor.
    template <typename Widget>
    Widget& Own(int id)
    {
        for (Widget* widget : window->findChildren<Widget*>())
            if (widget->property("ctrlId").toInt() == id && IsDialogControl(*widget, *window))
                return *widget;
        throw std::logic_error("no control " + std::to_string(id));
    }
    QCheckBox& CommandSwitch() { return Own<QCheckBox>(Monitor::kCommandSwitchId); }
    void SwitchCommands(bool on)
    {
        if (CommandSwitch().isChecked() != on)
            // On its box: the switch takes clicks on its box and its text only.
            QTest::mouseClick(&CommandSwitch(), Qt::LeftButton, {}, QPoint(4, CommandSwitch().height() / 2));
        window->OnDisplayTimer();
    }
    std::vector<bool> LampRowsEnabled()
    {
        std::vector<bool> rows;
        for (int lamp = 0; lamp < 5; ++lamp)
            rows.push_back(LampButton(lamp, 0).isEnabled() && LampButton(lamp, 1).isEnabled() && LampButton(lamp, 2).isEnabled());
        return rows;
    }
    bool BuzzerButtonsEnabled()
    {
        return Button(Monitor::kBuzzerOnId).isEnabled() && Button(Monitor::kBuzzerBlinkId).isEnabled()
            && Button(Monitor::kBuzzerOffId).isEnabled();
    }

    // A command row's choice list is open: picks the entry at `position`.
    void Choose(const char16_t* name, int position)
    {
        CParameterListCtrl& list = window->GetList();
        list.setFocus();
        list.SelectRow(list.RowOfParameter(list.GetDevice()->IndexOf(name)));
        QTest::keyClick(&list, Qt::Key_Return);
        ASSERT_TRUE(list.IsEditing()) << QString::fromUtf16(name).toStdString();
        ChooseEntry(list.GetEditor().GetChoiceEditor(), position);
    }
    QString ValueText(const char16_t* name)
    {
        CParameterListCtrl& list = window->GetList();
        return list.GetRowText(list.RowOfParameter(list.GetDevice()->IndexOf(name)), CParameterListCtrl::kValueColumn);
    }

    TestProfile profile;
    CModbusInterface client;
    std::unique_ptr<CMonitorDialog> window;
    QString m_port;

    // Every message box the window shows, answered with the next of `answers` (NoButton: the
    // Escape key), or once they have run out with No, or OK where the box only tells.
    struct Box {
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton defaultButton;
    };
    std::vector<Box> boxes;
    std::deque<QMessageBox::StandardButton> answers;
    ModalAnswer<QMessageBox> boxAnswer{[this](QMessageBox& box) {
        boxes.push_back({box.text(), box.icon(), box.standardButton(box.defaultButton())});
        QMessageBox::StandardButton answer = QMessageBox::No;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        if (answer == QMessageBox::NoButton)
            QTest::keyClick(&box, Qt::Key_Escape);
        else if (box.button(answer))
            box.button(answer)->click();
        else
            box.button(QMessageBox::Ok)->click();
    }};
};

} // namespace

// The cases of the model texts: lamp count, colours and texts, and the swatches tick by tick
// for steady and blinking coils at both speeds of register 25502.
TEST_F(MonitorWindow, LampsFollowTheModelTextAndTheCoilsTickByTick)
{
    struct Case {
        const char* modelText;
        std::initializer_list<int> coils;
        std::uint16_t status;
        std::array<const char*, 5> texts;
        std::array<const char*, 5> swatches; // ticks 0 to 7
        std::vector<bool> rowsEnabled;
    };
    const Case cases[] = {
        {"VK20C-3RYG", {0, 9}, 0x0000,
         {"Lamp 1: Red", "Lamp 2: Amber", "Lamp 3: Green", "Lamp 4: Unknown colour", "Lamp 5: Unknown colour"},
         {"RRRRRRRR", "....YYYY", "........", "........", "........"},
         {true, true, true, true, true}},
        // No fifth colour letter: the fourth lamp has one colour, and coil 4 adds none.
        {"VK20C-4RYGB", {3, 4}, 0x0000,
         {"Lamp 1: Red", "Lamp 2: Amber", "Lamp 3: Green", "Lamp 4: Blue", "Lamp 5: Unknown colour"},
         {"........", "........", "........", "BBBBBBBB", "........"},
         {true, true, true, true, true}},
        {"VK20C-4RYGNB", {4, 8}, 0x0001,
         {"Lamp 1: Red", "Lamp 2: Amber", "Lamp 3: Green", "Lamp 4: None\nLamp 5: Blue", ""},
         {".R.R.R.R", "........", "........", "BBBBBBBB", "........"},
         {true, true, true, false, true}},
        {"VK20C-4RYGRB", {3, 4, 10}, 0x0000,
         {"Lamp 1: Red", "Lamp 2: Amber", "Lamp 3: Green", "Lamp 4: Red\nLamp 5: Blue", ""},
         {"........", "........", "....GGGG", "PPPPPPPP", "........"},
         {true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelText);
        auto devsim = StartDevice({"--code", "6014", "--model-text", c.modelText});
        SetCoils(c.coils);
        SetRegister(25502, c.status);
        Run([&] {
            ASSERT_TRUE(WaitForState(MonitorOk));
            EXPECT_EQ(CommandSwitch().text(), QStringLiteral("Enable commands"));
            // The list's channel editor numbers its boxes from 1076: the window's texts leave
            // its second box alone.
            for (QCheckBox* box : window->findChildren<QCheckBox*>()) {
                if (box->property("ctrlId").toInt() == Monitor::kCommandSwitchId && box != &CommandSwitch()) {
                    EXPECT_EQ(box->text(), QStringLiteral("2"));
                }
            }
            SwitchCommands(true);
            for (int lamp = 0; lamp < 5; ++lamp) {
                EXPECT_EQ(Text(Monitor::kLampTextIds[static_cast<std::size_t>(lamp)]), QString::fromUtf8(c.texts[static_cast<std::size_t>(lamp)])) << lamp;
                EXPECT_EQ(SwatchOverCycle(lamp), c.swatches[static_cast<std::size_t>(lamp)]) << lamp;
            }
            EXPECT_EQ(LampRowsEnabled(), c.rowsEnabled);
        });
    }
    // The pattern of the two-colour lamp: its quarters red, blue, blue, red.
    const QImage pattern = Control<CColourSwatch>(*window, Monitor::kSwatchIds[3])->GetFill().texture().toImage();
    ASSERT_EQ(pattern.size(), QSize(8, 8));
    EXPECT_EQ(QColor(pattern.pixel(0, 0)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(pattern.pixel(4, 0)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(pattern.pixel(0, 4)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(pattern.pixel(7, 7)), QColor(255, 0, 0));
}

// Each button writes its coil pair; two quick clicks give four writes in click order. The
// command switch and bit 7 of register 25502 gate every button, and a lamp of colour N keeps
// its row disabled.
TEST_F(MonitorWindow, ButtonsWriteTheirCoilPairsWhileCommandsAreAllowed)
{
    auto devsim = StartDevice({"--code", "6014", "--model-text", "VK20C-4RYGNB", "--verbose"});
    Run([&] {
        ASSERT_TRUE(WaitForState(MonitorOk));
        window->OnDisplayTimer();
        EXPECT_EQ(LampRowsEnabled(), (std::vector<bool>{false, false, false, false, false}));
        EXPECT_FALSE(BuzzerButtonsEnabled());

        SwitchCommands(true);
        EXPECT_EQ(LampRowsEnabled(), (std::vector<bool>{true, true, true, false, true}));
        EXPECT_TRUE(BuzzerButtonsEnabled());
        QTest::mouseClick(&LampButton(0, 0), Qt::LeftButton);
        QTest::mouseClick(&LampButton(0, 1), Qt::LeftButton);
        QTest::mouseClick(&LampButton(4, 2), Qt::LeftButton);
        QTest::mouseClick(&LampButton(2, 0), Qt::LeftButton);
        QTest::mouseClick(&Button(Monitor::kBuzzerOnId), Qt::LeftButton);
        QTest::mouseClick(&Button(Monitor::kBuzzerBlinkId), Qt::LeftButton);
        QTest::mouseClick(&Button(Monitor::kBuzzerOffId), Qt::LeftButton);
        CBackgroundExecutor::Instance().WaitForPosted();
        EXPECT_EQ(CoilWrites(*devsim), (std::vector<std::pair<int, int>>{
                                           {8, 0}, {0, kCoilOn},  // lamp 1 on
                                           {8, kCoilOn}, {0, 0},  // lamp 1 blink
                                           {12, 0}, {4, 0},       // lamp 5 off
                                           {10, 0}, {2, kCoilOn}, // lamp 3 on
                                           {13, 0}, {5, kCoilOn}, // buzzer sound 1
                                           {13, kCoilOn}, {5, 0}, // buzzer sound 2
                                           {13, 0}, {5, 0},       // buzzer off
                                       }));

        // The device locks its commands: nothing may be sent, the switch notwithstanding.
        SetRegister(25502, 0x0080);
        ASSERT_TRUE(WaitForPoll(MonitorOk));
        window->OnDisplayTimer();
        EXPECT_EQ(LampRowsEnabled(), (std::vector<bool>{false, false, false, false, false}));
        EXPECT_FALSE(BuzzerButtonsEnabled());

        SetRegister(25502, 0);
        ASSERT_TRUE(WaitForPoll(MonitorOk));
        SwitchCommands(false);
        EXPECT_EQ(LampRowsEnabled(), (std::vector<bool>{false, false, false, false, false}));
        EXPECT_FALSE(BuzzerButtonsEnabled());
    });
}

// From the list, Tab reaches the lamp rows, the buzzer row and the switch in that order; Space
// presses a button. Controls without text carry names.
TEST_F(MonitorWindow, WorksFromTheKeyboard)
{
    auto devsim = StartDevice({"--code", "6014", "--model-text", "VK20C-3RYG", "--verbose"});
    Run([&] {
        ASSERT_TRUE(WaitForState(MonitorOk));
        SwitchCommands(true);
        window->GetList().setFocus();
        QWidget* focus = window->focusWidget();
        ASSERT_EQ(focus, &window->GetList());
        std::vector<QWidget*> chain;
        for (int i = 0; i < 19; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            chain.push_back(QApplication::focusWidget());
        }
        EXPECT_EQ(chain[0], &LampButton(0, 0));
        EXPECT_EQ(chain[14], &LampButton(4, 2));
        EXPECT_EQ(chain[15], &Button(Monitor::kBuzzerOnId));
        EXPECT_EQ(chain[18], &CommandSwitch());
        LampButton(0, 0).setFocus();
        QTest::keyClick(&LampButton(0, 0), Qt::Key_Space);
        CBackgroundExecutor::Instance().WaitForPosted();
        EXPECT_EQ(CoilWrites(*devsim), (std::vector<std::pair<int, int>>{{8, 0}, {0, kCoilOn}}));

        EXPECT_EQ(Control<QWidget>(*window, 1057)->accessibleName(), QStringLiteral("COM1 Lamp 1"));
        EXPECT_EQ(Control<QWidget>(*window, 1071)->accessibleName(), QStringLiteral("COM1 Buzzer 2"));
        EXPECT_EQ(Control<QWidget>(*window, 1069)->accessibleName(), QStringLiteral("COM2 Lamp 5"));
        EXPECT_EQ(LampButton(1, 1).accessibleName(), QStringLiteral("Lamp 2 Blink"));
        EXPECT_EQ(Own<QWidget>(Monitor::kActivityLampId).accessibleName(), QStringLiteral("Activity"));
    });
}

// Ctrl+L in the running monitor opens a traffic window of its own, which follows the polls.
TEST_F(MonitorWindow, CtrlLOpensTheTrafficWindowThatFollowsThePolls)
{
    CTrafficRecorder::SetOn(true);
    auto devsim = StartDevice({"--code", "6014", "--model-text", "VK20C-3RYG"});
    Run([&] {
        ASSERT_TRUE(WaitForState(MonitorOk));
        CTrafficWindow* traffic = OpenTrafficWindowWithKey(*window, window->GetStatusStrip());
        ASSERT_NE(traffic, nullptr);
        // A poll after the clear comes into the window by itself.
        const auto decodedRow = [&](int row) { return traffic->GetModel().index(row, CTrafficTableModel::kDecoded).data().toString(); };
        EXPECT_TRUE(QTest::qWaitFor([&] { return traffic->GetModel().rowCount() >= 2; }, 5000));
        EXPECT_TRUE(decodedRow(0).contains(QStringLiteral("Read"))) << decodedRow(0).toStdString();
        EXPECT_EQ(traffic->GetModel().index(0, CTrafficTableModel::kPeer).data().toString(), "127.0.0.1:" + m_port);
        traffic->close();
    });
    CTrafficRecorder::SetOn(false);
}

// With the switch on, command rows of the list can be edited; each accepted edit is written to
// the parameter's registers. Enter on the list opens the editor and never closes the window.
TEST_F(MonitorWindow, AnEditedCommandRowIsWrittenToItsRegisters)
{
    auto devsim = StartDevice({"--code", "6014", "--model-text", "VK20C-4RYGB", "--verbose"});
    Run([&] {
        ASSERT_TRUE(WaitForState(MonitorOk));
        CParameterListCtrl& list = window->GetList();
        const auto rowOf = [&](const char16_t* name) {
            return list.RowOfParameter(list.GetDevice()->IndexOf(name));
        };
        // Switched off, the command rows are not editable.
        list.setFocus();
        list.SelectRow(rowOf(u"resetcmd"));
        QTest::keyClick(&list, Qt::Key_Return);
        EXPECT_FALSE(list.IsEditing());

        SwitchCommands(true);
        answers = {QMessageBox::Yes, QMessageBox::Yes};
        Choose(u"clr10duty", 1);
        Choose(u"resetcmd", 2);
        CBackgroundExecutor::Instance().WaitForPosted();
        EXPECT_EQ(boxes.size(), 2u);
        EXPECT_TRUE(window->isVisible());
        const std::vector<DevsimRequest> writes = WritesAmong(ServedRequests(*devsim));
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_EQ(writes[0].function, 16);
        EXPECT_EQ(writes[0].address, 1400);
        EXPECT_EQ(writes[0].words, (std::vector<std::uint16_t>{1}));
        EXPECT_EQ(writes[1].address, 9000);
        EXPECT_EQ(writes[1].words, (std::vector<std::uint16_t>{2, 0}));
    });
}

// A device operation picked in the list goes out only after the user has agreed to it. The
// question names the device (model text, tag, address) and says what the operation does; No and
// Escape send nothing and put back in the row what the device holds. "No action" is no
// operation and goes out unasked.
TEST_F(MonitorWindow, EachDeviceOperationAsksFirstAndNoSendsNothing)
{
    auto devsim = StartDevice({"--code", "6014", "--model-text", "VK20C-4RYGB", "--verbose"});
    SetTag("pump-7");
    // The writes of the window, not the tag's.
    const auto windowWrites = [&, before = WritesAmong(ServedRequests(*devsim)).size()] {
        std::vector<DevsimRequest> writes = WritesAmong(ServedRequests(*devsim));
        writes.erase(writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(before));
        return writes;
    };
    Run([&] {
        ASSERT_TRUE(WaitForState(MonitorOk));
        SwitchCommands(true);
        const QString noAction = ValueText(u"resetcmd");
        ASSERT_EQ(noAction, QStringLiteral("No action"));

        answers = {QMessageBox::No};
        Choose(u"resetcmd", 2);
        ASSERT_EQ(boxes.size(), 1u);
        for (const QString& part : {QStringLiteral("VK20C-4RYGB"), QStringLiteral("pump-7"), "127.0.0.1:" + m_port,
                                    QStringLiteral("\"Device reset: Restore factory settings\""), Message("mon.op.resetcmd.2")})
            EXPECT_TRUE(boxes[0].text.contains(part)) << part.toStdString() << "\n" << boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
        EXPECT_EQ(boxes[0].defaultButton, QMessageBox::No);
        EXPECT_EQ(ValueText(u"resetcmd"), noAction);

        answers = {QMessageBox::NoButton};
        Choose(u"clr10duty", 1);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_TRUE(boxes[1].text.contains(Message("mon.op.clr10duty.1"))) << boxes[1].text.toStdString();
        CBackgroundExecutor::Instance().WaitForPosted();
        EXPECT_TRUE(windowWrites().empty());

        answers = {QMessageBox::Yes};
        Choose(u"resetcmd", 1);
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_TRUE(boxes[2].text.contains(Message("mon.op.resetcmd.1"))) << boxes[2].text.toStdString();
        // Once written, the status strip says so.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->GetStatusStrip().GetMessage().contains(QStringLiteral("Device reset: Restart")); }));
        std::vector<DevsimRequest> writes = windowWrites();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].address, 9000);
        EXPECT_EQ(writes[0].words, (std::vector<std::uint16_t>{1, 0}));

        Choose(u"resetcmd", 0);
        CBackgroundExecutor::Instance().WaitForPosted();
        EXPECT_EQ(boxes.size(), 3u);
        writes = windowWrites();
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_EQ(writes[1].words, (std::vector<std::uint16_t>{0, 0}));
    });
}

// The device falls silent. Within about a second of a poll's wait the values are greyed and the
// status line counts the seconds without an answer while the attempts still run; once they have
// failed, the error shows as before. The record has a row for each attempt that got no answer.
// The device comes back: connected, nothing greyed.
TEST_F(MonitorWindow, ASilentDeviceIsShownStaleUntilItsAttemptsFail)
{
    using namespace std::chrono_literals;
    const modbus_test::ScopedTcpWatchdogTime watchdog(1500ms);
    auto devsim = StartDevice({"--code", "6014", "--model-text", "VK20C-3RYG"});
    SetCoils({0});
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("record.csv"));
    Run([&] {
        ASSERT_TRUE(WaitForState(MonitorOk));
        window->StartRecording(path);
        ASSERT_TRUE(WaitForPoll(MonitorOk));
        CParameterListCtrl& list = window->GetList();
        CColourSwatch& lamp = *Control<CColourSwatch>(*window, Monitor::kSwatchIds[0]);
        window->OnDisplayTimer();
        EXPECT_FALSE(window->GetFrame().stale);
        EXPECT_EQ(Text(Monitor::kStatusId), Message("mon.ok"));
        EXPECT_FALSE(list.IsRowGreyed(0));

        devsim->Signal(SIGSTOP);
        const auto silentFrom = std::chrono::steady_clock::now();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            window->OnDisplayTimer();
            return window->GetFrame().stale;
        }, 10000));
        // Long before the attempts have failed: the next poll's pause and a second, at most.
        EXPECT_LT(std::chrono::steady_clock::now() - silentFrom, 2500ms);
        EXPECT_EQ(window->GetPanel().GetState(), MonitorOk);
        EXPECT_EQ(Text(Monitor::kStatusId), QStringLiteral("No answer for 1 s"));
        EXPECT_TRUE(list.IsRowGreyed(0));
        EXPECT_TRUE(lamp.IsStale());
        EXPECT_EQ(Letter(lamp.GetFill()), 'R');
        EXPECT_TRUE(QTest::qWaitFor([&] {
            window->OnDisplayTimer();
            return Text(Monitor::kStatusId) == QStringLiteral("No answer for 2 s");
        }, 5000));
        EXPECT_EQ(window->GetPanel().GetState(), MonitorOk);

        ASSERT_TRUE(WaitForState(MonitorFailed, 15000));
        window->OnDisplayTimer();
        EXPECT_FALSE(window->GetFrame().stale);
        EXPECT_EQ(Text(Monitor::kStatusId), Message("mon.err"));
        EXPECT_TRUE(list.IsRowGreyed(0));

        devsim->Signal(SIGCONT);
        ASSERT_TRUE(WaitForPoll(MonitorOk, 15000));
        window->OnDisplayTimer();
        EXPECT_FALSE(window->GetFrame().stale);
        EXPECT_EQ(Text(Monitor::kStatusId), Message("mon.ok"));
        EXPECT_FALSE(list.IsRowGreyed(0));
        EXPECT_FALSE(lamp.IsStale());
        window->StopRecording();
    });
    const auto rows = csv_test::ReadCsv(path);
    ASSERT_TRUE(rows);
    QStringList states;
    for (std::size_t k = 1; k < rows->size(); ++k)
        states << (*rows)[k].value(1);
    // A good poll, then the silent one: one row per attempt, then its error.
    const qsizetype silence = states.indexOf(QStringLiteral("no answer"));
    ASSERT_GT(silence, 0) << states.join(u',').toStdString();
    EXPECT_EQ(states[silence - 1], QStringLiteral("ok"));
    EXPECT_EQ(states.mid(silence, 4), (QStringList{"no answer", "no answer", "no answer", "error"})) << states.join(u',').toStdString();
    EXPECT_EQ(states.back(), QStringLiteral("ok"));
}

// Closing with lamps lit or the buzzer sounding, as the device reports them or as this window
// has just switched them, says which and offers to switch them off: Cancel keeps the window, No
// closes and leaves them, Yes switches them off and closes once that is written. A switch-off
// that fails is reported. Nothing on: no question.
TEST_F(MonitorWindow, ClosingWithOutputsOnOffersToSwitchThemOff)
{
    using namespace std::chrono_literals;
    const modbus_test::ScopedTcpWatchdogTime watchdog(1000ms);
    struct Case {
        const char* name;
        std::initializer_list<int> coils;
        bool switchLampThree;
        bool deviceSilentOnClosing;
        std::deque<QMessageBox::StandardButton> answers;
        const char* listed; // the outputs the question names
        std::size_t boxes;
        std::uint16_t coilsAfter;
    };
    const Case cases[] = {
        {"nothing on", {}, false, false, {}, "", 0, 0},
        {"Cancel, then No", {0, 13}, true, false, {QMessageBox::Cancel, QMessageBox::No},
         "Lamp 1: Red (On)\nLamp 3: Green (On)\nBuzzer (Sound 2)", 2, 1 << 0 | 1 << 2 | 1 << 13},
        {"Yes", {0, 13}, true, false, {QMessageBox::Yes}, "Lamp 1: Red (On)\nLamp 3: Green (On)\nBuzzer (Sound 2)", 1, 0},
        {"Yes to a device gone silent", {0}, false, true, {QMessageBox::Yes}, "Lamp 1: Red (On)", 2, 1 << 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        auto devsim = StartDevice({"--code", "6014", "--model-text", "VK20C-3RYG", "--verbose"});
        SetCoils(c.coils);
        bool keptOpen = false;
        Run([&] {
            ASSERT_TRUE(WaitForState(MonitorOk));
            if (c.switchLampThree) {
                SwitchCommands(true);
                QTest::mouseClick(&LampButton(2, 0), Qt::LeftButton);
                CBackgroundExecutor::Instance().WaitForPosted();
            }
            if (c.deviceSilentOnClosing)
                devsim->Signal(SIGSTOP);
            answers = c.answers;
            QTest::keyClick(window.get(), Qt::Key_Escape);
            if (c.answers.size() > 1 && c.answers.front() == QMessageBox::Cancel) {
                keptOpen = window->isVisible() && !window->IsClosing();
                QTest::keyClick(window.get(), Qt::Key_Escape);
            }
        });
        EXPECT_FALSE(window->isVisible());
        ASSERT_EQ(boxes.size(), c.boxes);
        if (c.boxes > 0) {
            const QString& question = boxes[0].text;
            // The simulator's tag.
            EXPECT_TRUE(question.startsWith(QStringLiteral("Outputs of VK20C-3RYG (tag \"test-tag\") at 127.0.0.1:") + m_port + u' '))
                << question.toStdString();
            EXPECT_TRUE(question.contains(" still on:\n" + QString::fromUtf8(c.listed) + "\n\n")) << question.toStdString();
            EXPECT_EQ(boxes[0].defaultButton, QMessageBox::Yes);
        }
        if (c.answers.size() > 1) {
            EXPECT_TRUE(keptOpen);
        }
        if (c.deviceSilentOnClosing) {
            EXPECT_TRUE(boxes.back().text.contains(QStringLiteral("could not be switched off"))) << boxes.back().text.toStdString();
            EXPECT_EQ(boxes.back().icon, QMessageBox::Warning);
            devsim->Signal(SIGCONT);
        }
        EXPECT_EQ(ReadCoils(), c.coilsAfter);
    }
}

// Nobody answers: "mon.err" in red, blinking every four steps with the activity lamp, the list
// locked, every lamp row disabled and the buzzer buttons following the switch. Polling goes on.
TEST_F(MonitorWindow, AFailedFirstPollShowsTheErrorAndKeepsPolling)
{
    StartDevice({})->Stop();
    Run([&] {
        ASSERT_TRUE(WaitForState(MonitorFailed));
        QLabel& status = *Control<QLabel>(*window, Monitor::kStatusId);
        CLedIndicator& activity = *Control<CLedIndicator>(*window, Monitor::kActivityLampId);
        std::string statusLook;
        std::string lamp;
        for (int step = 0; step < 16; ++step) {
            window->OnDisplayTimer();
            EXPECT_EQ(status.text(), Message("mon.err"));
            const bool highlighted = status.autoFillBackground();
            EXPECT_EQ(status.palette().color(QPalette::WindowText), highlighted ? QColor(255, 255, 255) : QColor(255, 0, 0));
            statusLook += highlighted ? '#' : '.';
            lamp += activity.GetColor() == QColor(255, 0, 0) ? '#' : activity.GetColor() == QColor(255, 255, 255) ? '.' : '?';
        }
        EXPECT_EQ(statusLook, lamp);
        EXPECT_TRUE(statusLook.find("####....") != std::string::npos || statusLook.find("....####") != std::string::npos) << statusLook;
        EXPECT_TRUE(window->GetList().GetSheet().IsEditLocked());
        EXPECT_EQ(LampRowsEnabled(), (std::vector<bool>{false, false, false, false, false}));
        EXPECT_FALSE(BuzzerButtonsEnabled());
        SwitchCommands(true);
        EXPECT_EQ(LampRowsEnabled(), (std::vector<bool>{false, false, false, false, false}));
        EXPECT_TRUE(BuzzerButtonsEnabled());
        EXPECT_TRUE(WaitForPoll(MonitorFailed));
    });
}

// The device goes away (its lamps go dark, the list keeps its rows but is locked), comes back,
// and is then swapped for another model: the list is rebuilt for it and its input panel goes.
TEST_F(MonitorWindow, ADeviceThatGoesAwayComesBackAndIsSwappedForAnotherModel)
{
    auto devsim = StartDevice({"--code", "6014", "--model-text", "VK20C-3RYG"});
    SetCoils({0});
    Run([&] {
        ASSERT_TRUE(WaitForState(MonitorOk));
        CParameterListCtrl& list = window->GetList();
        const int rows = list.GetRowCount();
        const QStringList groups = list.GetGroupTitles();
        window->OnDisplayTimer();
        EXPECT_EQ(Letter(Control<CColourSwatch>(*window, Monitor::kSwatchIds[0])->GetFill()), 'R');
        EXPECT_TRUE(Control<QWidget>(*window, Monitor::kInputGroupId)->isEnabled());

        devsim.reset();
        ASSERT_TRUE(WaitForState(MonitorFailed));
        window->OnDisplayTimer();
        EXPECT_EQ(Letter(Control<CColourSwatch>(*window, Monitor::kSwatchIds[0])->GetFill()), '.');
        EXPECT_EQ(list.GetRowCount(), rows);
        EXPECT_TRUE(list.GetSheet().IsEditLocked());
        EXPECT_EQ(Text(Monitor::kLampTextIds[0]), QStringLiteral("Lamp 1: Red"));

        devsim = StartDevice({"--code", "6014", "--model-text", "VK20C-3RYG"}, m_port);
        SetCoils({0});
        ASSERT_TRUE(WaitForState(MonitorOk));
        window->OnDisplayTimer();
        EXPECT_EQ(Letter(Control<CColourSwatch>(*window, Monitor::kSwatchIds[0])->GetFill()), 'R');
        EXPECT_FALSE(list.GetSheet().IsEditLocked());

        devsim.reset();
        ASSERT_TRUE(WaitForState(MonitorFailed));
        devsim = StartDevice({"--code", "6001", "--model-text", "VK20E-2GW"}, m_port);
        ASSERT_TRUE(WaitForState(MonitorOk));
        window->OnDisplayTimer();
        EXPECT_EQ(list.GetDevice()->GetModelCode(), 6001);
        EXPECT_NE(list.GetGroupTitles(), groups);
        EXPECT_NE(list.GetRowCount(), rows);
        EXPECT_EQ(Text(Monitor::kLampTextIds[1]), QStringLiteral("Lamp 2: White"));
        EXPECT_FALSE(Control<QWidget>(*window, Monitor::kInputGroupId)->isEnabled());
        // A wired device has no signal strength to show.
        EXPECT_TRUE(list.GetRowText(list.RowOfParameter(list.GetDevice()->IndexOf(u"rssi")), CParameterListCtrl::kValueColumn).isEmpty());
    });
}

// Escape while a slow poll runs: the wait cursor, the window stays until that poll has ended
// and the poll timer has run out, and the buzzer command clicked just before is still written
// before RunModal returns.
TEST_F(MonitorWindow, EscapeDuringAPollEndsTheWindowAfterThatPollAndItsTasks)
{
    auto devsim = StartDevice({"--code", "6014", "--verbose", "--fault", "delay:100"});
    bool visibleAfterEscape = false;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    const int result = Run([&] {
        ASSERT_TRUE(WaitForState(MonitorOk));
        // The next poll is on its way: wait until it has started and is some answers in. The
        // device has been asked twice more when the first of the two has been answered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->IsPollRunning(); }));
        const std::size_t asked = ServedRequests(*devsim).size();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ServedRequests(*devsim).size() >= asked + 2; }));
        ASSERT_TRUE(window->IsPollRunning());
        SwitchCommands(true);
        QTest::mouseClick(&Button(Monitor::kBuzzerOnId), Qt::LeftButton);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        visibleAfterEscape = window->isVisible();
        cursor = window->cursor().shape();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(visibleAfterEscape);
    EXPECT_EQ(cursor, Qt::WaitCursor);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->IsPollRunning());
    // The poll that was stopped leaves the state of the last one that ended.
    EXPECT_EQ(window->GetPanel().GetState(), MonitorOk);
    // RunModal returned only after the command had been written.
    EXPECT_EQ(CoilWrites(*devsim), (std::vector<std::pair<int, int>>{{13, 0}, {5, kCoilOn}}));
}

// The same window over a serial line: Modbus RTU to the simulator's pseudo-terminal.
TEST_F(MonitorWindow, OverASerialLineTheWindowShowsTheDevice)
{
    DevsimProcess devsim({"--pty", "--code", "6014", "--model-text", "VK20C-3RYG"});
    const QString pty = devsim.Endpoint(QStringLiteral("pty"));
    ASSERT_FALSE(pty.isEmpty()) << devsim.Output().toStdString();
    ComSettings settings;
    settings.Mode = ComSettings::ModeSerial;
    settings.COMPortName = pty;
    client.SetComSettings(settings);
    SetCoils({2});
    Run([&] {
        ASSERT_TRUE(WaitForState(MonitorOk));
        EXPECT_EQ(SwatchOverCycle(2), "GGGGGGGG");
        EXPECT_EQ(Text(Monitor::kStatusId), Message("mon.ok"));
        EXPECT_EQ(window->GetList().GetDevice()->GetParameter(u"model").GetText(), QStringLiteral("VK20C-3RYG"));
    });
}

// Command 1005: the connect step, then the monitor while the main window is hidden; the main
// window comes back when the monitor ends and goes on running.
TEST_F(MonitorWindow, TheMonitorCommandHidesTheMainWindowUntilTheMonitorEnds)
{
    auto devsim = StartDevice({"--code", "6014"});
    CKORVADlg main;
    main.show();
    bool connected = false;
    ModalAnswer<CConnectDialog> connect([&](CConnectDialog& dialog) {
        if (connected)
            return;
        connected = true;
        Control<QRadioButton>(dialog, CConnectDialog::kTcpId)->click();
        Control<QLineEdit>(dialog, CConnectDialog::kAddressEditId)->setText(QStringLiteral("127.0.0.1"));
        Control<QComboBox>(dialog, CConnectDialog::kServicePortComboId)->setCurrentText(m_port);
        Control<QPushButton>(dialog, CConnectDialog::kConnectId)->click();
    });
    bool mainHidden = false;
    bool seenOk = false;
    ModalAnswer<CMonitorDialog> monitor([&](CMonitorDialog& shown) {
        if (shown.IsClosing())
            return;
        mainHidden = !main.isVisible();
        if (shown.GetPanel().GetState() == MonitorOk) {
            seenOk = true;
            QTest::keyClick(&shown, Qt::Key_Escape);
        }
    });
    QTest::mouseClick(&main.GetCommandButton(CKORVADlg::kMonitor), Qt::LeftButton);
    EXPECT_TRUE(connected);
    EXPECT_TRUE(mainHidden);
    EXPECT_TRUE(seenOk);
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.GetClient().GetComSettings().ServicePort, m_port);
    // The main window's own modal loop did not end with the hiding.
    bool stillRunning = false;
    QTimer::singleShot(0, &main, [&] {
        stillRunning = main.isVisible();
        main.done(7);
    });
    EXPECT_EQ(main.exec(), 7);
    EXPECT_TRUE(stillRunning);
}
