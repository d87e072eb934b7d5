/*
 * Converts between the simulator's HOST text and sockaddr_in through inet_pton and inet_ntop,
 * keeping the port in network byte order, so htons on the way in pairs with ntohs on the way out.
 */
#include "Ipv4Address.h"

#include <arpa/inet.h>

#include <stdexcept>
#include <string>

sockaddr_in Ipv4Address(const QString& host, std::uint16_t port, const char* option)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Only the exact lowercase text localhost is mapped; inet_pton takes dotted decimal alone, so
    // any other name throws.
    const QByteArray hostText = host == QLatin1String("localhost") ? QByteArray("127.0.0.1") : host.toLatin1();
    if (::inet_pton(AF_INET, hostText.constData(), &address.sin_addr) != 1)
        throw std::runtime_error(std::string(option) + ": '" + host.toStdString() + "' is not an IPv4 address");
    return address;
}

QString EndpointText(const sockaddr_in& address)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return QStringLiteral("%1:%2").arg(QString::fromLatin1(text)).arg(ntohs(address.sin_port));
}
