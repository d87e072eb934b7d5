/*
 * Keeps a bounded table of traffic rows fed from the recorder: Pull fetches entries past the last
 * sequence seen, drops the oldest rows beyond the recorder's capacity, then appends the new ones
 * already decoded. Clear resets the table and the recorder together and moves the sequence mark to
 * the recorder's newest. Views read through data and headerData, and the copy and save paths reuse
 * Cell, so the table, the CSV and the screen show the same texts.
 */
#include "connection/CTrafficTableModel.h"

#include "connection/CMonitorCsv.h"

namespace {

// The most rows one pull appends: a window opened on a full recorder fills over a few ticks
// rather than stall the user interface for all of it at once.
constexpr std::size_t kPullBatch = 5000;

} // namespace

CTrafficTableModel::CTrafficTableModel(CTrafficRecorder& recorder, QObject* parent)
    : QAbstractTableModel(parent), m_recorder(recorder), m_last(0),
      m_headers{QStringLiteral("time_ms"), QStringLiteral("transport"), QStringLiteral("peer"),
                QStringLiteral("direction"), QStringLiteral("decoded"), QStringLiteral("bytes")}
{
}

int CTrafficTableModel::Pull()
{
    // Since returns only entries after m_last, so each entry is pulled once and m_last must
    // advance with every batch.
    std::vector<TrafficEntry> entries = m_recorder.Since(m_last, kPullBatch);
    if (entries.empty())
        return 0;
    m_last = entries.back().sequence;
    const std::size_t bound = CTrafficRecorder::kCapacity;
    // The excess over the bound, total minus min(total, bound), never goes below zero, and the min
    // keeps it to the rows that exist: with 8 rows, 5 entries and a bound of 10, the total is 13
    // and 3 rows drop.
    const std::size_t drop = std::min(m_rows.size(), (m_rows.size() + entries.size()) - std::min(m_rows.size() + entries.size(), bound));
    // The removal comes first, so the new rows start right after the survivors and the insert
    // range below is computed on the shrunk size.
    if (drop > 0) {
        beginRemoveRows({}, 0, static_cast<int>(drop) - 1);
        m_rows.erase(m_rows.begin(), m_rows.begin() + static_cast<std::ptrdiff_t>(drop));
        endRemoveRows();
    }
    const int first = static_cast<int>(m_rows.size());
    beginInsertRows({}, first, first + static_cast<int>(entries.size()) - 1);
    for (TrafficEntry& entry : entries) {
        // Each entry is decoded once here, so data, Text and Csv never decode again.
        CTrafficDecoder::Line decoded = CTrafficDecoder::Decode(entry);
        m_rows.push_back({std::move(entry), std::move(decoded)});
    }
    endInsertRows();
    return static_cast<int>(entries.size());
}

void CTrafficTableModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    // The recorder is cleared before its last sequence is read, so the next Pull asks only for
    // entries made after the clear.
    m_recorder.Clear();
    m_last = m_recorder.LastSequence();
    endResetModel();
}

void CTrafficTableModel::SetHeaders(const QStringList& headers)
{
    // A list of the wrong length is ignored, so headerData can index m_headers by any valid
    // section.
    if (headers.size() != kColumnCount)
        return;
    m_headers = headers;
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

void CTrafficTableModel::SetAlertColour(const QVariant& colour)
{
    m_alert = colour;
    // An empty table is skipped because index(-1, …) would not be a valid range; otherwise every
    // cell's foreground is announced as changed so the views repaint.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1), {Qt::ForegroundRole});
}

QString CTrafficTableModel::Text(const std::vector<int>& rows) const
{
    QString text;
    // The indexes are table rows and must be in range: they go straight into m_rows.
    for (const int row : rows)
        text += CTrafficDecoder::FormatLine(m_rows[static_cast<std::size_t>(row)].entry) + u'\n';
    return text;
}

QString CTrafficTableModel::Csv(const std::vector<int>& rows) const
{
    // The header names the columns for programs, whatever the display language.
    QString text = CMonitorCsv::Line({QStringLiteral("time_ms"), QStringLiteral("transport"), QStringLiteral("peer"),
                                      QStringLiteral("direction"), QStringLiteral("decoded"), QStringLiteral("bytes")});
    // The cells come from Cell, the same texts the table shows, with a line break added by Line.
    for (const int row : rows) {
        QStringList cells;
        for (int column = 0; column < kColumnCount; ++column)
            cells << Cell(m_rows[static_cast<std::size_t>(row)], column);
        text += CMonitorCsv::Line(cells);
    }
    return text;
}

int CTrafficTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CTrafficTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant CTrafficTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return Cell(row, index.column());
    case Qt::ForegroundRole:
        // Only rows whose decoding reported an error take the alert colour; the rest fall back to
        // the view's default.
        if (row.decoded.error)
            return m_alert;
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == kTime)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant CTrafficTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display headers exist; any other request gets an empty QVariant.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
        return {};
    return m_headers[section];
}

QString CTrafficTableModel::Cell(const Row& row, int column) const
{
    switch (column) {
    case kTime: return CTrafficDecoder::TimeText(row.entry);
    case kTransport: return CTrafficDecoder::TransportName(row.entry.transport);
    case kPeer: return row.entry.peer;
    case kDirection: return CTrafficDecoder::DirectionText(row.entry.kind);
    case kDecoded: return row.decoded.text;
    // The raw bytes are shown as hex, next to their decoded text in kDecoded.
    case kBytes: return CTrafficDecoder::HexText(row.entry.bytes);
    default: return {};
    }
}
