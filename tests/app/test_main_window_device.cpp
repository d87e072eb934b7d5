// ctest-label: gui
// The main window's device commands with the real connect dialog, progress window and message
// boxes against korva-devsim: reading over TCP, a pseudo-terminal and Direct on loopback,
// writing with the device's view of the request sequence, the identity test, failures shown
// with "comerr", attempts told while a silent device is tried again, Cancel during a read and a
// write (which asks first), and what the user is told of a write that stopped halfway.

#include "../connection/CsvFile.h"
#include "../modbus/ModbusTestSupport.h"
#include "../modbus/ScopedTcpWatchdogTime.h"
#include "../ui/DialogControls.h"
#include "../ui/ModalAnswer.h"
#include "../ui/TrafficWindowKey.h"
#include "DevsimRequestLog.h"
#include "TestProfile.h"

#include "app/TransferOutcome.h"
#include "app/widgets/CKORVADlg.h"
#include "connection/DirectLoopback.h"
#include "connection/widgets/CConnectDialog.h"
#include "connection/widgets/CProgressDialog.h"
#include "foundation/CPrivateException.h"
#include "foundation/CResourceDatabase.h"
#include "modbus/CDirectNetwork.h"
#include "modbus/CModbusInterface.h"
#include "modbus/CTrafficRecorder.h"
#include "model/CDevInterface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QTest>

#include <functional>
#include <memory>

using app_test::DevsimRequest;
using app_test::ServedRequests;
using app_test::WritesAmong;
using modbus_test::DevsimProcess;
using Dialog = CConnectDialog;

namespace {

// The model chooser's positions.
constexpr int kVK20B = 2;
constexpr int kVK20B_2 = 3;
constexpr int kVK20C = 4;

QString Message(const char* key)
{
    return CResourceDatabase::Instance().GetMessageText(QString::fromLatin1(key));
}

// Answers the connect dialog: `choose` picks the connection, then Connect is pressed.
class ConnectAnswer {
public:
    explicit ConnectAnswer(std::function<void(CConnectDialog&)> choose)
        : m_answer([this, choose](CConnectDialog& dialog) {
              if (m_answered)
                  return;
              m_answered = true;
              choose(dialog);
              Control<QPushButton>(dialog, Dialog::kConnectId)->click();
          })
    {
    }
    int Count() const { return m_answer.Count(); }

private:
    bool m_answered = false;
    ModalAnswer<CConnectDialog> m_answer;
};

void ChooseTcp(CConnectDialog& dialog, const QString& port)
{
    Control<QRadioButton>(dialog, Dialog::kTcpId)->click();
    Control<QLineEdit>(dialog, Dialog::kAddressEditId)->setText(QStringLiteral("127.0.0.1"));
    Control<QComboBox>(dialog, Dialog::kServicePortComboId)->setCurrentText(port);
}

class MainWindowDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<CKORVADlg>();
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        CDirectNetwork::SetProcessDefault(std::nullopt);
    }

    std::unique_ptr<DevsimProcess> StartTcpDevice(const QStringList& options)
    {
        auto devsim = DevsimProcess::StartTcp(QStringList{"--verbose"} + options);
        m_port = devsim->TcpPort();
        return devsim;
    }

    // Runs a device command over TCP to the device started last; returns the message boxes'
    // texts.
    QStringList RunOverTcp(int command)
    {
        ConnectAnswer connect([this](CConnectDialog& dialog) { ChooseTcp(dialog, m_port); });
        MessageBoxAnswer messages;
        QTest::mouseClick(&window->GetCommandButton(command), Qt::LeftButton);
        EXPECT_EQ(connect.Count(), 1);
        return messages.Texts();
    }

    void ChooseModel(int position)
    {
        window->GetModelCombo().setCurrentIndex(position);
        emit window->GetModelCombo().activated(position);
    }

    // Presses Cancel in the progress window, once, when the device holds the request it
    // answers late.
    static std::unique_ptr<ModalAnswer<CProgressDialog>> CancelWhenServed(DevsimProcess& devsim, std::size_t served)
    {
        return std::make_unique<ModalAnswer<CProgressDialog>>([&devsim, served, pressed = false](CProgressDialog& progress) mutable {
            if (!pressed && ServedRequests(devsim).size() >= served) {
                pressed = true;
                Control<QPushButton>(progress, CProgressDialog::kCancelId)->click();
            }
        });
    }

    TestProfile profile;
    std::unique_ptr<CKORVADlg> window;
    QString m_port;
};

} // namespace

