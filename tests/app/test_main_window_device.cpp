// ctest-label: gui
// The main window's device commands with the real connect dialog, progress window and message
// boxes against korva-devsim: reading over TCP, a pseudo-terminal and Direct on loopback,
// writing with the device's view of the request sequence, the identity test, failures shown
// with "comerr", and Cancel during a read and a write.

#include "../connection/CsvFile.h"
#include "../modbus/ModbusTestSupport.h"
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

// Cancel while the device is slow to answer: nothing is reported; a read keeps the shown set,
// a write leaves the device in write mode.
TEST_F(MainWindowDevice, CancelStopsAReadOrAWriteWithoutAMessage)
{
    // Cancel is pressed once the device holds the request it answers late.
    auto cancelWhenServed = [](DevsimProcess& devsim, std::size_t served) {
        return std::make_unique<ModalAnswer<CProgressDialog>>([&devsim, served](CProgressDialog& progress) {
            if (!progress.IsCancelRequested() && ServedRequests(devsim).size() >= served)
                Control<QPushButton>(progress, CProgressDialog::kCancelId)->click();
        });
    };
    {
        SCOPED_TRACE("read");
        auto devsim = StartTcpDevice({"--code", "6014", "--fault", "delay:3000@4"});
        const auto cancel = cancelWhenServed(*devsim, 4);
        const auto before = window->GetCurrentSet();
        EXPECT_TRUE(RunOverTcp(CKORVADlg::kReadDevice).isEmpty());
        EXPECT_EQ(window->GetCurrentSet(), before);
    }
    {
        SCOPED_TRACE("write");
        auto devsim = StartTcpDevice({"--code", "6014", "--fault", "delay:3000@5"});
        const auto cancel = cancelWhenServed(*devsim, 5);
        ChooseModel(kVK20C);
        EXPECT_TRUE(RunOverTcp(CKORVADlg::kWriteDevice).isEmpty());
        const auto writes = WritesAmong(ServedRequests(*devsim));
        ASSERT_EQ(writes.size(), 3u) << "1000 := 1 and two parameters, the second answered late";
        EXPECT_EQ(writes.front().address, 1000);
        EXPECT_EQ(writes.front().words, std::vector<std::uint16_t>{1});
        for (const DevsimRequest& write : writes)
            EXPECT_FALSE(write.address == 1000 && write.words == std::vector<std::uint16_t>{0}) << "1000 stays at 1";
    }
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
