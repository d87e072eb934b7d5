// ctest-label: integration
// korva-devsim as the client meets it: the register map of every configurable model over TCP,
// the same device over its pseudo-terminal, each fault it can inject, and its command line.

#include "DevsimProcess.h"
#include "LoopbackSocket.h"
#include "ModbusTestSupport.h"
#include "ScriptedDirectPeer.h"
#include "TestProfile.h"

#include "modbus/CModbusInterface.h"
#include "modbus/ComSettings.h"
#include "model/CDevInterface.h"
#include "model/CDevType.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>

#include <chrono>
#include <csignal>
#include <functional>

using namespace std::chrono_literals;
using namespace modbus_test;

namespace {

QString DecodeModelText(const std::vector<std::uint16_t>& words)
{
    QByteArray bytes;
    for (const std::uint16_t word : words) {
        bytes.append(char(word & 0xFF));
        bytes.append(char(word >> 8));
    }
    return QString::fromUtf8(bytes.left(bytes.indexOf('\0')));
}

// Waits up to 10 s for `fd` to have bytes to read.
bool WaitReadable(int fd)
{
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, 10000) == 1;
}

// Sends one register read to the simulator on `transport` ("tcp", "pty" or "direct") as a
// client would; the client's end, open.
CFileDescriptor SendRead(DevsimProcess& devsim, const QString& transport)
{
    const Bytes read = Hex("01 03 25 80 00 01");
    const QString endpoint = devsim.Endpoint(transport);
    EXPECT_FALSE(endpoint.isEmpty()) << devsim.Output().toStdString();
    if (transport == QLatin1String("pty")) {
        CFileDescriptor line(::open(endpoint.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC));
        const Bytes frame = WithCrc(read);
        EXPECT_EQ(::write(line.Get(), frame.data(), frame.size()), ssize_t(frame.size()));
        return line;
    }
    sockaddr_in device{};
    device.sin_family = AF_INET;
    device.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    device.sin_port = htons(static_cast<std::uint16_t>(endpoint.section(u':', -1).toUInt()));
    const auto* to = reinterpret_cast<const sockaddr*>(&device);
    if (transport == QLatin1String("tcp")) {
        CFileDescriptor connection(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        EXPECT_EQ(::connect(connection.Get(), to, sizeof device), 0);
        const Bytes frame = TcpFrame(1, read);
        EXPECT_EQ(::send(connection.Get(), frame.data(), frame.size(), MSG_NOSIGNAL), ssize_t(frame.size()));
        return connection;
    }
    LoopbackSocket pc = LoopbackSocket::Bind(SOCK_DGRAM);
    const Bytes frame = DirectFrame(1, {0x02, 0, 0, 0, 0, 0x0A}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, read);
    EXPECT_EQ(::sendto(pc.socket.Get(), frame.data(), frame.size(), 0, to, sizeof device), ssize_t(frame.size()));
    return std::move(pc.socket);
}

class Devsim : public ::testing::Test {
protected:
    void OpenTcp(DevsimProcess& devsim)
    {
        const QString port = devsim.TcpPort();
        ASSERT_FALSE(port.isEmpty()) << devsim.Output().toStdString();
        client.SetComSettings(LoopbackTcpSettings(port));
        client.Open();
    }

    void OpenPty(DevsimProcess& devsim)
    {
        const QString path = devsim.Endpoint(QStringLiteral("pty"));
        ASSERT_FALSE(path.isEmpty()) << devsim.Output().toStdString();
        ComSettings settings;
        settings.Mode = ComSettings::ModeSerial;
        settings.COMPortName = path;
        client.SetComSettings(settings);
        client.Open();
    }

    std::vector<std::uint16_t> Read(std::uint16_t address, std::uint16_t count)
    {
        std::vector<std::uint16_t> values(count);
        client.ReadHoldingRegisters(address, count, values);
        return values;
    }

    TestProfile profile;
    CModbusInterface client;
};

} // namespace

// Each configurable model: the simulator holds every parameter of the model at its default
// value, where the model says the parameter lies.
TEST_F(Devsim, ServesTheRegisterMapOfEveryConfigurableModel)
{
    for (const int row : CDevType::OfferedRows()) {
        const DevTypeEntry& entry = CDevType::Entries()[static_cast<std::size_t>(row)];
        const std::uint32_t firmware = entry.firmwareMinimum ? entry.firmwareMinimum : 0x10000;
        const QString version = QStringLiteral("%1.%2").arg(firmware >> 16).arg(firmware & 0xFFFF);
        SCOPED_TRACE(QString::fromUtf16(entry.modelName).toStdString());
        DevsimProcess devsim({"--tcp", "127.0.0.1:0", "--code", QString::number(entry.modelCode), "--firmware", version});
        OpenTcp(devsim);

        EXPECT_EQ(Read(9600, 1), std::vector<std::uint16_t>{entry.modelCode});
        EXPECT_EQ(Read(9617, 2), (std::vector<std::uint16_t>{std::uint16_t(firmware >> 16), std::uint16_t(firmware)}));
        const auto model = CDevType::Create(row, firmware, ModelUse::Configuration);
        int checked = 0;
        for (int i = 0; i < model->GetCount(); ++i) {
            const CParValue& value = model->GetAt(i).GetValue();
            if (value.GetCount() == 0 || value.GetAddress() == 9617)
                continue;
            const auto words = value.GetWords();
            EXPECT_EQ(Read(value.GetAddress(), value.GetCount()), std::vector<std::uint16_t>(words.begin(), words.end()))
                << model->NameAt(i).toString().toStdString();
            ++checked;
        }
        EXPECT_GT(checked, 0);
        client.Close();
        EXPECT_EQ(devsim.Stop(), 0);
    }
}

