// ctest-label: unit
// The serial port list from an injected enumeration: the sixteen base ports with their devices,
// built-in ports named in place, USB adapters by their /dev/serial/by-id names after them in a
// stable order, the display-name rule, and the by-id links read from a fake device tree.

#include "connection/CComPortList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using Record = CComPortList::SerialPortRecord;

// An empty enumeration still leaves the sixteen base entries, so a machine with no serial hardware
// has a usable list; the loops then check each position inside that range and a few outside it.
TEST(ComPortList, AlwaysHoldsTheSixteenBasePortsInOrderWithTheirDevices)
{
    const CComPortList list([] { return std::vector<Record>{}; });
    ASSERT_EQ(list.GetCount(), 16);
    for (int position = 0; position < 16; ++position) {
        const QString device = QStringLiteral("/dev/ttyS%1").arg(position);
        // The COM number is the position plus one: position 0 shows "COM1 (/dev/ttyS0)" and
        // position 15 shows "COM16 (/dev/ttyS15)".
        EXPECT_EQ(list.GetDisplayName(position), QStringLiteral("COM%1 (%2)").arg(position + 1).arg(device));
        EXPECT_EQ(list.GetDevicePath(position), device);
    }
    // One below the range, one past its end and a far value all give empty strings instead of
    // failing.
    for (int position : {-1, 16, 1000}) {
        EXPECT_EQ(list.GetDisplayName(position), QString()) << position;
        EXPECT_EQ(list.GetDevicePath(position), QString()) << position;
    }
    // With no record carrying a by-id path there is no adapter to offer, hence -1.
    EXPECT_EQ(list.GetSoleAdapter(), -1);
}

