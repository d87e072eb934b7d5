// ctest-label: gui
// The connect dialog with real widgets: the controls a stored setting selects and enables, the
// record that Connect makes, the keyboard, and the device list that discovery fills from
// simulated devices on loopback, with the dialog ending only between scans.

#include "../modbus/DevsimProcess.h"
#include "../modbus/ModbusTestSupport.h"
#include "../modbus/ScriptedDirectPeer.h"
#include "../ui/DialogControls.h"
#include "TestProfile.h"

#include "connection/DirectLoopback.h"
#include "connection/widgets/CConnectDialog.h"
#include "foundation/CResourceDatabase.h"
#include "modbus/CDirectNetwork.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <future>

using modbus_test::ScriptedDirectPeer;
using Dialog = CConnectDialog;

namespace {

CComPortList Ports()
{
    return CComPortList([] { return std::vector<CComPortList::SerialPortRecord>{}; });
}

// Runs the dialog on `settings`; `body` runs inside its modal loop and ends it.
bool RunWith(CConnectDialog& dialog, ComSettings& settings, const std::function<void()>& body)
{
    QTimer::singleShot(0, &dialog, [&] {
        body();
        // A failed assertion left the body early: end the dialog all the same.
        if (::testing::Test::HasFailure() && dialog.isVisible())
            dialog.reject();
    });
    return dialog.RunModal(settings);
}

QRadioButton& Radio(CConnectDialog& dialog, int id)
{
    return *Control<QRadioButton>(dialog, id);
}

QTableWidget& DeviceList(CConnectDialog& dialog)
{
    return *Control<QTableWidget>(dialog, Dialog::kDeviceListId);
}

QPushButton& ConnectButton(CConnectDialog& dialog)
{
    return *Control<QPushButton>(dialog, Dialog::kConnectId);
}

// Device number `device` of the scripted network: node address 02:4b:56:00:xx:yy.
modbus_test::Node DeviceNode(int device)
{
    return {0x02, 0x4B, 0x56, 0x00, static_cast<std::uint8_t>(device >> 8), static_cast<std::uint8_t>(device & 0xFF)};
}

// That device's answer to a broadcast read.
ScriptedDirectPeer::Action DeviceAnswer(int device, const ScriptedDirectPeer::Request& request)
{
    return ScriptedDirectPeer::Send{modbus_test::DirectFrame(
        request.Id(), DeviceNode(device), request.Source(), modbus_test::RegisterAnswer(1, std::vector<std::uint16_t>(16, 0x4B56)))};
}

// Answers every broadcast read with `count` devices that no earlier read heard, counting on
// from device 1.
ScriptedDirectPeer::Script NewDevicesEveryRead(int count)
{
    return [count](int number, const ScriptedDirectPeer::Request& request) {
        std::vector<ScriptedDirectPeer::Action> answers;
        for (int device = number * count + 1; device <= (number + 1) * count; ++device)
            answers.push_back(DeviceAnswer(device, request));
        return answers;
    };
}

// Device 1 answers every read, device 2 every read after the first; the read numbered `held`
// is answered only once `release` is set, so that the test can act between two answers.
ScriptedDirectPeer::Script TwoDevicesHoldingRead(int held, std::shared_future<void> release)
{
    return [held, release](int number, const ScriptedDirectPeer::Request& request) {
        if (number == held)
            release.wait_for(std::chrono::seconds(10));
        std::vector<ScriptedDirectPeer::Action> answers{DeviceAnswer(1, request)};
        if (number > 0)
            answers.push_back(DeviceAnswer(2, request));
        return answers;
    };
}

int SelectedRow(QTableWidget& list)
{
    const auto rows = list.selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

class ConnectDialog : public ::testing::Test {
protected:
    void TearDown() override { CDirectNetwork::SetProcessDefault(std::nullopt); }

    // Broadcasts of the dialog's discovery go to `port` on loopback.
    static void DirectTo(std::uint16_t port)
    {
        CDirectNetwork::SetProcessDefault(CDirectNetwork::Loopback(kLoopbackOwnNode, port));
    }
    static void DirectTo(const ScriptedDirectPeer& peer) { DirectTo(ntohs(peer.Address().sin_port)); }
    // To the simulator's Direct port; false when it never printed one.
    static bool DirectTo(modbus_test::DevsimProcess& devsim)
    {
        const QString port = devsim.Endpoint(QStringLiteral("direct")).section(u':', -1);
        if (port.isEmpty())
            return false;
        DirectTo(static_cast<std::uint16_t>(port.toUInt()));
        return true;
    }

    // Three simulated devices, 02:4b:56:00:01:01 to 03.
    static QStringList ThreeDevices(const QStringList& more = {})
    {
        return QStringList{"--direct", "127.0.0.1:0", "--devices", "3", "--mac", "02:4b:56:00:01:01"} + more;
    }

    // Settings stored after a Direct connection to `lastChosen`.
    static ComSettings StoredDirect(const ComSettings::NodeAddress& lastChosen = {})
    {
        ComSettings settings;
        settings.Mode = ComSettings::ModeDirect;
        settings.TargetNode = lastChosen;
        return settings;
    }

    TestProfile profile;
};

} // namespace

TEST_F(ConnectDialog, AStoredSlowCableModeSelectsNoTypeAndConnectKeepsTheRecord)
{
    ComSettings settings;
    settings.Mode = ComSettings::ModeSlowSerial;
    settings.COMPortName = QStringLiteral("/dev/ttyS40");
    settings.COMPortDisplayName = QStringLiteral("COM41 (gone)");
    CConnectDialog dialog(nullptr, Ports());
    const bool connected = RunWith(dialog, settings, [&] {
        for (int id : {Dialog::kCableId, Dialog::kTcpId, Dialog::kDirectId})
            EXPECT_FALSE(Radio(dialog, id).isChecked()) << id;
        for (int id : {Dialog::kPortLabelId, Dialog::kAddressLabelId, Dialog::kServicePortLabelId})
            EXPECT_FALSE(Control<QLabel>(dialog, id)->isEnabled()) << id;
        EXPECT_FALSE(DeviceList(dialog).isEnabled());
        // A saved port that matches no entry, by name or by path, selects the first.
        EXPECT_EQ(Control<QComboBox>(dialog, Dialog::kPortComboId)->currentIndex(), 0);
        EXPECT_EQ(Control<QComboBox>(dialog, Dialog::kPortComboId)->currentText(), QStringLiteral("COM1 (/dev/ttyS0)"));
        EXPECT_FALSE(dialog.IsDiscovering());
        ASSERT_TRUE(ConnectButton(dialog).isEnabled());
        ConnectButton(dialog).click();
    });
    EXPECT_TRUE(connected);
    EXPECT_EQ(settings.Mode, ComSettings::ModeSlowSerial);
    EXPECT_EQ(settings.COMPortName, QStringLiteral("/dev/ttyS40"));
}

// From the keyboard alone: the controls in the resource's order, labels that name their
// fields, Enter to connect, Escape to cancel.
TEST_F(ConnectDialog, WorksFromTheKeyboardAndNamesItsFields)
{
    ComSettings settings;
    settings.Mode = ComSettings::ModeSerial;
    CConnectDialog dialog(nullptr, Ports());
    const bool connected = RunWith(dialog, settings, [&] {
        auto* port = Control<QComboBox>(dialog, Dialog::kPortComboId);
        auto* address = Control<QLineEdit>(dialog, Dialog::kAddressEditId);
        auto* servicePort = Control<QComboBox>(dialog, Dialog::kServicePortComboId);
        EXPECT_EQ(Control<QLabel>(dialog, Dialog::kPortLabelId)->buddy(), port);
        EXPECT_EQ(Control<QLabel>(dialog, Dialog::kAddressLabelId)->buddy(), address);
        EXPECT_EQ(Control<QLabel>(dialog, Dialog::kServicePortLabelId)->buddy(), servicePort);
        EXPECT_FALSE(DeviceList(dialog).accessibleName().isEmpty());
        EXPECT_EQ(servicePort->count(), 1);
        EXPECT_EQ(servicePort->itemText(0), QStringLiteral("502"));

        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_TRUE(Radio(dialog, Dialog::kCableId).hasFocus()) << "the chosen type has the focus";
        // Tab walks the enabled controls in the resource's order, the chosen type among them.
        auto tabWalk = [&] {
            ConnectButton(dialog).setFocus();
            std::vector<QWidget*> walk{QApplication::focusWidget()};
            for (std::size_t step = 0; step < 5; ++step) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                walk.push_back(QApplication::focusWidget());
            }
            return walk;
        };
        QWidget* connect = &ConnectButton(dialog);
        QWidget* cancel = Control<QPushButton>(dialog, Dialog::kCancelId);
        EXPECT_EQ(tabWalk(), (std::vector<QWidget*>{connect, cancel, &Radio(dialog, Dialog::kCableId), port, connect, cancel}));

        // Arrow keys choose among the types.
        Radio(dialog, Dialog::kCableId).setFocus();
        QTest::keyClick(&Radio(dialog, Dialog::kCableId), Qt::Key_Down);
        ASSERT_TRUE(Radio(dialog, Dialog::kTcpId).isChecked());
        EXPECT_TRUE(address->isEnabled());
        EXPECT_FALSE(port->isEnabled());
        EXPECT_EQ(tabWalk(), (std::vector<QWidget*>{connect, cancel, &Radio(dialog, Dialog::kTcpId), address, servicePort, connect}));
        address->setFocus();
        address->selectAll();
        QTest::keyClicks(address, QStringLiteral("127.0.0.1"));
        servicePort->setFocus();
        servicePort->lineEdit()->selectAll();
        QTest::keyClicks(servicePort, QStringLiteral("5020"));
        QTest::keyClick(servicePort, Qt::Key_Return);
    });
    EXPECT_TRUE(connected);
    EXPECT_EQ(settings.Mode, ComSettings::ModeTcp);
    EXPECT_EQ(settings.ServerAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(settings.ServicePort, QStringLiteral("5020"));

    const ComSettings before = settings;
    CConnectDialog again(nullptr, Ports());
    const bool cancelled = !RunWith(again, settings, [&] {
        Control<QLineEdit>(again, Dialog::kAddressEditId)->setText(QStringLiteral("10.9.9.9"));
        QTest::keyClick(&again, Qt::Key_Escape);
    });
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(settings.ServerAddress, before.ServerAddress);
}

// A pseudo-terminal or a by-id name is typed into the port combo; it becomes the port and is
// offered again next time.
TEST_F(ConnectDialog, ATypedDevicePathBecomesThePortAndIsOfferedAgain)
{
    ComSettings settings;
    settings.Mode = ComSettings::ModeSerial;
    CConnectDialog dialog(nullptr, Ports());
    ASSERT_TRUE(RunWith(dialog, settings, [&] {
        auto* port = Control<QComboBox>(dialog, Dialog::kPortComboId);
        port->setFocus();
        port->lineEdit()->selectAll();
        QTest::keyClicks(port, QStringLiteral("/dev/pts/42"));
        QTest::keyClick(port, Qt::Key_Return);
    }));
    EXPECT_EQ(settings.COMPortName, QStringLiteral("/dev/pts/42"));
    EXPECT_EQ(settings.COMPortDisplayName, QStringLiteral("/dev/pts/42"));

    CConnectDialog next(nullptr, Ports());
    ASSERT_TRUE(RunWith(next, settings, [&] {
        auto* port = Control<QComboBox>(next, Dialog::kPortComboId);
        EXPECT_EQ(port->currentText(), QStringLiteral("/dev/pts/42"));
        EXPECT_EQ(port->count(), 17);
        port->setCurrentIndex(11);
        ConnectButton(next).click();
    }));
    EXPECT_EQ(settings.COMPortName, QStringLiteral("/dev/ttyS11"));
    EXPECT_EQ(settings.COMPortDisplayName, QStringLiteral("COM12 (/dev/ttyS11)"));
}

// A first connection with a USB cable plugged in: the cable is what is offered, by the name
// that stays with it, and it is opened through that name.
TEST_F(ConnectDialog, OffersTheOneUsbAdapterWhenNoPortIsStored)
{
    const QString byId = QStringLiteral("/dev/serial/by-id/usb-Maker_Cable_0001-if00-port0");
    CComPortList ports([&] {
        return std::vector<CComPortList::SerialPortRecord>{{"ttyUSB0", "/dev/ttyUSB0", "Cable", byId}};
    });
    ComSettings settings;
    ASSERT_TRUE(settings.COMPortName.isEmpty());
    CConnectDialog dialog(nullptr, ports);
    ASSERT_TRUE(RunWith(dialog, settings, [&] {
        auto* port = Control<QComboBox>(dialog, Dialog::kPortComboId);
        EXPECT_EQ(port->currentText(), QStringLiteral("usb-Maker_Cable_0001-if00-port0 (/dev/ttyUSB0)"));
        EXPECT_EQ(port->itemText(0), QStringLiteral("COM1 (/dev/ttyS0)")) << "the base ports stay first";
        ConnectButton(dialog).click();
    }));
    EXPECT_EQ(settings.COMPortName, byId);
}

TEST_F(ConnectDialog, DiscoveryListsTheSimulatedDevicesInOrderAndConnectTakesThePickedOne)
{
    modbus_test::DevsimProcess devsim(ThreeDevices({"--code", "6014", "--model-text", "VK20C-4RYGB"}));
    ASSERT_TRUE(DirectTo(devsim)) << devsim.Output().toStdString();

    ComSettings settings = StoredDirect();
    CConnectDialog dialog(nullptr, Ports());
    const bool connected = RunWith(dialog, settings, [&] {
        QTableWidget& list = DeviceList(dialog);
        EXPECT_TRUE(dialog.IsDiscovering()) << "a stored Direct choice starts scanning at once";
        EXPECT_FALSE(ConnectButton(dialog).isEnabled());
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.rowCount() == 3; }, 5000));
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(list.item(row, 0)->text(), QStringLiteral("02:4b:56:00:01:0%1").arg(row + 1));
            EXPECT_EQ(list.item(row, 1)->text(), QStringLiteral("127.0.0.1"));
            EXPECT_EQ(list.item(row, 2)->text(), QStringLiteral("VK20C-4RYGB"));
        }
        list.selectRow(1);
        ASSERT_TRUE(ConnectButton(dialog).isEnabled());
        ConnectButton(dialog).click();
        EXPECT_TRUE(dialog.isVisible()) << "the dialog ends after the running scan";
    });
    EXPECT_TRUE(connected);
    EXPECT_EQ(settings.Mode, ComSettings::ModeDirect);
    EXPECT_EQ(settings.TargetNode, (ComSettings::NodeAddress{0x02, 0x4B, 0x56, 0x00, 0x01, 0x02}));
    EXPECT_EQ(settings.OwnNode, kLoopbackOwnNode);
    EXPECT_FALSE(dialog.IsDiscovering());
}

