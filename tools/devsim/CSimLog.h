#pragma once
// A server's lines on the simulator's log, each led by the server's label ("tcp", "tcp[2]",
// "rtu", "direct"): its problems always, and with --verbose each request as it arrived, in
// hexadecimal. Tests and scripts wait for the request lines, so their form stays as it is.

#include <QString>

#include <cstdint>
#include <functional>
#include <span>

class CSimLog {
public:
    using Sink = std::function<void(const QString&)>;

    CSimLog(Sink sink, QString label, bool verbose);

    // "LABEL: TEXT".
    void Problem(const QString& text) const;
    // "LABEL: request HEX", or "LABEL: request ORIGIN: HEX" where the transport tells where
    // the request came from; only when verbose.
    void Request(std::span<const std::uint8_t> request, const QString& origin = {}) const;

    // "01 03 25 80": bytes as the log shows them.
    static QString Hex(std::span<const std::uint8_t> bytes);

private:
    Sink m_sink;
    QString m_label;
    bool m_verbose;
};
