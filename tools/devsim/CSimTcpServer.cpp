/*
 * Serves Modbus TCP for one simulated device. AcceptLoop runs on its own thread and starts one
 * thread per accepted connection. Each connection thread runs Serve until the peer closes, a frame
 * cannot be followed, the fault plan closes the connection, or the stop is raised. The connection
 * list is shared between these threads under m_guard: finished entries are joined and removed at
 * the next accept, and the destructor joins the rest.
 */
#include "CSimTcpServer.h"

#include "CFaultPlan.h"
#include "CFaultedAnswer.h"
#include "CSimDevice.h"
#include "Ipv4Address.h"

#include "foundation/CException.h"
#include "foundation/CNetworkGuard.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// Unit identifier and the largest PDU.
constexpr std::size_t kMaximumLength = 254;

// Loops until every byte is sent, since one send may take only part. MSG_NOSIGNAL turns a closed
// peer into an error rather than a SIGPIPE, and the null address suits a connected socket.
bool SendAll(int fd, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t sent = CNetworkGuard::SendTo(fd, bytes, MSG_NOSIGNAL, nullptr, 0);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(sent));
    }
    return true;
}

} // namespace

CSimTcpServer::CSimTcpServer(CSimDevice& device, int number, QString label, CFaultPlan& faults, const QString& host,
                             std::uint16_t port, Log log, bool verbose)
    : m_device(device), m_number(number), m_faults(faults), m_log(std::move(log), std::move(label), verbose)
{
    sockaddr_in address = Ipv4Address(host, port, "--tcp");

    m_listener.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int on = 1;
    ::setsockopt(m_listener.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    socklen_t length = sizeof address;
    if (!m_listener || ::bind(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0
        || ::listen(m_listener.Get(), 8) != 0
        || ::getsockname(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error(std::string("--tcp: cannot listen: ") + std::strerror(errno));
    // Read back after bind, so a request for port 0 reports the port the system chose.
    m_port = ntohs(address.sin_port);
    m_address = EndpointText(address);

    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

CSimTcpServer::~CSimTcpServer()
{
    // Every thread polling the event sees the stop.
    m_stop.Raise();
    // The accept thread is joined first so that no connection is added while the rest are joined.
    // Connection threads never take m_guard, so holding it here cannot block them.
    m_acceptThread.join();
    std::lock_guard lock(m_guard);
    for (Connection& connection : m_connections)
        connection.thread.join();
}

QString CSimTcpServer::Address() const
{
    return m_address;
}

bool CSimTcpServer::WaitReadable(int fd) const
{
    for (;;) {
        std::array<pollfd, 2> fds{{{fd, POLLIN, 0}, {m_stop.Fd(), POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Returns false when the stop is raised, even if the descriptor is readable too, and also
        // when poll fails.
        return fds[1].revents == 0;
    }
}

bool CSimTcpServer::ReadExact(int fd, std::uint8_t* buffer, std::size_t size) const
{
    std::size_t got = 0;
    while (got < size) {
        if (!WaitReadable(fd))
            return false;
        const ssize_t n = ::recv(fd, buffer + got, size - got, 0);
        // Zero means the peer closed; EINTR and EAGAIN only retry after another wait.
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            return false;
        if (n > 0)
            got += static_cast<std::size_t>(n);
    }
    return true;
}

void CSimTcpServer::AcceptLoop()
{
    while (WaitReadable(m_listener.Get())) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        CFileDescriptor connection(::accept4(m_listener.Get(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC));
        if (!connection)
            continue;
        // Answers go back to whoever connected: under the loopback-only rule nobody else may.
        try {
            CNetworkGuard::CheckDestination(reinterpret_cast<sockaddr*>(&peer), length);
        } catch (const CException& refused) {
            m_log.Problem(QStringLiteral("connection refused: %1").arg(refused.ErrorText()));
            continue;
        }
        const int on = 1;
        ::setsockopt(connection.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Called before m_guard is taken, because ReapFinished locks the mutex itself.
        ReapFinished();
        std::lock_guard lock(m_guard);
        Connection& slot = m_connections.emplace_back();
        // From here the thread owns the descriptor and closes it after Serve. It marks the slot
        // finished last, so ReapFinished joins only a thread that is done with the descriptor.
        slot.thread = std::thread([this, &slot, fd = connection.Release()] {
            Serve(fd);
            ::close(fd);
            slot.finished = true;
        });
    }
}

void CSimTcpServer::ReapFinished()
{
    std::lock_guard lock(m_guard);
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if (it->finished) {
            it->thread.join();
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
}

void CSimTcpServer::Serve(int fd)
{
    for (;;) {
        std::array<std::uint8_t, 6> header{};
        if (!ReadExact(fd, header.data(), header.size()))
            return;
        // Bytes 4 and 5 count the unit and the PDU, so a function 3 read (unit, function, address,
        // count) gives 6.
        const std::size_t length = (header[4] << 8) | header[5];
        // A frame without unit and function, or longer than any, cannot be followed: the
        // stream is lost and so is the connection.
        if (length < 2 || length > kMaximumLength) {
            m_log.Problem(QStringLiteral("request with length %1, closing the connection").arg(length));
            return;
        }
        std::vector<std::uint8_t> body(length);
        if (!ReadExact(fd, body.data(), body.size()))
            return;

        m_log.Request(body);
        const CFaultedAnswer answer(m_faults.NextRequest(m_number));
        const CFaultPlan::Effects& effects = answer.GetEffects();
        // Returning from Serve closes the connection with no answer sent.
        if (effects.close)
            return;
        // The request is consumed and left unanswered, and the connection stays open for the next
        // one.
        if (!answer.Answers())
            continue;
        const std::uint8_t unit = body[0];
        const std::vector<std::uint8_t> pdu = answer.Pdu(m_device, std::span(body).subspan(1));

        std::uint16_t id = static_cast<std::uint16_t>((header[0] << 8) | header[1]);
        // As a uint16 the decrement wraps 0 to 65535.
        if (effects.wrongTransactionId)
            --id;
        const std::size_t answerLength = 1 + pdu.size();
        const std::span<const std::uint8_t> garbage = answer.Garbage();
        std::vector<std::uint8_t> frame(garbage.begin(), garbage.end());
        // The protocol identifier in header bytes 2 and 3 is echoed as it came.
        const std::uint8_t mbap[] = {static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id & 0xFF), header[2], header[3],
                                     static_cast<std::uint8_t>(answerLength >> 8), static_cast<std::uint8_t>(answerLength & 0xFF), unit};
        frame.insert(frame.end(), std::begin(mbap), std::end(mbap));
        frame.insert(frame.end(), pdu.begin(), pdu.end());

        // Split: header, unit and function code in the first segment, the rest after the gap.
        const std::size_t first = std::min<std::size_t>(frame.size(), frame.size() - pdu.size() + 1);
        // The first segment holds the garbage, the six header bytes, the unit and one PDU byte:
        // with no garbage and a 5-byte PDU the frame is 12 bytes and first is 8. The min keeps
        // first within the frame when the PDU is empty. A failed send ends the connection.
        if (!answer.Deliver(frame, first, m_stop, [fd](std::span<const std::uint8_t> bytes) { return SendAll(fd, bytes); }))
            return;
    }
}