TEST_F(MainWindowDevice, ReadOverTcpShowsTheDevicesValuesAndItsModel)
{
    auto devsim = StartTcpDevice({"--code", "6014"});
    CModbusInterface client;
    client.SetComSettings(modbus_test::LoopbackTcpSettings(m_port));
    client.Open();
    const std::uint16_t tag[] = {0x7570, 0x706d, 0}; // "pump"
    client.WriteMultipleRegisters(9628, 3, tag);
    client.Close();

    EXPECT_TRUE(RunOverTcp(CKORVADlg::kReadDevice).isEmpty());
    EXPECT_EQ(window->GetModelCombo().currentIndex(), kVK20C);
    EXPECT_EQ(window->GetCurrentSet()->GetParameter(u"tag").GetText(), QStringLiteral("pump"));
    // The choice is stored for the next connect step and given to the window's client.
    EXPECT_EQ(ComSettings().ServicePort, m_port);
    EXPECT_EQ(window->GetClient().GetComSettings().Mode, ComSettings::ModeTcp);
}

// The set read is named by its device in the title. Choosing another model asks first, naming
// the device; once the defaults replace it, the status line no longer tells of the read.
TEST_F(MainWindowDevice, AReadSetIsNamedByItsDeviceAndNotDroppedUnasked)
{
    auto devsim = StartTcpDevice({"--code", "6014"});
    EXPECT_TRUE(RunOverTcp(CKORVADlg::kReadDevice).isEmpty());
    const QString device = QStringLiteral("127.0.0.1:") + m_port;
    EXPECT_TRUE(window->windowTitle().startsWith(device + QStringLiteral("[*] - KORVA Version "))) << window->windowTitle().toStdString();
    EXPECT_FALSE(window->isWindowModified());
    ASSERT_TRUE(window->GetStatusStrip().GetMessage().startsWith(QStringLiteral("Read ")));

    MessageBoxAnswer confirm;
    ChooseModel(kVK20B);
    ASSERT_EQ(confirm.Texts().size(), 1);
    EXPECT_EQ(confirm.Texts()[0], CPrivateException::ComposeMessage("ask.model", {window->GetModelCombo().itemText(kVK20C),
                                                                                   window->GetModelCombo().itemText(kVK20B), device}));
    EXPECT_EQ(window->GetCurrentSet()->GetModelCode(), 6003);
    EXPECT_TRUE(window->GetStatusStrip().GetMessage().isEmpty());
    EXPECT_FALSE(window->windowTitle().contains(device));
}

TEST_F(MainWindowDevice, ReadSelectsTheModelOfCodeAndFirmware)
{
    for (const auto& [firmware, position] : {std::pair{"1.0", kVK20B}, std::pair{"1.1", kVK20B_2}}) {
        SCOPED_TRACE(firmware);
        auto devsim = StartTcpDevice({"--code", "4013", "--firmware", firmware});
        EXPECT_TRUE(RunOverTcp(CKORVADlg::kReadDevice).isEmpty());
        EXPECT_EQ(window->GetModelCombo().currentIndex(), position);
    }
}

TEST_F(MainWindowDevice, ReadOverAPseudoTerminalTypedIntoThePortCombo)
{
    DevsimProcess devsim({"--pty", "--code", "6003"});
    const QString pty = devsim.Endpoint(QStringLiteral("pty"));
    ASSERT_FALSE(pty.isEmpty()) << devsim.Output().toStdString();
    ConnectAnswer connect([&](CConnectDialog& dialog) {
        Control<QRadioButton>(dialog, Dialog::kCableId)->click();
        Control<QComboBox>(dialog, Dialog::kPortComboId)->setCurrentText(pty);
    });
    MessageBoxAnswer messages;
    QTest::mouseClick(&window->GetCommandButton(CKORVADlg::kReadDevice), Qt::LeftButton);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'\n').toStdString();
    EXPECT_EQ(window->GetCurrentSet()->GetModelCode(), 6003);
    EXPECT_EQ(ComSettings().COMPortName, pty);
}

