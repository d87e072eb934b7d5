/*
 * Formats each line as the label, a colon and the text, and hands it to the sink; request lines go
 * out only when verbose.
 */
#include "CSimLog.h"

#include <QByteArray>

CSimLog::CSimLog(Sink sink, QString label, bool verbose) : m_sink(std::move(sink)), m_label(std::move(label)), m_verbose(verbose)
{
}

void CSimLog::Problem(const QString& text) const
{
    m_sink(QStringLiteral("%1: %2").arg(m_label, text));
}

void CSimLog::Request(std::span<const std::uint8_t> request, const QString& origin) const
{
    if (!m_verbose)
        return;
    if (origin.isEmpty())
        m_sink(QStringLiteral("%1: request %2").arg(m_label, Hex(request)));
    else
        m_sink(QStringLiteral("%1: request %2: %3").arg(m_label, origin, Hex(request)));
}

QString CSimLog::Hex(std::span<const std::uint8_t> bytes)
{
    // toHex with a space separator gives two lowercase digits per byte, as in 01 03 25 80.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex(' '));
}
