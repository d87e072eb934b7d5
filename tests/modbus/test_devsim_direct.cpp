// ctest-label: integration
// korva-devsim's "Ethernet (Direct)" side as the client meets it on loopback: several devices
// behind one port, each answering by its own node address, and each fault it injects there.

#include "DevsimProcess.h"
#include "ModbusTestSupport.h"
#include "TestProfile.h"

#include "modbus/CDirectNetwork.h"
#include "modbus/CModbusInterface.h"
#include "modbus/ComSettings.h"
#include "modbus/DirectAnswer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace modbus_test;
using Node = ComSettings::NodeAddress;

namespace {

// The PC's own node; Open puts it both in the client's settings and in the loopback network, so
// answers addressed to it are taken as this client's.
const Node kPc{0x02, 0x00, 0x00, 0x00, 0x00, 0x0A};
// The all-0xFF target: the simulator answers frames sent to it from every device it holds, as well
// as frames sent to a device's own node.
const Node kEveryDevice{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// Equal to the --mac the first test passes, which the simulator also reports as its "node"
// endpoint.
const Node kFirst{0x02, 0x4B, 0x56, 0x00, 0x01, 0xFF};
// The last byte 0xFF wraps to 0x00 and carries into the fifth byte, 0x01 to 0x02.
const Node kSecond{0x02, 0x4B, 0x56, 0x00, 0x02, 0x00}; // the node after kFirst

class DevsimDirect : public ::testing::Test {
protected:
    // Takes the UDP port from the part after the last colon of the "direct" endpoint. Tests may
    // call Open several times to move the same client to another target node.
    void Open(DevsimProcess& devsim, const Node& target)
    {
        const QString port = devsim.Endpoint(QStringLiteral("direct")).section(u':', -1);
        ASSERT_FALSE(port.isEmpty()) << devsim.Output().toStdString();
        ComSettings settings;
        settings.Mode = ComSettings::ModeDirect;
        settings.OwnNode = kPc;
        settings.TargetNode = target;
        // Closing first lets a second Open apply the new target node instead of keeping the
        // earlier connection's settings.
        client.Close();
        client.SetComSettings(settings);
        client.SetDirectNetwork(CDirectNetwork::Loopback(kPc, static_cast<std::uint16_t>(port.toUInt())));
        client.Open();
    }

    std::uint16_t ReadOne(std::uint16_t address)
    {
        std::uint16_t value = 0;
        client.ReadHoldingRegisters(address, 1, std::span(&value, 1));
        return value;
    }

    TestProfile profile;
    CModbusInterface client;
};

} // namespace

// Each device answers frames for its own node or for every device, and keeps its own registers.
TEST_F(DevsimDirect, EachDeviceAnswersByItsNodeAndKeepsItsOwnRegisters)
{
    // Two simulated devices behind one port; the first takes the given MAC and the second the node
    // after it, as kFirst and kSecond show.
    DevsimProcess devsim({"--direct", "127.0.0.1:0", "--devices", "2", "--mac", "02:4b:56:00:01:ff", "--code", "6014"});
    EXPECT_EQ(devsim.Endpoint(QStringLiteral("node")), QStringLiteral("02:4b:56:00:01:ff"));

    Open(devsim, kSecond);
    const std::uint16_t one[] = {1};
    client.WriteMultipleRegisters(1000, 1, one);
    EXPECT_EQ(ReadOne(1000), 1);
    EXPECT_EQ(ReadOne(9600), 6014);
    Open(devsim, kFirst);
    // Still 0 after the write to kSecond, which shows each device keeps its own registers.
    EXPECT_EQ(ReadOne(1000), 0);

    Open(devsim, kEveryDevice);
    std::vector<DirectAnswer> answers;
    // Asks for up to 64 answers, more than the two devices here, so the read collects until its
    // window ends; the two records come back in node order.
    client.ReadHoldingRegistersFromAll(1000, 1, 64, answers);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].senderNode, kFirst);
    EXPECT_EQ(answers[0].values, std::vector<std::uint16_t>{0});
    EXPECT_EQ(answers[1].senderNode, kSecond);
    EXPECT_EQ(answers[1].values, std::vector<std::uint16_t>{1});

    // A node that no device has: silence.
    Open(devsim, Node{0x02, 0x4B, 0x56, 0x00, 0x09, 0x09});
    // Cleared so the emptiness check covers only the read to the unknown node.
    answers.clear();
    client.ReadHoldingRegistersFromAll(1000, 1, 64, answers);
    EXPECT_TRUE(answers.empty());
}

