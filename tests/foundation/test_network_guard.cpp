// ctest-label: integration
// With KORVA_LOOPBACK_ONLY=1 (always set for tests) a connect or datagram send to an address
// outside loopback is refused before anything leaves the process; loopback works as usual.

#include "foundation/CFileDescriptor.h"
#include "foundation/CNetworkGuard.h"
#include "foundation/CPrivateException.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstdlib>

namespace {

// The port goes into network byte order, and the text address is parsed with inet_pton.
sockaddr_in Ipv4(const char* address, std::uint16_t port)
{
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    inet_pton(AF_INET, address, &in.sin_addr);
    return in;
}

// The documentation range: never a real host, and refused before it could be tried.
constexpr const char* kOutside = "192.0.2.1";

class NetworkGuard : public ::testing::Test {
protected:
    // Each test here depends on the guard being on. The ASSERT in SetUp stops the test body from
    // running when it is off.
    void SetUp() override { ASSERT_TRUE(CNetworkGuard::LoopbackOnly()) << "the test runner must set KORVA_LOOPBACK_ONLY=1"; }
};

TEST_F(NetworkGuard, RefusesAConnectOutsideLoopbackBeforeTrying)
{
    CFileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in outside = Ipv4(kOutside, 502);
    // errno is cleared first, so any failed system call made inside Connect would leave a nonzero
    // value behind.
    errno = 0;
    EXPECT_THROW(CNetworkGuard::Connect(socket.Get(), reinterpret_cast<const sockaddr*>(&outside), sizeof outside),
                 CPrivateException);
    EXPECT_EQ(errno, 0) << "the system call must not have been made";
    // The socket was never used: it can still connect elsewhere, so no attempt is pending.
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ASSERT_EQ(::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&local), &length), 0);
    // A socket that has never been bound or connected reports port 0. Any connect attempt would
    // have given it a local port.
    EXPECT_EQ(local.sin_port, 0) << "a connect attempt would have bound a local port";
}

TEST_F(NetworkGuard, RefusesDatagramsOutsideLoopbackAndLetsLoopbackThrough)
{
    CFileDescriptor receiver(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in bound = Ipv4("127.0.0.1", 0);
    ASSERT_EQ(::bind(receiver.Get(), reinterpret_cast<sockaddr*>(&bound), sizeof bound), 0);
    socklen_t length = sizeof bound;
    ASSERT_EQ(::getsockname(receiver.Get(), reinterpret_cast<sockaddr*>(&bound), &length), 0);

    CFileDescriptor sender(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const std::array<std::uint8_t, 3> payload{1, 2, 3};
    // The broadcast address is refused too, because only loopback is let through.
    for (const char* address : {kOutside, "255.255.255.255"}) {
        const sockaddr_in outside = Ipv4(address, 502);
        EXPECT_THROW(CNetworkGuard::SendTo(sender.Get(), payload, 0, reinterpret_cast<const sockaddr*>(&outside), sizeof outside),
                     CPrivateException) << address;
        msghdr message{};
        message.msg_name = const_cast<sockaddr_in*>(&outside);
        message.msg_namelen = sizeof outside;
        // The same check applies to sendmsg, through the address held in msg_name.
        EXPECT_THROW(CNetworkGuard::SendMessage(sender.Get(), &message, 0), CPrivateException) << address;
    }

    // A loopback send goes out normally and returns the three bytes sent, and the receiver gets
    // all three.
    EXPECT_EQ(CNetworkGuard::SendTo(sender.Get(), payload, 0, reinterpret_cast<const sockaddr*>(&bound), sizeof bound), 3);
    std::array<std::uint8_t, 8> received{};
    EXPECT_EQ(::recv(receiver.Get(), received.data(), received.size(), 0), 3);
}

TEST_F(NetworkGuard, KnowsWhatLoopbackIs)
{
    struct Case { const char* address; bool loopback; };
    for (const Case c : {Case{"127.0.0.1", true}, Case{"127.255.0.9", true}, Case{"128.0.0.1", false},
                         Case{"0.0.0.0", false}, Case{kOutside, false}}) {
        const sockaddr_in in = Ipv4(c.address, 1);
        EXPECT_EQ(CNetworkGuard::IsLoopback(reinterpret_cast<const sockaddr*>(&in), sizeof in), c.loopback) << c.address;
    }
    sockaddr_in6 in6{};
    in6.sin6_family = AF_INET6;
    in6.sin6_addr = in6addr_loopback;
    EXPECT_TRUE(CNetworkGuard::IsLoopback(reinterpret_cast<const sockaddr*>(&in6), sizeof in6));
    // An IPv4-mapped IPv6 address counts by its IPv4 part.
    inet_pton(AF_INET6, "::ffff:127.0.0.1", &in6.sin6_addr);
    EXPECT_TRUE(CNetworkGuard::IsLoopback(reinterpret_cast<const sockaddr*>(&in6), sizeof in6));
    inet_pton(AF_INET6, "2001:db8::1", &in6.sin6_addr);
    EXPECT_FALSE(CNetworkGuard::IsLoopback(reinterpret_cast<const sockaddr*>(&in6), sizeof in6));
    const sockaddr_in truncated = Ipv4("127.0.0.1", 1);
    // A length of 4 covers only the family and port, not the address, so the address cannot be
    // judged and the answer is false.
    EXPECT_FALSE(CNetworkGuard::IsLoopback(reinterpret_cast<const sockaddr*>(&truncated), 4));
}

} // namespace