// Under its headings the list shows the devices as they answer; the device connected to last
// time is selected again when it answers, ready for Enter.
TEST_F(ConnectDialog, ListsTheDevicesUnderHeadingsAndSelectsTheOneChosenLastTime)
{
    modbus_test::DevsimProcess devsim(ThreeDevices());
    ASSERT_TRUE(DirectTo(devsim)) << devsim.Output().toStdString();

    ComSettings settings = StoredDirect({0x02, 0x4B, 0x56, 0x00, 0x01, 0x03});
    CConnectDialog dialog(nullptr, Ports());
    ASSERT_TRUE(RunWith(dialog, settings, [&] {
        QTableWidget& list = DeviceList(dialog);
        EXPECT_FALSE(list.horizontalHeader()->isHidden());
        const char16_t* keys[] = {u"con.node", u"con.ipaddr", u"con.model"};
        for (int column = 0; column < 3; ++column) {
            const QString heading = CResourceDatabase::Instance().GetMessageText(QStringView(keys[column]));
            EXPECT_FALSE(heading.isEmpty()) << column;
            ASSERT_NE(list.horizontalHeaderItem(column), nullptr) << column;
            EXPECT_EQ(list.horizontalHeaderItem(column)->text(), heading) << column;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return SelectedRow(list) >= 0; }, 10000));
        EXPECT_EQ(list.item(SelectedRow(list), 0)->text(), QStringLiteral("02:4b:56:00:01:03"));
        EXPECT_TRUE(ConnectButton(dialog).isEnabled());
        QTest::keyClick(&dialog, Qt::Key_Return);
    }));
    EXPECT_EQ(settings.TargetNode, (ComSettings::NodeAddress{0x02, 0x4B, 0x56, 0x00, 0x01, 0x03}));
}

