// Any datagram as a device's answer on "Ethernet (Direct)", to a read, a write and the
// broadcast read of discovery: the client's real send and receive run on loopback against a
// peer that answers with the input. Every datagram is taken or dropped as the client's checks
// say; nothing crashes, leaks or hangs.
//
// Input: byte 0 chooses the request (low 2 bits) and whether the answer carries the request's
// transaction identifier (bit 2) and this PC's node as its destination (bit 3), which the
// fuzzer could not guess; the rest is the datagram, Direct header first. A receive that keeps
// waiting after a dropped datagram is cut short with the client's Cancel, as a user's would.

#include "FuzzLanguage.h"
#include "../tests/support/LoopbackSocket.h"

#include "foundation/CException.h"
#include "foundation/CFileDescriptor.h"
#include "modbus/CDirectNetwork.h"
#include "modbus/CModbusInterface.h"
#include "modbus/ComSettings.h"
#include "modbus/DirectAnswer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr ComSettings::NodeAddress kPc{0x02, 0x00, 0x00, 0x00, 0x00, 0x0A};

class DatagramPeer {
public:
    DatagramPeer() : m_bound(LoopbackSocket::Bind(SOCK_DGRAM))
    {
        timeval wait{0, 5000};
        ::setsockopt(m_bound.socket.Get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    std::uint16_t Port() const { return m_bound.Port(); }

    // Answers the next request with `answer`; false when none came within 5 ms.
    bool AnswerNext(std::vector<std::uint8_t> answer, bool echoTransaction, bool toThisPc)
    {
        std::array<std::uint8_t, 512> request{};
        sockaddr_in sender{};
        socklen_t length = sizeof sender;
        const ssize_t got = ::recvfrom(m_bound.socket.Get(), request.data(), request.size(), 0,
                                       reinterpret_cast<sockaddr*>(&sender), &length);
        if (got < 18)
            return false;
        if (echoTransaction && answer.size() >= 2)
            std::copy_n(request.begin(), 2, answer.begin());
        if (toThisPc && answer.size() >= 18)
            std::copy(kPc.begin(), kPc.end(), answer.begin() + 12);
        ::sendto(m_bound.socket.Get(), answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&sender), length);
        return true;
    }

private:
    LoopbackSocket m_bound;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LoadEnglishOnce();
    if (size < 1)
        return 0;
    static DatagramPeer peer;
    static CModbusInterface client;
    ComSettings settings;
    settings.Mode = ComSettings::ModeDirect;
    settings.OwnNode = kPc;
    settings.TargetNode = (data[0] & 0x03) == 3 ? ComSettings::NodeAddress{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}
                                                : ComSettings::NodeAddress{0x02, 0x4B, 0x56, 0, 0, 1};
    client.SetComSettings(settings);
    client.SetDirectNetwork(CDirectNetwork::Loopback(kPc, peer.Port()));

    // Each attempt's request gets the input as its answer; shortly after, the cancel ends a
    // receive still waiting for a datagram that will not come.
    const std::vector<std::uint8_t> answer(data + 1, data + size);
    std::atomic<bool> done{false};
    std::thread device([&] {
        while (!done) {
            if (!peer.AnswerNext(answer, (data[0] & 0x04) != 0, (data[0] & 0x08) != 0))
                continue;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            client.Cancel();
        }
    });
    std::array<std::uint16_t, 16> registers{};
    std::vector<DirectAnswer> answers;
    try {
        client.Open();
        switch (data[0] & 0x03) {
        case 0: client.ReadHoldingRegisters(9600, 16, registers); break;
        case 1: client.WriteMultipleRegisters(1000, 1, registers); break;
        case 2: client.WriteSingleCoil(3, true); break;
        default: client.ReadHoldingRegistersFromAll(9601, 16, 4, answers); break;
        }
    } catch (const CException&) {
    }
    client.Close();
    done = true;
    device.join();
    return 0;
}
