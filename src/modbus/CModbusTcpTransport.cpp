#include "modbus/CModbusTcpTransport.h"

#include "foundation/CMessageFormatter.h"
#include "foundation/CNetworkGuard.h"
#include "foundation/CObserver.h"
#include "foundation/CPrivateException.h"
#include "modbus/CBlockingCall.h"
#include "modbus/CCancelEvent.h"
#include "modbus/CTimerThread.h"
#include "modbus/ComSettings.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>

std::atomic<std::uint16_t> CModbusTcpTransport::s_transactionCounter{0};
std::atomic<std::chrono::milliseconds> CModbusTcpTransport::s_watchdogTime{kWatchdogTime};

namespace {

[[noreturn]] void ThrowTcpError(int systemError)
{
    throw CPrivateException("mbio.tcperr", CMessageFormatter(systemError).GetText());
}

// Waits until `fd` is ready for `events` or the cancel event fires. False when cancelled or
// when polling fails.
bool WaitReady(int fd, short events, const CCancelEvent& cancel)
{
    for (;;) {
        std::array<pollfd, 2> fds{{{fd, events, 0}, {cancel.Fd(), POLLIN, 0}}};
        const int ready = ::poll(fds.data(), fds.size(), -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (fds[1].revents != 0)
            return false;
        if (fds[0].revents != 0)
            return true;
    }
}

} // namespace

CModbusTcpTransport::CModbusTcpTransport(const ComSettings& settings, CCancelEvent& cancel,
                                         CObserver& watchdogObserver)
    : CModbusTransport(TrafficEntry::Transport::Tcp, CTrafficTap::PeerOf(settings)), m_cancel(cancel),
      m_watchdogTime(WatchdogTime())
{
    Connect(settings);
    m_watchdog = std::make_unique<CTimerThread>();
    m_watchdog->AddObserver(watchdogObserver);
}

CModbusTcpTransport::~CModbusTcpTransport()
{
    // The watchdog's thread ends before the socket closes, so no tick can reach a closed client.
    if (m_watchdog)
        m_watchdog->Shutdown();
}

void CModbusTcpTransport::Connect(const ComSettings& settings)
{
    m_socket.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
    if (!m_socket)
        ThrowTcpError(errno);

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const QByteArray host = settings.ServerAddress.toLocal8Bit();
    const QByteArray service = settings.ServicePort.toLocal8Bit();
    const int resolved = ::getaddrinfo(host.constData(), service.constData(), &hints, &found);
    if (resolved != 0) {
        const int systemError = errno;
        m_socket.Reset();
        if (resolved == EAI_SYSTEM)
            ThrowTcpError(systemError);
        throw CPrivateException("mbio.tcperr", QString::fromLocal8Bit(::gai_strerror(resolved)));
    }
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);