TEST_F(ConnectDialog, AChoiceMadeBeforeTheLastChosenDeviceAnswersIsKept)
{
    std::promise<void> chosen;
    ScriptedDirectPeer peer(TwoDevicesHoldingRead(1, chosen.get_future().share()));
    DirectTo(peer);
    ComSettings settings = StoredDirect(DeviceNode(2));
    CConnectDialog dialog(nullptr, Ports());
    ASSERT_TRUE(RunWith(dialog, settings, [&] {
        QTableWidget& list = DeviceList(dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.rowCount() == 1; }, 5000));
        EXPECT_EQ(SelectedRow(list), -1);
        list.selectRow(0);
        chosen.set_value();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.rowCount() == 2; }, 10000));
        EXPECT_EQ(SelectedRow(list), 0);
        ConnectButton(dialog).click();
    }));
    EXPECT_EQ(settings.TargetNode, DeviceNode(1));
}

// Tab into the list lands on its first row, selected; the arrows move from there, and Enter
// connects to the row shown selected.
TEST_F(ConnectDialog, TheKeyboardEntersTheDeviceListOnItsFirstRow)
{
    modbus_test::DevsimProcess devsim(ThreeDevices());
    ASSERT_TRUE(DirectTo(devsim)) << devsim.Output().toStdString();

    ComSettings settings = StoredDirect();
    CConnectDialog dialog(nullptr, Ports());
    ASSERT_TRUE(RunWith(dialog, settings, [&] {
        QTableWidget& list = DeviceList(dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.rowCount() == 3; }, 10000));
        EXPECT_EQ(SelectedRow(list), -1) << "nothing chosen before";
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_TRUE(Radio(dialog, Dialog::kDirectId).hasFocus());
        QTest::keyClick(&Radio(dialog, Dialog::kDirectId), Qt::Key_Tab);
        ASSERT_TRUE(list.hasFocus());
        EXPECT_EQ(SelectedRow(list), 0);
        EXPECT_EQ(list.currentRow(), 0);
        EXPECT_TRUE(ConnectButton(dialog).isEnabled());
        QTest::keyClick(&list, Qt::Key_Down);
        QTest::keyClick(&list, Qt::Key_Down);
        QTest::keyClick(&list, Qt::Key_Up);
        EXPECT_EQ(SelectedRow(list), 1);
        QTest::keyClick(&list, Qt::Key_Return);
    }));
    EXPECT_EQ(settings.TargetNode, (ComSettings::NodeAddress{0x02, 0x4B, 0x56, 0x00, 0x01, 0x02}));
}

