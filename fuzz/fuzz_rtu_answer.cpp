// Any bytes as a device's answer on the configuration cable (Modbus RTU), to each kind of
// request: the client's real serial port code (a pseudo-terminal) and its staged reader and CRC
// check run against the input. Every answer is taken or refused with the client's message;
// nothing crashes, leaks or hangs.
//
// Input: byte 0 chooses the request (low 3 bits) and whether the harness appends the answer's
// correct CRC (bit 3; the fuzzer could not guess it); byte 1 sets the count; the rest is the
// answer from the unit address on. The far end hangs up after answering, so that a short answer
// ends the read at once instead of after the time-out.

#include "FuzzLanguage.h"

#include "connection/ComSettings.h"
#include "modbus/CException.h"
#include "modbus/CFileDescriptor.h"
#include "modbus/CModbusInterface.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

std::uint16_t Crc(const std::vector<std::uint8_t>& bytes)
{
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LoadEnglishOnce();
    if (size < 2)
        return 0;
    int master = -1;
    int slave = -1;
    std::array<char, 64> name{};
    if (::openpty(&master, &slave, name.data(), nullptr, nullptr) != 0)
        return 0;
    CFileDescriptor farEnd(master);
    // The client opens the port by its name; the harness's own handle on it is not needed.
    ::close(slave);
    termios raw{};
    ::tcgetattr(farEnd.Get(), &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(farEnd.Get(), TCSANOW, &raw);

    std::vector<std::uint8_t> answer(data + 2, data + size);
    if (data[0] & 0x08) {
        const std::uint16_t crc = Crc(answer);
        answer.push_back(static_cast<std::uint8_t>(crc & 0xFF));
        answer.push_back(static_cast<std::uint8_t>(crc >> 8));
    }
    // The device: waits for the request, answers, hangs up.
    std::thread device([&] {
        pollfd wait{farEnd.Get(), POLLIN, 0};
        if (::poll(&wait, 1, 2000) > 0) {
            std::array<std::uint8_t, 300> request{};
            (void)::read(farEnd.Get(), request.data(), request.size());
            (void)::write(farEnd.Get(), answer.data(), answer.size());
            ::tcdrain(farEnd.Get());
        }
        farEnd.Reset();
    });

    CModbusInterface client;
    ComSettings settings;
    settings.Mode = ComSettings::ModeSerial;
    settings.COMPortName = QString::fromLocal8Bit(name.data());
    settings.Baudrate = 5;
    client.SetComSettings(settings);
    const std::uint16_t count = static_cast<std::uint16_t>(1 + data[1] % 125);
    std::array<std::uint16_t, 125> registers{};
    std::array<std::uint8_t, 250> bits{};
    try {
        client.Open();
        switch (data[0] & 0x07) {
        case 0: client.ReadHoldingRegisters(9600, count, registers); break;
        case 1: client.ReadCoils(0, count, bits); break;
        case 2: client.ReadDiscreteInputs(0, count, bits); break;
        case 3: client.WriteMultipleRegisters(1000, count, registers); break;
        default: client.WriteSingleCoil(3, (data[0] & 0x10) != 0); break;
        }
    } catch (const CException&) {
    }
    client.Close();
    device.join();
    return 0;
}