TEST_F(MainWindowDevice, ReadOverDirectFromADevicePickedInTheDiscoveryList)
{
    DevsimProcess devsim({"--direct", "127.0.0.1:0", "--devices", "3", "--code", "6014", "--model-text", "VK20C-3RYG"});
    const QString port = devsim.Endpoint(QStringLiteral("direct")).section(u':', -1);
    ASSERT_FALSE(port.isEmpty()) << devsim.Output().toStdString();
    CDirectNetwork::SetProcessDefault(CDirectNetwork::Loopback(kLoopbackOwnNode, static_cast<std::uint16_t>(port.toUInt())));

    int listed = 0;
    ConnectAnswer connect([&](CConnectDialog& dialog) {
        Control<QRadioButton>(dialog, Dialog::kDirectId)->click();
        auto* list = Control<QTableWidget>(dialog, Dialog::kDeviceListId);
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->rowCount() == 3; }, 5000));
        listed = list->rowCount();
        list->selectRow(2);
    });
    MessageBoxAnswer messages;
    QTest::mouseClick(&window->GetCommandButton(CKORVADlg::kReadDevice), Qt::LeftButton);
    EXPECT_EQ(listed, 3);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'\n').toStdString();
    EXPECT_EQ(window->GetModelCombo().currentIndex(), kVK20C);
    EXPECT_EQ(window->GetClient().GetComSettings().TargetNode, (ComSettings::NodeAddress{0x02, 0x4B, 0x56, 0x00, 0x00, 0x03}));
}

// The device sees its identity asked, register 1000 set to 1, every parameter in table order,
// and 1000 set back to 0.
TEST_F(MainWindowDevice, WriteSendsTheParametersBetweenTheWriteModeFlags)
{
    auto devsim = StartTcpDevice({"--code", "6014"});
    ChooseModel(kVK20C);
    EXPECT_TRUE(RunOverTcp(CKORVADlg::kWriteDevice).isEmpty());

    const std::vector<DevsimRequest> requests = ServedRequests(*devsim);
    ASSERT_GE(requests.size(), 4u);
    EXPECT_EQ(requests[0].function, 3);
    EXPECT_EQ(requests[0].address, 9600);
    EXPECT_EQ(requests[1].address, 9617);
    std::vector<std::pair<std::uint16_t, std::vector<std::uint16_t>>> expected{{1000, {1}}};
    const CDevInterface& set = *window->GetCurrentSet();
    for (int index = 0; index < set.GetCount(); ++index) {
        const CParValue& value = set.GetAt(index).GetValue();
        if (value.GetCount() > 0)
            expected.push_back({value.GetAddress(), {value.GetWords().begin(), value.GetWords().end()}});
    }
    expected.push_back({1000, {0}});
    std::vector<std::pair<std::uint16_t, std::vector<std::uint16_t>>> written;
    for (const DevsimRequest& request : std::vector(requests.begin() + 2, requests.end()))
        written.push_back({request.address, request.words});
    EXPECT_EQ(written, expected);
}

TEST_F(MainWindowDevice, FailuresAreShownWithTheCommunicationErrorMessage)
{
    const QString comerrStart = Message("comerr").section(u'%', 0, 0);
    {
        SCOPED_TRACE("a device of another family: nothing is written");
        auto devsim = StartTcpDevice({"--code", "5114"});
        ChooseModel(kVK20C);
        const QStringList texts = RunOverTcp(CKORVADlg::kWriteDevice);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts[0].startsWith(comerrStart));
        EXPECT_TRUE(texts[0].contains(Message("diffdev")));
        EXPECT_TRUE(WritesAmong(ServedRequests(*devsim)).empty());
    }
    {
        SCOPED_TRACE("a device of no known model: the list keeps its set");
        auto devsim = StartTcpDevice({"--code", "6003", "--firmware", "1.1"});
        const auto before = window->GetCurrentSet();
        const QStringList texts = RunOverTcp(CKORVADlg::kReadDevice);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts[0].contains(CPrivateException("unknowndev", 6003).ErrorText()));
        EXPECT_EQ(window->GetCurrentSet(), before);
    }
    {
        SCOPED_TRACE("a refused connection");
        auto devsim = StartTcpDevice({"--code", "6014"});
        devsim.reset();
        const QStringList texts = RunOverTcp(CKORVADlg::kReadDevice);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts[0].startsWith(comerrStart));
        EXPECT_TRUE(texts[0].contains(Message("mbio.tcperr").section(u'%', 0, 0))) << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains(QStringLiteral("Connection refused"))) << texts[0].toStdString();
    }
}

// Cancel while the device is slow to answer: nothing is reported, and the read keeps the shown
// set.
TEST_F(MainWindowDevice, CancelStopsAReadWithoutAMessage)
{
    auto devsim = StartTcpDevice({"--code", "6014", "--fault", "delay:3000@4"});
    const auto cancel = CancelWhenServed(*devsim, 4);
    const auto before = window->GetCurrentSet();
    EXPECT_TRUE(RunOverTcp(CKORVADlg::kReadDevice).isEmpty());
    EXPECT_EQ(window->GetCurrentSet(), before);
}