// Each fault hits the first request only: the first attempt fails as the fault makes it, the
// retry succeeds.
TEST_F(DevsimDirect, InjectedFaultsReachTheClientAsTheirErrors)
{
    struct Row {
        const char* fault;
        QStringList failures;
    };
    // Each fault is set with @1, so only the first request is hit. The failures list is what the
    // trace records for that attempt; an empty list means no attempt failed.
    const std::vector<Row> rows = {
        {"silence@1", {"Timeout\n"}},
        {"delay:1500@1", {"Timeout\n"}},
        {"otherpc@1", {"Timeout\n"}},
        {"oversize@1", {"Timeout\n"}},
        {"txid@1", {"Invalid transaction\n"}},
        {"exception:2@1", {"Exception 2\n"}},
        {"short@1", {"Invalid response\n"}},
        {"garbage@1", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        DevsimProcess devsim({"--direct", "127.0.0.1:0", "--code", "6001", "--fault", row.fault});
        Open(devsim, kEveryDevice);
        TraceRecorder trace;
        std::uint16_t value = 0;
        // The read must end without an error, because the retry after the faulted attempt is
        // answered.
        EXPECT_EQ(ErrorOf([&] { value = ReadOne(9600); }), QStringLiteral("(no error)"));
        EXPECT_EQ(value, 6001);
        EXPECT_EQ(trace.Failures(), row.failures);
    }
}

TEST_F(DevsimDirect, AnIgnoredWriteIsAnsweredButNotStored)
{
    DevsimProcess devsim({"--direct", "127.0.0.1:0", "--code", "6001", "--fault", "ignore@1"});
    Open(devsim, kEveryDevice);
    const std::uint16_t one[] = {1};
    EXPECT_EQ(ErrorOf([&] { client.WriteMultipleRegisters(1000, 1, one); }), QStringLiteral("(no error)"));
    // The write reported success but left the register at 0.
    EXPECT_EQ(ReadOne(1000), 0);
    // The fault was only on request 1, so this write is stored.
    client.WriteMultipleRegisters(1000, 1, one);
    EXPECT_EQ(ReadOne(1000), 1);
}

TEST_F(DevsimDirect, TheDirectOptionsAreCheckedAndDocumented)
{
    const QString program = QStringLiteral(KORVA_PROGRAM_DIR "/korva-devsim");
    ChildProcess help(program, {"--help"});
    EXPECT_EQ(help.WaitForExit(), 0);
    const QString text = help.Output();
    for (const char* option : {"--direct", "--mac", "--devices", "otherpc", "oversize"})
        EXPECT_TRUE(text.contains(QLatin1String(option))) << option;

    // Each is refused: a MAC with five bytes, zero devices, and a host name that cannot be used.
    for (const QStringList& wrong : {QStringList{"--direct", "127.0.0.1:0", "--mac", "02:4b:56:00:01"},
                                     QStringList{"--direct", "127.0.0.1:0", "--devices", "0"},
                                     QStringList{"--direct", "nowhere:0"}}) {
        ChildProcess devsim(program, wrong);
        const int code = devsim.WaitForExit();
        EXPECT_NE(code, 0) << wrong.join(u' ').toStdString();
        // -1 would mean the process did not end by itself.
        EXPECT_NE(code, -1) << "it did not end by itself";
        EXPECT_TRUE(devsim.Output().contains(QLatin1String("korva-devsim: "))) << devsim.Output().toStdString();
    }
}
