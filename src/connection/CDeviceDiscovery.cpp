/*
 * Runs discovery scans: each one builds Direct settings for the network of that moment, reads the
 * model text from every device through the class's own client, and lets the device table decide
 * which answers are new. Cancel acts on that same client from any thread.
 */
#include "connection/CDeviceDiscovery.h"

#include "connection/FindLocalNode.h"
#include "foundation/CException.h"
#include "modbus/CNetworkAdapterSource.h"
#include "modbus/DirectAnswer.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

CDeviceDiscovery::CDeviceDiscovery(std::optional<CDirectNetwork> network) : m_network(std::move(network)) {}

CDirectNetwork CDeviceDiscovery::Network() const
{
    return m_network.value_or(CDirectNetwork::ProcessDefault());
}

ComSettings::NodeAddress CDeviceDiscovery::LocalNode() const
{
    return OwnNodeAddress(Network().Adapters());
}

std::vector<DiscoveredDevice> CDeviceDiscovery::Scan()
{
    const CDirectNetwork network = Network();
    // Example: with 3 devices listed a scan waits for 4 answers; with all 64 slots filled it asks
    // for 64, never more than the table can take.
    const std::size_t wanted = std::min(m_devices.Count() + 1, CDeviceTable::kSize);

    // The unit identifier comes from the stored settings; the rest is the discovery's own.
    ComSettings settings;
    settings.Mode = ComSettings::ModeDirect;
    settings.OwnNode = OwnNodeAddress(network.Adapters());
    settings.TargetNode.fill(0xFF);

    std::vector<DirectAnswer> answers;
    try {
        m_client.SetComSettings(settings);
        m_client.SetDirectNetwork(network);
        m_client.Open();
        m_client.ReadHoldingRegistersFromAll(kModelTextAddress, kModelTextCount, wanted, answers);
    } catch (const CException&) {
        // A scan that fails or is cancelled keeps what it collected until then; the next scan
        // tries again, and the dialog shows no message for a network it cannot reach.
    }
    // Reached after success and after a caught failure alike, so the client is closed before the
    // next scan opens it.
    m_client.Close();

    std::vector<DiscoveredDevice> found;
    for (const DirectAnswer& answer : answers) {
        DeviceSlot device;
        device.node = answer.senderNode;
        // s_addr is in network byte order, so ipv4[0] is the first part of the dotted address.
        std::memcpy(device.ipv4.data(), &answer.sender.sin_addr.s_addr, device.ipv4.size());
        const auto slot = m_devices.Add(device.node, device.ipv4);
        // Duplicates, all-zero nodes and answers beyond a full table are skipped, so a device that
        // answers every scan is returned only by the first.
        if (!slot)
            continue;
        found.push_back({*slot, device, NodeText(device.node), AddressText(device.ipv4), ModelName(answer.values)});
    }
    return found;
}

void CDeviceDiscovery::Cancel()
{
    m_client.Cancel();
}

QString CDeviceDiscovery::ModelName(std::span<const std::uint16_t> values)
{
    QByteArray bytes;
    // Values beyond 16 are ignored; each word gives its low byte, then its high byte, so 0x4241
    // reads as "AB".
    for (const std::uint16_t value : values.first(std::min<std::size_t>(values.size(), kModelTextCount))) {
        bytes.append(static_cast<char>(value & 0xFF));
        bytes.append(static_cast<char>(value >> 8));
    }
    const qsizetype end = bytes.indexOf('\0');
    // The text ends at the first zero byte; without one, all the bytes are decoded.
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

QString CDeviceDiscovery::NodeText(const ComSettings::NodeAddress& node)
{
    return ComSettings::NodeText(node);
}

QString CDeviceDiscovery::AddressText(const std::array<std::uint8_t, 4>& ipv4)
{
    return QString::asprintf("%d.%d.%d.%d", ipv4[0], ipv4[1], ipv4[2], ipv4[3]);
}