// Cancel during a write would leave the device half-written: it asks first, and No lets the
// write complete. Once stopped, the user is told how far the write got and what to do, in a
// message and in the status line.
TEST_F(MainWindowDevice, CancelDuringAWriteAsksAndThenTellsWhatTheDeviceHolds)
{
    ChooseModel(kVK20C);
    struct Case {
        const char* name;
        QMessageBox::StandardButton answer;
    };
    for (const Case& c : {Case{"no: the write goes on", QMessageBox::No}, Case{"yes: it stops", QMessageBox::Yes}}) {
        SCOPED_TRACE(c.name);
        // The second parameter (the fifth request) is answered late.
        auto devsim = StartTcpDevice({"--code", "6014", "--fault", "delay:3000@5"});
        const auto cancel = CancelWhenServed(*devsim, 5);
        window->GetCurrentSet()->GetParameter(u"tag").SetText(QString::fromLatin1(c.name).left(6));
        QStringList questions;
        QStringList reports;
        ModalAnswer<QMessageBox> boxes([&](QMessageBox& box) {
            if (box.button(QMessageBox::Yes)) {
                questions << box.text();
                box.button(c.answer)->click();
            } else {
                reports << box.text();
                box.button(QMessageBox::Ok)->click();
            }
        });
        ConnectAnswer connect([this](CConnectDialog& dialog) { ChooseTcp(dialog, m_port); });
        QTest::mouseClick(&window->GetCommandButton(CKORVADlg::kWriteDevice), Qt::LeftButton);
        EXPECT_EQ(questions, QStringList{CPrivateException::ComposeMessage("ask.cancelwrite", {})});

        const auto writes = WritesAmong(ServedRequests(*devsim));
        const QString status = window->GetStatusStrip().GetMessage();
        if (c.answer == QMessageBox::No) {
            EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
            ASSERT_FALSE(writes.empty());
            EXPECT_EQ(writes.back().address, 1000);
            EXPECT_EQ(writes.back().words, std::vector<std::uint16_t>{0});
            EXPECT_TRUE(status.startsWith(QStringLiteral("Wrote 24 parameters"))) << status.toStdString();
            // The device holds the set now: nothing is left unsaved, and the title names it.
            EXPECT_FALSE(window->isWindowModified());
            EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("127.0.0.1:") + m_port + QStringLiteral("[*] - ")));
        } else {
            ASSERT_EQ(writes.size(), 3u) << "1000 := 1 and two parameters, the second answered late";
            for (const DevsimRequest& write : writes)
                EXPECT_FALSE(write.address == 1000 && write.words == std::vector<std::uint16_t>{0}) << "1000 stays at 1";
            const QString state = CPrivateException::ComposeMessage("cli.written", {1, 24}) + u'\n'
                + CPrivateException::ComposeMessage("cli.writemode", {});
            EXPECT_EQ(reports, QStringList{CPrivateException::ComposeMessage("writestopped", {state})});
            EXPECT_TRUE(status.contains(CPrivateException::ComposeMessage("cli.written", {1, 24}))) << status.toStdString();
            EXPECT_TRUE(status.contains(Message("cli.writemode"))) << status.toStdString();
            EXPECT_TRUE(window->GetDocument().IsModified(*window->GetCurrentSet())) << "the set is not on the device";
        }
    }
}

// A question whether to stop that nobody answers before the write ends is closed with it: the
// write is complete, and nothing is left to stop.
TEST_F(MainWindowDevice, AQuestionToStopAWriteClosesWhenTheWriteEnds)
{
    ChooseModel(kVK20C);
    auto devsim = StartTcpDevice({"--code", "6014", "--fault", "delay:2000@5"});
    const auto cancel = CancelWhenServed(*devsim, 5);
    int questions = 0;
    ModalAnswer<QMessageBox> leaveOpen([&](QMessageBox& box) { questions += box.button(QMessageBox::Yes) ? 1 : 0; });
    // Only should a box outlive the write: closed, so that the test ends.
    bool closedLate = false;
    QTimer late;
    late.setSingleShot(true);
    QObject::connect(&late, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            closedLate = true;
            box->reject();
        }
    });
    late.start(30000);
    ConnectAnswer connect([this](CConnectDialog& dialog) { ChooseTcp(dialog, m_port); });
    QTest::mouseClick(&window->GetCommandButton(CKORVADlg::kWriteDevice), Qt::LeftButton);
    EXPECT_GT(questions, 0);
    EXPECT_FALSE(closedLate);
    EXPECT_TRUE(window->GetStatusStrip().GetMessage().startsWith(QStringLiteral("Wrote 24 parameters")));
    const auto writes = WritesAmong(ServedRequests(*devsim));
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().words, std::vector<std::uint16_t>{0});
}