TEST(ComPortList, NamesEnumeratedPortsAndOrdersThemStably)
{
    // ttyS2 and ttyS3 fall inside the base range and replace their entries in place; the other
    // five records are appended after position 15, which gives the 16 + 1 + 4 count below.
    const std::vector<Record> records = {
        {"ttyUSB10", "/dev/ttyUSB10", "FT232R USB UART", ""},
        {"ttyUSB2", "/dev/ttyUSB2", "FT232R USB UART", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0"},
        {"ttyACM0", "/dev/ttyACM0", "Modem on /dev/ttyACM0", ""},
        {"ttyAMA0", "/dev/ttyAMA0", "", ""},
        {"ttyS2", "/dev/ttyS2", "Communications Port", ""},
        {"ttyS3", "/dev/ttyS3", "Serial port COM4", ""},
        {"ttyS20", "/dev/ttyS20", "", ""},
    };
    const CComPortList list([&] { return records; });
    ASSERT_EQ(list.GetCount(), 16 + 1 + 4);

    struct Expect { int position; const char* display; const char* path; };
    // The rows trace the display rule: "Communications Port" gains "(COM3)" but "Serial port COM4"
    // already names its COM port; "Modem on /dev/ttyACM0" already holds its path so none is
    // appended; an empty description falls back to the COM name or the port name; a by-id record
    // shows the link's name and opens the by-id path.
    const Expect expected[] = {
        {0, "COM1 (/dev/ttyS0)", "/dev/ttyS0"},
        {2, "Communications Port (COM3) (/dev/ttyS2)", "/dev/ttyS2"},
        {3, "Serial port COM4 (/dev/ttyS3)", "/dev/ttyS3"},
        {16, "COM21 (/dev/ttyS20)", "/dev/ttyS20"},
        {17, "Modem on /dev/ttyACM0", "/dev/ttyACM0"},
        {18, "ttyAMA0 (/dev/ttyAMA0)", "/dev/ttyAMA0"},
        {19, "usb-FTDI_FT232R_USB_UART_A1-if00-port0 (/dev/ttyUSB2)", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0"},
        {20, "FT232R USB UART (/dev/ttyUSB10)", "/dev/ttyUSB10"},
    };
    // ttyUSB2 lands at 19, before ttyUSB10 at 20, although it comes second in the input and sorts
    // after it as plain text.
    for (const Expect& e : expected) {
        EXPECT_EQ(list.GetDisplayName(e.position), QString::fromUtf8(e.display)) << e.position;
        EXPECT_EQ(list.GetDevicePath(e.position), QString::fromUtf8(e.path)) << e.position;
    }
}

// A stored port name finds its entry by the path it opens, as the entry's device path or as
// the device node behind it; the sole adapter is the one entry with a by-id name.
TEST(ComPortList, FindsAPortByEitherOfItsPathsAndTheSoleAdapter)
{
    // Only ttyUSB0 has a by-id link; ttyUSB1 has a description but no stable name.
    const std::vector<Record> oneAdapter = {
        {"ttyUSB0", "/dev/ttyUSB0", "", "/dev/serial/by-id/usb-Maker_Cable_0001-if00-port0"},
        {"ttyUSB1", "/dev/ttyUSB1", "CP2102", ""},
    };
    const CComPortList list([&] { return oneAdapter; });
    struct Row { const char* path; int position; };
    // The by-id path and the device node both find position 16. An unlisted node, a bare COM name
    // and an empty string each give -1.
    const Row rows[] = {
        {"/dev/ttyS11", 11},
        {"/dev/serial/by-id/usb-Maker_Cable_0001-if00-port0", 16},
        {"/dev/ttyUSB0", 16},
        {"/dev/ttyUSB1", 17},
        {"/dev/ttyUSB7", -1},
        {"COM12", -1},
        {"", -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(list.FindDevice(QString::fromUtf8(row.path)), row.position) << row.path;
    // ttyUSB1 has no by-id path, so ttyUSB0 is the only adapter.
    EXPECT_EQ(list.GetSoleAdapter(), 16);

    const std::vector<Record> twoAdapters = {
        {"ttyUSB0", "/dev/ttyUSB0", "", "/dev/serial/by-id/usb-Maker_Cable_0001-if00-port0"},
        {"ttyUSB1", "/dev/ttyUSB1", "", "/dev/serial/by-id/usb-Maker_Cable_0002-if00-port0"},
    };
    // Two records with by-id paths leave no single adapter, so the result is -1.
    EXPECT_EQ(CComPortList([&] { return twoAdapters; }).GetSoleAdapter(), -1);
}

// A fake /dev tree: by-id links to device nodes, relative as udev makes them, one to a node
// that the enumeration missed and one whose device has gone.
TEST(ComPortList, TakesTheStableNamesFromTheByIdLinks)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir dev(root.filePath(QStringLiteral("dev")));
    ASSERT_TRUE(dev.mkpath(QStringLiteral("serial/by-id")));
    // Empty regular files stand in for device nodes so that the links below have something to
    // resolve to.
    for (const char* node : {"ttyUSB0", "ttyUSB1", "ttyACM0"}) {
        QFile file(dev.filePath(QString::fromLatin1(node)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QDir byId(dev.filePath(QStringLiteral("serial/by-id")));
    auto link = [&](const char* name, const char* target) {
        ASSERT_TRUE(QFile::link(QString::fromLatin1(target), byId.filePath(QString::fromLatin1(name))));
    };
    // Relative targets resolve against the by-id directory, two levels below dev.
    link("usb-Maker_Cable_0001-if00-port0", "../../ttyUSB1");
    link("usb-Modem_0042-if00", "../../ttyACM0");
    // ttyUSB5 is never created, so this link dangles and must add nothing.
    link("usb-Unplugged_0009-if00-port0", "../../ttyUSB5");

    std::vector<Record> records = {
        {"ttyUSB0", dev.filePath(QStringLiteral("ttyUSB0")), "CP2102", ""},
        {"ttyUSB1", dev.filePath(QStringLiteral("ttyUSB1")), "FT232R", ""},
    };
    // Matching records get their stablePath. The ttyACM0 link points to an existing node that no
    // record lists, so one record is appended for it; the dangling link is dropped, leaving three.
    CComPortList::AddStableNames(records, byId.path());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].stablePath, QString()) << "no link names ttyUSB0";
    EXPECT_EQ(records[1].stablePath, byId.filePath(QStringLiteral("usb-Maker_Cable_0001-if00-port0")));
    EXPECT_EQ(records[2].portName, QStringLiteral("ttyACM0"));
    // The appended record holds the canonical path, which can differ from dev.filePath when the
    // temporary directory itself sits behind a link.
    EXPECT_EQ(records[2].systemLocation, QFileInfo(dev.filePath(QStringLiteral("ttyACM0"))).canonicalFilePath());
    EXPECT_EQ(records[2].stablePath, byId.filePath(QStringLiteral("usb-Modem_0042-if00")));

    const CComPortList list([&] { return records; });
    // 16 base entries plus the three records.
    ASSERT_EQ(list.GetCount(), 19);
    EXPECT_EQ(list.GetDisplayName(16), QStringLiteral("usb-Modem_0042-if00 (%1)").arg(records[2].systemLocation));
    // ttyUSB0 has no stable path and sits between the two by-id entries at position 17.
    EXPECT_EQ(list.GetDisplayName(18), QStringLiteral("usb-Maker_Cable_0001-if00-port0 (%1)").arg(records[1].systemLocation));
    EXPECT_EQ(list.GetDevicePath(18), records[1].stablePath);
    // ttyACM0 counts as an adapter because it has a by-id name, so two adapters give -1.
    EXPECT_EQ(list.GetSoleAdapter(), -1) << "two adapters";
}

TEST(ComPortList, ListsThisMachineWithoutFailing)
{
    // The default constructor enumerates the real machine, so only the sixteen base entries can be
    // relied on.
    const CComPortList list;
    EXPECT_GE(list.GetCount(), 16);
}

} // namespace
