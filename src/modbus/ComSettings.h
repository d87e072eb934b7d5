#pragma once
// The communication settings record: transport, serial line, unit id, TCP server and the two
// hardware addresses of the Direct transport. Constructing a record loads the stored values
// ("ComSettings" of the user profile); only the connect step saves them.

#include <QString>

#include <array>
#include <cstdint>

struct ComSettings {
    using NodeAddress = std::array<std::uint8_t, 6>;

    enum : std::int32_t { ModeSerial = 0, ModeTcp = 1, ModeSlowSerial = 2, ModeDirect = 3 };
    // The bit rates that Baudrate 0 to 5 select.
    static constexpr std::array<std::int32_t, 6> kBaudRates{1200, 2400, 4800, 9600, 19200, 38400};

    ComSettings();

    std::int32_t Mode = ModeSerial;
    std::int32_t Address = 1;
    std::int32_t COMPort = 0;
    QString COMPortName;
    QString COMPortDisplayName;
    QString IRCOMPortName;
    QString IRCOMPortDisplayName;
    std::int32_t Baudrate = 5;
    std::int32_t Character = 1;
    std::int32_t Parity = 1;
    std::int32_t Stop = 0;
    QString ServerAddress = QStringLiteral("192.168.0.1");
    QString ServicePort = QStringLiteral("502");
    NodeAddress OwnNode{};    // never stored
    // All 0xFF for the discovery broadcast. Stored ("TargetNode", as NodeText writes it), so
    // that the connect dialog can pick the device chosen last time again.
    NodeAddress TargetNode{};

    void LoadComSettings();
    void SaveComSettings() const;

    // 1200 .. 38400 for Baudrate 0..5, else 1200.
    std::int32_t GetBaudRate() const;
    // Selects the bit rate `rate`; false, with nothing changed, for a rate not in kBaudRates.
    bool SetBaudRate(std::int32_t rate);
    // 7 or 8 for Character 0 or 1, else 7.
    std::int32_t GetDataBits() const;
    // 0 none, 1 odd, 2 even, 3 mark, 4 space.
    std::int32_t GetParity() const { return Parity; }
    // The system stop-bit code: 0 one stop bit, 2 two stop bits.
    std::int32_t GetStopBits() const;
    std::int32_t GetPortNumber() const { return COMPort + 1; }

    // "02:4b:56:00:01:02": lower-case hexadecimal, first byte first.
    static QString NodeText(const NodeAddress& node);
    // Reads what NodeText writes (either case); false, with `node` unchanged, for any other text.
    static bool ParseNode(const QString& text, NodeAddress& node);
};
