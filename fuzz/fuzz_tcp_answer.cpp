// Any bytes as a device's answer over Modbus TCP, to each kind of request the client sends: the
// client's real connect, send, staged receive and checks run against a server on loopback that
// answers with the input. Every answer is taken or refused with the client's message; nothing
// crashes, leaks or hangs.
//
// Input: byte 0 chooses the request (its low 3 bits) and whether the answer carries the
// request's transaction identifier (bit 3; the fuzzer could not guess it); byte 1 sets the
// count; the rest is the answer, MBAP header first.

#include "FuzzLanguage.h"
#include "FuzzRequest.h"
#include "../tests/support/LoopbackSocket.h"

#include "foundation/CException.h"
#include "foundation/CFileDescriptor.h"
#include "modbus/CModbusInterface.h"
#include "modbus/ComSettings.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Serves one connection per input: reads the request, sends the answer, closes.
class AnswerServer {
public:
    AnswerServer() : m_bound(LoopbackSocket::Bind(SOCK_STREAM))
    {
        std::thread([this] { Serve(); }).detach();
    }

    std::uint16_t Port() const { return m_bound.Port(); }

    void SetAnswer(std::vector<std::uint8_t> answer, bool echoTransaction)
    {
        const std::lock_guard lock(m_guard);
        m_answer = std::move(answer);
        m_echoTransaction = echoTransaction;
    }

private:
    void Serve()
    {
        for (;;) {
            CFileDescriptor connection(::accept4(m_bound.socket.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!connection)
                continue;
            // Every attempt of the client gets the same answer, until it gives up or closes.
            for (;;) {
                std::array<std::uint8_t, 260> request{};
                const ssize_t got = ::recv(connection.Get(), request.data(), request.size(), 0);
                if (got < 2)
                    break;
                std::vector<std::uint8_t> answer;
                {
                    const std::lock_guard lock(m_guard);
                    answer = m_answer;
                    if (m_echoTransaction && answer.size() >= 2) {
                        answer[0] = request[0];
                        answer[1] = request[1];
                    }
                }
                ::send(connection.Get(), answer.data(), answer.size(), MSG_NOSIGNAL);
                // Closed after the answer, so that a short answer ends the receive at once.
                ::shutdown(connection.Get(), SHUT_WR);
            }
        }
    }

    LoopbackSocket m_bound;
    std::mutex m_guard;
    std::vector<std::uint8_t> m_answer;
    bool m_echoTransaction = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LoadEnglishOnce();
    if (size < 2)
        return 0;
    static AnswerServer server;
    server.SetAnswer({data + 2, data + size}, (data[0] & 0x08) != 0);

    static CModbusInterface client;
    ComSettings settings;
    settings.Mode = ComSettings::ModeTcp;
    settings.ServerAddress = QStringLiteral("127.0.0.1");
    settings.ServicePort = QString::number(server.Port());
    client.SetComSettings(settings);

    try {
        client.Open();
        RunFuzzRequest(client, data[0], data[1]);
    } catch (const CException&) {
    }
    client.Close();
    return 0;
}