// The keyboard reached the list before any device had answered: the first one to answer is
// where it starts.
TEST_F(ConnectDialog, TheFirstDeviceToAnswerIsSelectedWhileTheKeyboardWaitsInTheList)
{
    std::promise<void> focused;
    ScriptedDirectPeer peer(TwoDevicesHoldingRead(0, focused.get_future().share()));
    DirectTo(peer);
    ComSettings settings = StoredDirect();
    CConnectDialog dialog(nullptr, Ports());
    ASSERT_TRUE(RunWith(dialog, settings, [&] {
        QTableWidget& list = DeviceList(dialog);
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(&Radio(dialog, Dialog::kDirectId), Qt::Key_Tab);
        ASSERT_TRUE(list.hasFocus());
        EXPECT_EQ(list.rowCount(), 0);
        focused.set_value();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.rowCount() > 0; }, 5000));
        EXPECT_EQ(SelectedRow(list), 0);
        EXPECT_TRUE(ConnectButton(dialog).isEnabled());
        QTest::keyClick(&list, Qt::Key_Return);
    }));
    EXPECT_EQ(settings.TargetNode, DeviceNode(1));
}

TEST_F(ConnectDialog, CancelDuringAScanEndsTheDialogOnceTheScanHasEnded)
{
    ScriptedDirectPeer silent([](int, const ScriptedDirectPeer::Request&) { return std::vector<ScriptedDirectPeer::Action>{}; });
    DirectTo(silent);
    ComSettings settings;
    settings.Mode = ComSettings::ModeTcp;
    const ComSettings before = settings;
    CConnectDialog dialog(nullptr, Ports());
    const bool connected = RunWith(dialog, settings, [&] {
        Radio(dialog, Dialog::kDirectId).click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !silent.Requests().empty(); }, 3000));
        Control<QPushButton>(dialog, Dialog::kCancelId)->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.IsDiscovering());
    });
    EXPECT_FALSE(connected);
    EXPECT_EQ(settings.Mode, before.Mode);
    EXPECT_FALSE(dialog.IsDiscovering());
    EXPECT_EQ(silent.Requests().size(), 1u);
}