TEST_F(Devsim, KeepsWhatIsWrittenAndShowsItsModelText)
{
    DevsimProcess devsim({"--tcp", "127.0.0.1:0", "--pty", "--code", "6014", "--model-text", "VK20C-4RYGB"});
    OpenTcp(devsim);
    EXPECT_EQ(DecodeModelText(Read(9601, 16)), QStringLiteral("VK20C-4RYGB"));
    const std::uint16_t one[] = {1};
    client.WriteMultipleRegisters(1000, 1, one);
    client.WriteSingleCoil(3, true);
    client.WriteSingleCoil(9, true);
    client.Close();

    // The same device behind its pseudo-terminal.
    OpenPty(devsim);
    EXPECT_EQ(Read(1000, 1), std::vector<std::uint16_t>{1});
    std::uint8_t coils[2] = {};
    client.ReadCoils(0, 16, coils);
    EXPECT_EQ(coils[0], 0x08);
    EXPECT_EQ(coils[1], 0x02);
    std::uint8_t inputs[2] = {0xFF, 0xFF};
    client.ReadDiscreteInputs(0, 16, inputs);
    EXPECT_EQ(inputs[0] | inputs[1], 0);
    client.Close();

    EXPECT_EQ(devsim.Stop(SIGINT), 0);
}

// "ignore" answers a register write as done and stores nothing, on either transport; the next
// write is stored again.
TEST_F(Devsim, AnIgnoredWriteIsAnsweredButNotStored)
{
    DevsimProcess devsim({"--tcp", "127.0.0.1:0", "--pty", "--fault", "ignore@1", "--fault", "ignore@3"});
    const std::uint16_t one[] = {1};
    for (const bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "on the pty" : "on TCP");
        if (serial)
            OpenPty(devsim);
        else
            OpenTcp(devsim);
        EXPECT_EQ(ErrorOf([&] { client.WriteMultipleRegisters(1000, 1, one); }), QStringLiteral("(no error)"));
        EXPECT_EQ(Read(1000, 1), std::vector<std::uint16_t>{0});
        client.Close();
    }
    OpenTcp(devsim);
    client.WriteMultipleRegisters(1000, 1, one);
    EXPECT_EQ(Read(1000, 1), std::vector<std::uint16_t>{1});
}

// A device can start with lamps lit and inputs on, for demonstrations of the monitor.
TEST_F(Devsim, StartsWithTheCoilsAndInputsItIsGiven)
{
    DevsimProcess devsim({"--tcp", "127.0.0.1:0", "--code", "6014", "--coils", "0x0201", "--inputs", "0x2021"});
    OpenTcp(devsim);
    std::uint8_t coils[2] = {};
    client.ReadCoils(0, 16, coils);
    EXPECT_EQ(coils[0], 0x01);
    EXPECT_EQ(coils[1], 0x02);
    std::uint8_t inputs[2] = {};
    client.ReadDiscreteInputs(0, 16, inputs);
    EXPECT_EQ(inputs[0], 0x21);
    EXPECT_EQ(inputs[1], 0x20);
    client.Close();
}

