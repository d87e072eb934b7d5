/*
 * Serves Modbus over UDP for a set of simulated devices that share one socket. The constructor
 * binds the socket and starts one thread in Run, which waits on the socket and the stop event and
 * passes each datagram to Serve. Serve checks the Direct header, picks the members that the
 * destination node names, asks the fault plan once per frame, and sends each picked member's
 * answer back to the sender through SendTo. The destructor raises the stop event and joins the
 * thread.
 */
#include "CSimDirectServer.h"

#include "CFaultPlan.h"
#include "CFaultedAnswer.h"
#include "CSimDevice.h"
#include "Ipv4Address.h"

#include "foundation/CException.h"
#include "foundation/CNetworkGuard.h"

#include <QRegularExpression>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

// Offsets of the Direct header; the request (unit identifier onwards) follows it.
constexpr std::size_t kHeader = 18;
// The transaction identifier takes bytes 0 and 1, then come protocol (2, 3), length (4, 5), source
// node (6 to 11) and destination node (12 to 17): 18 bytes in all.
constexpr std::size_t kProtocol = 2;
constexpr std::size_t kLength = 4;
constexpr std::size_t kSource = 6;
constexpr std::size_t kDestination = 12;
// The largest datagram read: a header and the longest Modbus request, with room to spare.
constexpr std::size_t kMaximumDatagram = 1024;
// Bytes an oversized answer carries beyond its data.
constexpr std::size_t kOversizeTail = 16;

CSimDirectServer::Node NodeAt(std::span<const std::uint8_t> frame, std::size_t offset)
{
    CSimDirectServer::Node node{};
    std::copy_n(frame.begin() + static_cast<std::ptrdiff_t>(offset), node.size(), node.begin());
    return node;
}

} // namespace