// A write that fails halfway says, besides the error, how many parameters reached the device
// and that it is left in write mode.
TEST_F(MainWindowDevice, AFailedWriteTellsHowFarItGot)
{
    // The third parameter (the sixth request) is refused on every attempt.
    auto devsim = StartTcpDevice({"--code", "6014", "--fault", "exception:4@6", "--fault", "exception:4@7", "--fault", "exception:4@8"});
    ChooseModel(kVK20C);
    const QStringList texts = RunOverTcp(CKORVADlg::kWriteDevice);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(Message("comerr").section(u'%', 0, 0))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(CPrivateException("mbio.exception", 4).ErrorText())) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].endsWith(CPrivateException::ComposeMessage("cli.written", {2, 24}) + u'\n' + Message("cli.writemode")))
        << texts[0].toStdString();
    EXPECT_TRUE(window->GetStatusStrip().GetMessage().contains(CPrivateException::ComposeMessage("cli.written", {2, 24})));
}

// A silent device is tried again; the progress window says so while the attempts run, and it
// keeps answering the window system all the time.
TEST_F(MainWindowDevice, TheProgressWindowTellsOfAttemptsWhileTheDeviceIsSilent)
{
    const modbus_test::ScopedTcpWatchdogTime oneSecond;
    // The second parameter (the fourth request) gets no answer, however often it is sent.
    auto devsim = StartTcpDevice({"--code", "6014", "--fault", "silence@4", "--fault", "silence@5", "--fault", "silence@6"});
    // The watch looks at the window every 10 ms while it is up: a longer gap is a window that
    // stopped answering.
    QStringList notes;
    QElapsedTimer sinceLook;
    qint64 longestGap = 0;
    ModalAnswer<CProgressDialog> watch([&](CProgressDialog& progress) {
        if (!progress.GetNote().isEmpty() && (notes.isEmpty() || notes.back() != progress.GetNote()))
            notes << progress.GetNote();
        if (sinceLook.isValid())
            longestGap = std::max(longestGap, sinceLook.restart());
        else
            sinceLook.start();
    });
    const QStringList texts = RunOverTcp(CKORVADlg::kReadDevice);
    EXPECT_EQ(notes, (QStringList{CPrivateException::ComposeMessage("retry.noanswer", {2, 3}),
                                  CPrivateException::ComposeMessage("retry.noanswer", {3, 3})}));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(Message("mbio.timeout"))) << texts[0].toStdString();
    // Each attempt waits a second; a window that waited with it would stall that long.
    EXPECT_LT(longestGap, 700) << "the window stopped answering for " << longestGap << " ms";
}

// The toolbar takes no focus; the device commands are reached by their keys.
TEST_F(MainWindowDevice, TheDeviceCommandsHaveKeysOfTheirOwn)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ModalAnswer<CConnectDialog> cancel([](CConnectDialog& dialog) { dialog.reject(); });
    // A key clicks its button the way a mouse would, after showing it pressed.
    QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cancel.Count() == 1; }, 2000));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cancel.Count() == 2; }, 2000));
    EXPECT_TRUE(window->GetCommandButton(CKORVADlg::kReadDevice).toolTip().endsWith(QStringLiteral("(Ctrl+R)")));
}

