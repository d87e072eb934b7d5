#pragma once
// The IPv4 addresses of the simulator's network servers: the HOST that --tcp and --direct take,
// as a socket address, and an address as the simulator prints it.

#include <QString>

#include <netinet/in.h>

#include <cstdint>

// HOST, an IPv4 address or "localhost", with `port`. Throws std::runtime_error, naming
// `option`, when HOST is neither.
sockaddr_in Ipv4Address(const QString& host, std::uint16_t port, const char* option);

// "127.0.0.1:5020".
QString EndpointText(const sockaddr_in& address);
