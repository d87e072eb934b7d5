#pragma once
// The requests a korva-devsim started with --verbose has served, read back from its report
// lines ("korva-devsim: tcp: request 01 10 03 e8 00 01 02 00 01", "korva-devsim: direct: request
// from HOST:PORT node N for N: 01 03 25 80 00 01"), so that a test can check what reached the
// device and in which order.

#include "../modbus/DevsimProcess.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

namespace app_test {

struct DevsimRequest {
    std::uint8_t function = 0;
    std::uint16_t address = 0;
    // Function 16: the registers written; functions 5 and 6: the value written (0xFF00 for a
    // coil switched on).
    std::vector<std::uint16_t> words;
    // Registers or bits asked for or written; 1 for functions 5 and 6.
    std::uint16_t count = 0;

    bool IsWrite() const { return function == 5 || function == 6 || function == 15 || function == 16; }
    bool operator==(const DevsimRequest&) const = default;
};

// Everything the simulator has reported up to now. A client's transaction has ended only after
// the simulator reported its request, so once the client is done the report is complete.
inline QString DrainOutput(modbus_test::DevsimProcess& devsim)
{
    QString output = devsim.Output();
    for (QString again = devsim.Output(); again != output; again = devsim.Output())
        output = again;
    return output;
}

// The report lines of the device `number` of a simulator serving several TCP devices.
inline QString TcpDeviceSource(int number)
{
    return QStringLiteral("tcp\\[%1\\]").arg(number);
}

// `source`: a pattern for the start of the report lines to take (TcpDeviceSource for one
// device of several).
inline std::vector<DevsimRequest> ServedRequests(modbus_test::DevsimProcess& devsim,
                                                 const QString& source = QStringLiteral("(?:tcp|rtu|direct)"))
{
    // Direct reports name the sender and the nodes before the request.
    const QRegularExpression line(QStringLiteral("%1: request (?:from \\S+ node \\S+ for \\S+: )?((?:[0-9a-f]{2} ?)+)$").arg(source),
                                  QRegularExpression::MultilineOption);
    std::vector<DevsimRequest> requests;
    for (auto it = line.globalMatch(DrainOutput(devsim)); it.hasNext();) {
        std::vector<std::uint8_t> bytes;
        for (const QString& byte : it.next().captured(1).split(u' ', Qt::SkipEmptyParts))
            bytes.push_back(static_cast<std::uint8_t>(byte.toUInt(nullptr, 16)));
        // Reports start with the unit identifier; then function, address.
        if (bytes.size() < 4)
            continue;
        DevsimRequest request;
        request.function = bytes[1];
        request.address = static_cast<std::uint16_t>((bytes[2] << 8) | bytes[3]);
        if (request.function == 5 || request.function == 6)
            request.count = 1;
        else if (bytes.size() >= 6)
            request.count = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
        // The byte count bounds the data: an RTU report goes on with the CRC.
        if ((request.function == 5 || request.function == 6) && bytes.size() >= 6)
            request.words.push_back(static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]));
        if (request.function == 16 && bytes.size() > 7)
            for (std::size_t i = 7; i + 1 < bytes.size() && i < 7u + bytes[6]; i += 2)
                request.words.push_back(static_cast<std::uint16_t>((bytes[i] << 8) | bytes[i + 1]));
        requests.push_back(std::move(request));
    }
    return requests;
}

inline std::vector<DevsimRequest> WritesAmong(const std::vector<DevsimRequest>& requests)
{
    std::vector<DevsimRequest> writes;
    for (const DevsimRequest& request : requests)
        if (request.IsWrite())
            writes.push_back(request);
    return writes;
}

// (coil, value on the wire) of every single-coil write the device served, in order; -1 for a
// write that carried no value.
inline std::vector<std::pair<int, int>> CoilWrites(modbus_test::DevsimProcess& devsim)
{
    std::vector<std::pair<int, int>> writes;
    for (const DevsimRequest& request : WritesAmong(ServedRequests(devsim)))
        if (request.function == 5)
            writes.emplace_back(request.address, request.words.empty() ? -1 : request.words[0]);
    return writes;
}

} // namespace app_test