// The traffic window, opened with Ctrl+L before a read, takes in the read's requests while the
// progress window still runs; afterwards the status strip tells the outcome, and Save writes
// the rows as CSV, one row per entry.
TEST_F(MainWindowDevice, TheTrafficWindowFollowsAReadAndSavesItAsCsv)
{
    CTrafficRecorder::SetOn(true);
    CTrafficRecorder::Instance().Clear();
    // Each answer comes late enough that the read lasts several of the window's pulls.
    auto devsim = StartTcpDevice({"--code", "6014", "--fault", "delay:40"});
    CTrafficWindow* traffic = OpenTrafficWindowWithKey(*window, window->GetStatusStrip());
    ASSERT_NE(traffic, nullptr);

    int rowsDuringRead = 0;
    ModalAnswer<CProgressDialog> watch([&](CProgressDialog&) { rowsDuringRead = traffic->GetModel().rowCount(); });
    EXPECT_TRUE(RunOverTcp(CKORVADlg::kReadDevice).isEmpty());
    EXPECT_GT(rowsDuringRead, 0) << "the window fills while the read runs";

    EXPECT_TRUE(QTest::qWaitFor([&] { return traffic->GetModel().rowCount() >= 2 * static_cast<int>(ServedRequests(*devsim).size()); }, 2000));
    const auto served = ServedRequests(*devsim);
    std::vector<std::uint16_t> sentAddresses;
    for (int row = 0; row < traffic->GetModel().rowCount(); ++row) {
        const QString direction = traffic->GetModel().index(row, CTrafficTableModel::kDirection).data().toString();
        const QString decoded = traffic->GetModel().index(row, CTrafficTableModel::kDecoded).data().toString();
        EXPECT_FALSE(traffic->GetModel().IsError(row)) << decoded.toStdString();
        if (direction == u"->")
            sentAddresses.push_back(static_cast<std::uint16_t>(decoded.section(QStringLiteral("address "), 1).section(u' ', 0, 0).toUInt()));
    }
    std::vector<std::uint16_t> servedAddresses;
    for (const DevsimRequest& request : served)
        servedAddresses.push_back(request.address);
    EXPECT_EQ(sentAddresses, servedAddresses);

    const int parameters = TransferredParameterCount(*window->GetCurrentSet());
    const QString status = window->GetStatusStrip().GetMessage();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Read %1 parameters from 127.0.0.1:%2 in ").arg(parameters).arg(m_port)))
        << status.toStdString();

    // The filter keeps the identity read's lines; Copy takes the selected ones as text lines.
    traffic->GetFilter().setText(QStringLiteral("address 9600"));
    ASSERT_EQ(traffic->ShownRows().size(), 1u);
    traffic->GetTable().selectAll();
    QTest::mouseClick(&traffic->GetCopyButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), traffic->GetModel().Text(traffic->ShownRows()));
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("-> tx ")));
    traffic->GetFilter().clear();

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("traffic.csv"));
    ModalAnswer<QFileDialog> save([&](QFileDialog& dialog) {
        dialog.selectFile(path);
        if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(path);
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    QTest::mouseClick(&traffic->GetSaveButton(), Qt::LeftButton);
    EXPECT_EQ(save.Count(), 1);
    const auto rows = csv_test::ReadCsv(path);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), static_cast<std::size_t>(traffic->GetModel().rowCount()) + 1);
    EXPECT_EQ(rows->front(), (QStringList{"time_ms", "transport", "peer", "direction", "decoded", "bytes"}));
    EXPECT_EQ((*rows)[1][CTrafficTableModel::kDecoded], traffic->GetModel().index(0, CTrafficTableModel::kDecoded).data().toString());
    EXPECT_EQ((*rows)[1][CTrafficTableModel::kPeer], QStringLiteral("127.0.0.1:") + m_port);
}

// The status line is told again in the language switched to, and back, with the same figures.
TEST_F(MainWindowDevice, TheStatusLineFollowsAChangeOfDisplayLanguage)
{
    auto devsim = StartTcpDevice({"--code", "6014"});
    EXPECT_TRUE(RunOverTcp(CKORVADlg::kReadDevice).isEmpty());
    const QString english = window->GetStatusStrip().GetMessage();
    ASSERT_TRUE(english.startsWith(QStringLiteral("Read "))) << english.toStdString();
    const QString seconds = english.section(QStringLiteral(" in "), -1).chopped(2);
    const int parameters = TransferredParameterCount(*window->GetCurrentSet());
    const QString device = QStringLiteral("127.0.0.1:") + m_port;

    const auto switchLanguage = [&] {
        QTest::mouseClick(&window->GetCommandButton(CKORVADlg::kSwitchLanguage), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->IsLanguageSwitchPending(); }, 2000));
    };
    switchLanguage();
    EXPECT_EQ(window->GetStatusStrip().GetMessage(), CPrivateException::ComposeMessage("status.read", {parameters, device, seconds}));
    EXPECT_TRUE(window->GetStatusStrip().GetMessage().contains(QStringLiteral("個のパラメーター")));
    switchLanguage();
    EXPECT_EQ(window->GetStatusStrip().GetMessage(), english);
}