    // The connect waits for its outcome, but a Cancel from the user interface can end it: a
    // host that drops the connection attempt would otherwise hold the worker for minutes.
    const int flags = ::fcntl(m_socket.Get(), F_GETFL);
    ::fcntl(m_socket.Get(), F_SETFL, flags | O_NONBLOCK);
    int error = 0;
    if (CNetworkGuard::Connect(m_socket.Get(), list->ai_addr, list->ai_addrlen) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            CBlockingCall call(m_cancel);
            if (WaitReady(m_socket.Get(), POLLOUT, m_cancel)) {
                socklen_t length = sizeof error;
                if (::getsockopt(m_socket.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                    error = errno;
            } else {
                error = ECANCELED;
            }
        }
    }
    if (error != 0) {
        Traffic().Event(TrafficEntry::Kind::Refused, static_cast<std::uint32_t>(error));
        m_socket.Reset();
        ThrowTcpError(error);
    }
    ::fcntl(m_socket.Get(), F_SETFL, flags);

    // Requests and answers are a few bytes each: they must go out at once, not wait for more.
    const int on = 1;
    ::setsockopt(m_socket.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

std::uint16_t CModbusTcpTransport::SendRequest(std::span<const std::uint8_t> request)
{
    const std::uint16_t id = ++s_transactionCounter;
    m_lastId = id;
    // Any request fits on the stack: no allocation per request.
    std::array<std::uint8_t, kHeaderLength + 512> buffer;
    const std::size_t size = request.size();
    if (size > buffer.size() - kHeaderLength)
        throw std::length_error("Modbus request longer than any function makes");
    buffer[0] = static_cast<std::uint8_t>(id >> 8);
    buffer[1] = static_cast<std::uint8_t>(id & 0xFF);
    buffer[2] = 0;
    buffer[3] = 0;
    buffer[4] = static_cast<std::uint8_t>(size >> 8);
    buffer[5] = static_cast<std::uint8_t>(size & 0xFF);
    std::copy_n(request.begin(), size, buffer.begin() + kHeaderLength);
    const std::span<const std::uint8_t> frame(buffer.data(), kHeaderLength + size);

    DiscardWaitingInput();
    Traffic().Sent(frame);
    // A failed send is not reported here: it shows as a receive that gets nothing.
    std::span<const std::uint8_t> rest(frame);
    while (!rest.empty()) {
        const ssize_t sent = CNetworkGuard::SendTo(m_socket.Get(), rest, MSG_NOSIGNAL, nullptr, 0);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            break;
        rest = rest.subspan(static_cast<std::size_t>(sent));
    }
    return id;
}

void CModbusTcpTransport::SetResponseTimeout(std::chrono::milliseconds, std::size_t) {}

ModbusReply CModbusTcpTransport::ReceiveResponse(std::size_t, DirectAnswer*)
{
    // One watchdog time for the whole receive, late answers passed over included.
    CBlockingCall call(m_cancel, *m_watchdog, m_watchdogTime);
    for (;;) {
        bool silent = false;
        ModbusReply reply = ReceiveFrame(silent);
        if (silent) {
            // The answer may yet come, after the next request: it must not pass for that one's.
            m_owed.push_back(m_lastId);
            constexpr std::size_t kMostOwed = 16;
            if (m_owed.size() > kMostOwed)
                m_owed.erase(m_owed.begin());
            return reply;
        }
        // Only a whole frame is known to be over; anything else leaves the stream in doubt.
        if (reply.outcome != ModbusReply::Outcome::Complete || reply.transactionId == m_lastId
            || !TakeOwed(reply.transactionId))
            return reply;
    }
}

bool CModbusTcpTransport::TakeOwed(std::uint16_t id)
{
    const auto owed = std::find(m_owed.begin(), m_owed.end(), id);
    if (owed == m_owed.end())
        return false;
    m_owed.erase(owed);
    return true;
}

ModbusReply CModbusTcpTransport::ReceiveFrame(bool& silent)
{
    ModbusReply reply;
    // The answer is not there yet just after the request: wait before the first read.
    std::array<std::uint8_t, kHeaderLength> header{};
    const std::size_t headerBytes = ReadExact(header, true);
    silent = headerBytes == 0;
    if (headerBytes < header.size())
        return reply;
    reply.transactionId = static_cast<std::uint16_t>((header[0] << 8) | header[1]);
    reply.protocolId = static_cast<std::uint16_t>((header[2] << 8) | header[3]);
    const std::size_t length = (static_cast<std::size_t>(header[4]) << 8) | header[5];
    // A header alone carries no answer at all.
    if (length == 0)
        return reply;
    // More than any Modbus frame can hold: the length cannot be trusted, so nothing after the
    // header is read as this answer. What follows is discarded before the next request.
    if (length > kMaximumLength) {
        reply.outcome = ModbusReply::Outcome::Incomplete;
        return reply;
    }
    reply.payload.resize(length);
    // The rest usually came with the header: read at once, wait only when it did not.
    const std::size_t got = ReadExact(reply.payload, false);
    reply.payload.resize(got);
    reply.outcome = got == length ? ModbusReply::Outcome::Complete : ModbusReply::Outcome::Incomplete;
    return reply;
}

bool CModbusTcpTransport::IsWatchdog(const void* source) const
{
    return source == m_watchdog.get();
}

std::size_t CModbusTcpTransport::ReadExact(std::span<std::uint8_t> buffer, bool waitFirst)
{
    std::size_t got = 0;
    bool wait = waitFirst;
    while (got < buffer.size()) {
        if (wait && !WaitReady(m_socket.Get(), POLLIN, m_cancel))
            break;
        wait = true;
        const ssize_t n = ::recv(m_socket.Get(), buffer.data() + got, buffer.size() - got, MSG_DONTWAIT);
        if (n > 0)
            got += static_cast<std::size_t>(n);
        else if (n == 0)
            break;
        else if (errno != EAGAIN && errno != EINTR)
            break;
    }
    Traffic().Received(buffer.first(got));
    return got;
}

void CModbusTcpTransport::DiscardWaitingInput()
{
    // Bounded, so that a peer that never stops sending cannot hold the request back for ever.
    constexpr std::size_t kLimit = 64 * 1024;
    std::array<std::uint8_t, 512> scratch{};
    for (std::size_t discarded = 0; discarded < kLimit;) {
        const ssize_t n = ::recv(m_socket.Get(), scratch.data(), scratch.size(), MSG_DONTWAIT);
        if (n <= 0)
            break;
        Traffic().Discarded(std::span(scratch).first(static_cast<std::size_t>(n)));
        discarded += static_cast<std::size_t>(n);
    }
}

std::uint16_t CModbusTcpTransport::LastTransactionId()
{
    return s_transactionCounter.load();
}

void CModbusTcpTransport::SetLastTransactionId(std::uint16_t value)
{
    s_transactionCounter.store(value);
}

std::chrono::milliseconds CModbusTcpTransport::WatchdogTime()
{
    return s_watchdogTime.load();
}

void CModbusTcpTransport::SetWatchdogTime(std::chrono::milliseconds time)
{
    s_watchdogTime.store(time);
}
