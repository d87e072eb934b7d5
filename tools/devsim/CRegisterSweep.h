#pragma once
// A holding register whose value moves by itself, the way a signal strength moves while a
// technician turns an antenna or an error counter grows on a noisy line: each read of the
// register answers its current value, then the value moves one step toward one end and turns
// back there, so it sweeps between the two ends for as long as it is read.
//
//   ADDRESS:FROM:TO[:STEP]   values as signed or unsigned decimal; STEP defaults to 1

#include <QString>

#include <cstdint>
#include <optional>

class CRegisterSweep {
public:
    // nullopt with `error` set when the text is not a sweep.
    static std::optional<CRegisterSweep> Parse(const QString& text, QString* error);

    std::uint16_t GetAddress() const { return m_address; }
    std::uint16_t GetValue() const { return static_cast<std::uint16_t>(m_value); }
    // After a read: the next value.
    void Advance();

private:
    CRegisterSweep(std::uint16_t address, int from, int to, int step);

    std::uint16_t m_address;
    int m_low;
    int m_high;
    int m_value;
    int m_step; // negative while it moves down
};