CSimDirectServer::CSimDirectServer(std::vector<Member> members, CFaultPlan& faults, const QString& host,
                                   std::uint16_t port, Log log, bool verbose)
    : m_members(std::move(members)), m_faults(faults), m_log(std::move(log), QStringLiteral("direct"), verbose)
{
    sockaddr_in address = Ipv4Address(host, port, "--direct");

    m_socket.Reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
    socklen_t length = sizeof address;
    // Calling getsockname after bind reads back the port the system chose when port is 0, so
    // Address reports the real one.
    if (!m_socket || ::bind(m_socket.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0
        || ::getsockname(m_socket.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error(std::string("--direct: cannot bind: ") + std::strerror(errno));
    m_address = EndpointText(address);

    // The thread is started last, once the socket and address are set, because Run uses them at
    // once.
    m_thread = std::thread([this] { Run(); });
}

CSimDirectServer::~CSimDirectServer()
{
    m_stop.Raise();
    m_thread.join();
}

bool CSimDirectServer::ParseNode(const QString& text, Node& node)
{
    // The pattern takes exactly six pairs of hex digits split by colons, so the split below always
    // yields six parts; 02:00:00:00:00:01 gives bytes 2, 0, 0, 0, 0, 1.
    static const QRegularExpression pattern(QStringLiteral("^([0-9a-fA-F]{2})(?::([0-9a-fA-F]{2})){5}$"));
    if (!pattern.match(text).hasMatch())
        return false;
    const QStringList parts = text.split(u':');
    for (std::size_t i = 0; i < node.size(); ++i)
        node[i] = static_cast<std::uint8_t>(parts[static_cast<qsizetype>(i)].toUInt(nullptr, 16));
    return true;
}

QString CSimDirectServer::NodeText(const Node& node)
{
    return QString::asprintf("%02x:%02x:%02x:%02x:%02x:%02x", node[0], node[1], node[2], node[3], node[4], node[5]);
}

CSimDirectServer::Node CSimDirectServer::NextNode(Node node, unsigned steps)
{
    // Reads the six bytes as one 48-bit number, high byte first, adds steps, and writes the low
    // six bytes back. For example, 02:00:00:00:00:ff plus 1 gives 02:00:00:00:01:00, and a sum
    // past ff:ff:ff:ff:ff:ff keeps only its low six bytes.
    std::uint64_t value = 0;
    for (const std::uint8_t byte : node)
        value = (value << 8) | byte;
    value += steps;
    for (std::size_t i = node.size(); i-- > 0; value >>= 8)
        node[i] = static_cast<std::uint8_t>(value & 0xFF);
    return node;
}

void CSimDirectServer::Run()
{
    std::vector<std::uint8_t> buffer(kMaximumDatagram);
    for (;;) {
        pollfd fds[] = {{m_socket.Get(), POLLIN, 0}, {m_stop.Fd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The stop event ends the loop even when a datagram is also waiting.
        if (fds[1].revents != 0)
            return;
        sockaddr_in sender{};
        socklen_t length = sizeof sender;
        // A datagram longer than the buffer is cut to the buffer's size, and the cut frame then
        // fails the length check in Serve.
        const ssize_t size = ::recvfrom(m_socket.Get(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                                        reinterpret_cast<sockaddr*>(&sender), &length);
        if (size < 0)
            continue;
        Serve(std::span<const std::uint8_t>(buffer).first(static_cast<std::size_t>(size)), sender);
    }
}

void CSimDirectServer::Serve(std::span<const std::uint8_t> frame, const sockaddr_in& sender)
{
    const QString from = EndpointText(sender);
    // A Direct frame: protocol FF FF, a length that counts the bytes after the header, and at
    // least a unit identifier and a function code after it.
    if (frame.size() < kHeader + 2 || frame[kProtocol] != 0xFF || frame[kProtocol + 1] != 0xFF
        || frame[kLength] != 0 || frame[kLength + 1] != frame.size() - kHeader) {
        // Reached when, for example, a 24-byte frame (unit, function code and four data bytes
        // after the header) declares any length other than 00 06.
        m_log.Problem(QStringLiteral("not a request from %1: %2").arg(from, CSimLog::Hex(frame)));
        return;
    }
    const Node source = NodeAt(frame, kSource);
    const Node destination = NodeAt(frame, kDestination);
    m_log.Request(frame.subspan(kHeader), QStringLiteral("from %1 node %2 for %3").arg(from, NodeText(source), NodeText(destination)));

    std::vector<const Member*> addressed;
    // A destination of all ones is a broadcast: every member answers, each with a datagram of its
    // own, in member order.
    const bool everyone = std::all_of(destination.begin(), destination.end(), [](std::uint8_t b) { return b == 0xFF; });
    for (const Member& member : m_members)
        if (everyone || member.node == destination)
            addressed.push_back(&member);
    // When no member has the destination node, the frame gets no answer and draws nothing from the
    // fault plan.
    if (addressed.empty())
        return;

    // One fault decision is taken per frame, however many members answer it.
    const CFaultedAnswer answer(m_faults.NextRequest());
    if (!answer.Answers() || !answer.WaitDelay(m_stop))
        return;
    // The garbage goes as a datagram of its own, ahead of the answers.
    if (!answer.Garbage().empty())
        SendTo(answer.Garbage(), sender);
    const CFaultPlan::Effects& effects = answer.GetEffects();

    const std::uint8_t unit = frame[kHeader];
    const auto request = frame.subspan(kHeader + 1);
    // The identifier is echoed from bytes 0 and 1; as a uint16 the decrement wraps 0 to 65535.
    std::uint16_t id = static_cast<std::uint16_t>((frame[0] << 8) | frame[1]);
    if (effects.wrongTransactionId)
        --id;
    Node answerTo = source;
    // Flipping the last byte names a destination node other than the sender's, while the datagram
    // still goes to the sender's address.
    if (effects.otherPc)
        answerTo.back() ^= 0xFF;

    for (const Member* member : addressed) {
        std::vector<std::uint8_t> pdu = answer.Pdu(*member->device, request);
        if (effects.oversize)
            pdu.insert(pdu.end(), kOversizeTail, 0);

        // The length counts the unit identifier and the PDU, including any oversize zeros: a
        // 5-byte PDU gives 6.
        const std::size_t length = 1 + pdu.size();
        std::vector<std::uint8_t> answer{static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id & 0xFF), 0xFF, 0xFF,
                                         static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF)};
        answer.insert(answer.end(), member->node.begin(), member->node.end());
        answer.insert(answer.end(), answerTo.begin(), answerTo.end());
        answer.push_back(unit);
        answer.insert(answer.end(), pdu.begin(), pdu.end());
        SendTo(answer, sender);
    }
}

void CSimDirectServer::SendTo(std::span<const std::uint8_t> datagram, const sockaddr_in& sender)
{
    // Answers go back to the sender only; under the loopback-only rule the guard refuses any
    // other than loopback.
    try {
        CNetworkGuard::SendTo(m_socket.Get(), datagram, 0, reinterpret_cast<const sockaddr*>(&sender), sizeof sender);
    } catch (const CException& refused) {
        m_log.Problem(QStringLiteral("answer refused: %1").arg(refused.ErrorText()));
    }
}
