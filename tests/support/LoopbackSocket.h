#pragma once
// A socket bound to a free port of 127.0.0.1, for the peers that tests and fuzzing harnesses
// put on loopback in place of a device or a network. A stream socket also listens.

#include "foundation/CFileDescriptor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <stdexcept>

struct LoopbackSocket {
    CFileDescriptor socket;
    sockaddr_in address{}; // 127.0.0.1 and the port it got

    std::uint16_t Port() const { return ntohs(address.sin_port); }

    // `type` is SOCK_STREAM or SOCK_DGRAM. Throws when loopback cannot be had.
    static LoopbackSocket Bind(int type)
    {
        LoopbackSocket bound;
        bound.socket.Reset(::socket(AF_INET, type | SOCK_CLOEXEC, 0));
        bound.address.sin_family = AF_INET;
        bound.address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof bound.address;
        auto* address = reinterpret_cast<sockaddr*>(&bound.address);
        if (!bound.socket || ::bind(bound.socket.Get(), address, length) != 0
            || (type == SOCK_STREAM && ::listen(bound.socket.Get(), 8) != 0)
            || ::getsockname(bound.socket.Get(), address, &length) != 0)
            throw std::runtime_error("cannot bind a socket on loopback");
        return bound;
    }
};