// Each fault, set on one request or on every N-th, drives the client into the failure it was
// made for; where it hits one request only, the retry succeeds.
TEST_F(Devsim, InjectedFaultsReachTheClientAsTheirErrors)
{
    struct Row {
        const char* fault;
        bool serial;
        QStringList failures;
        QString detail; // the final error; empty when the read succeeds in the end
    };
    const std::vector<Row> rows = {
        {"exception:2", false, QStringList(3, "Exception 2\n"), ExceptionDetail(2)},
        {"txid@1", false, {"Invalid transaction\n"}, {}},
        {"short@1", false, {"Invalid response\n"}, {}},
        {"garbage@1", false, {"Invalid transaction\n"}, {}},
        {"split:30", false, {}, {}},
        {"delay:300", false, {}, {}},
        {"silence@1", true, {"Timeout\n"}, {}},
        {"badcrc@1", true, {"CRC error\n"}, {}},
        {"garbage@1", true, {"CRC error\n"}, {}},
        {"split:5", true, {}, {}},
        {"exception:4%2", true, {"Exception 4\n"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fault) + (row.serial ? " on the pty" : " on TCP"));
        DevsimProcess devsim({"--tcp", "127.0.0.1:0", "--pty", "--code", "6001", "--fault", row.fault});
        if (row.serial)
            OpenPty(devsim);
        else
            OpenTcp(devsim);
        TraceRecorder trace;
        std::vector<std::uint16_t> values;
        QString error = ErrorOf([&] { values = Read(9600, 1); });
        // An every-N-th fault: the first read is clean, the second one's first attempt is hit.
        if (QString::fromLatin1(row.fault).contains(u'%')) {
            EXPECT_EQ(error, QStringLiteral("(no error)"));
            error = ErrorOf([&] { values = Read(9600, 1); });
        }

        if (row.detail.isEmpty()) {
            EXPECT_EQ(error, QStringLiteral("(no error)"));
            EXPECT_EQ(values, std::vector<std::uint16_t>{6001});
        } else {
            EXPECT_EQ(error, TransactionError("ReadHoldingRegister", 9601, 1, row.detail));
        }
        EXPECT_EQ(trace.Failures(), row.failures);
        client.Close();
    }
}

TEST_F(Devsim, AClosedConnectionFailsUntilTheClientOpensAgain)
{
    DevsimProcess devsim({"--tcp", "127.0.0.1:0", "--fault", "close@1"});
    OpenTcp(devsim);
    EXPECT_EQ(ErrorOf([&] { Read(9600, 1); }), TransactionError("ReadHoldingRegister", 9601, 1, Detail("mbio.timeout")));
    client.Open();
    EXPECT_EQ(Read(9600, 1), std::vector<std::uint16_t>{6001});
}

// An answer held back on purpose, late or split with a long gap, does not hold up the end: a
// stop cuts the wait short on every transport, and the simulator exits at once and cleanly.
TEST_F(Devsim, AStopCutsShortAnAnswerHeldBackOnPurpose)
{
    struct Row {
        const char* transport;
        const char* label; // of its request lines
        const char* fault;
        bool firstPiece; // the wait is between the pieces: the first one comes before it
    };
    const Row rows[] = {
        {"tcp", "tcp", "delay:600000", false},
        {"tcp", "tcp", "split:600000", true},
        {"pty", "rtu", "delay:600000", false},
        {"pty", "rtu", "split:600000", true},
        {"direct", "direct", "delay:600000", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.transport) + " " + row.fault);
        const QString transport = QString::fromLatin1(row.transport);
        QStringList arguments{QStringLiteral("--") + transport};
        if (transport != QLatin1String("pty"))
            arguments << QStringLiteral("127.0.0.1:0");
        DevsimProcess devsim(arguments + QStringList{"--verbose", "--fault", row.fault});
        const CFileDescriptor client = SendRead(devsim, transport);
        ASSERT_FALSE(devsim.WaitForLine(QRegularExpression(QStringLiteral("%1: request .*(01 03 25 80 00 01)$").arg(row.label))).isEmpty())
            << devsim.Output().toStdString();
        if (row.firstPiece) {
            ASSERT_TRUE(WaitReadable(client.Get()));
        }

        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(devsim.Stop(), 0) << devsim.Output().toStdString();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    }
}

TEST_F(Devsim, TheCommandLineIsCheckedAndDocumented)
{
    const QString program = QStringLiteral(KORVA_PROGRAM_DIR "/korva-devsim");
    ChildProcess help(program, {"--help"});
    EXPECT_EQ(help.WaitForExit(), 0);
    const QString text = help.Output();
    for (const char* option : {"--tcp", "--pty", "--tty", "--code", "--firmware", "--model-text", "--coils", "--inputs", "--fault", "silence",
                               "delay", "txid", "exception", "short", "badcrc", "split", "close", "garbage"})
        EXPECT_TRUE(text.contains(QLatin1String(option))) << option;

    for (const QStringList& wrong : {QStringList{}, QStringList{"--tcp", "127.0.0.1:0", "--fault", "sometimes"},
                                     QStringList{"--tcp", "127.0.0.1:0", "--firmware", "1"},
                                     QStringList{"--tcp", "127.0.0.1:0", "--inputs", "0x10000"},
                                     QStringList{"--tcp", "nowhere:0"}}) {
        ChildProcess devsim(program, wrong);
        const int code = devsim.WaitForExit();
        EXPECT_NE(code, 0) << wrong.join(u' ').toStdString();
        EXPECT_NE(code, -1) << "it did not end by itself";
        EXPECT_TRUE(devsim.Output().contains(QLatin1String("korva-devsim: "))) << devsim.Output().toStdString();
    }
}