TEST_F(ConnectDialog, LeavingDirectAndComingBackDuringAScanStartsNoSecondScan)
{
    ScriptedDirectPeer silent([](int, const ScriptedDirectPeer::Request&) { return std::vector<ScriptedDirectPeer::Action>{}; });
    DirectTo(silent);
    ComSettings settings;
    settings.Mode = ComSettings::ModeTcp;
    CConnectDialog dialog(nullptr, Ports());
    RunWith(dialog, settings, [&] {
        Radio(dialog, Dialog::kDirectId).click();
        Radio(dialog, Dialog::kTcpId).click();
        Radio(dialog, Dialog::kDirectId).click();
        Radio(dialog, Dialog::kTcpId).click();
        EXPECT_TRUE(dialog.IsDiscovering());
        EXPECT_TRUE(ConnectButton(dialog).isEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.IsDiscovering(); }, 5000));
        EXPECT_EQ(silent.Requests().size(), 1u);
        Control<QPushButton>(dialog, Dialog::kCancelId)->click();
    });
}

// The list is the discovery's device table: each scan hears as many devices as the table has
// slots, all of them new, so the table is full after a few scans and every later scan brings
// only devices it has no slot for. The list stops at the table's size, and Connect takes the
// node the table holds for the row picked.
TEST_F(ConnectDialog, ListsTheDeviceTableAndNoDeviceBeyondIt)
{
    constexpr int kSlots = static_cast<int>(CDeviceTable::kSize);
    ScriptedDirectPeer crowd(NewDevicesEveryRead(kSlots));
    DirectTo(crowd);
    ComSettings settings;
    settings.Mode = ComSettings::ModeDirect;
    CConnectDialog dialog(nullptr, Ports());
    QString lastRow;
    RunWith(dialog, settings, [&] {
        QTableWidget& list = DeviceList(dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.rowCount() == kSlots; }, 10000));
        const auto seen = crowd.Requests().size();
        EXPECT_TRUE(QTest::qWaitFor([&] { return crowd.Requests().size() >= seen + 3; }, 10000));
        EXPECT_EQ(list.rowCount(), kSlots);
        lastRow = list.item(kSlots - 1, 0)->text();
        list.selectRow(kSlots - 1);
        ConnectButton(dialog).click();
    });
    EXPECT_EQ(CDeviceDiscovery::NodeText(settings.TargetNode), lastRow);
}
