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
#include "FuzzRequest.h"

#include "foundation/CException.h"
#include "foundation/CFileDescriptor.h"
#include "modbus/CModbusCrc.h"
#include "modbus/CModbusInterface.h"
#include "modbus/ComSettings.h"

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
        CModbusCrc::Append(answer);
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
    try {
        client.Open();
        RunFuzzRequest(client, data[0], data[1]);
    } catch (const CException&) {
    }
    client.Close();
    device.join();
    return 0;
}
