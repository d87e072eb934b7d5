#pragma once
// The traffic log as a table for the traffic window: one row per entry of the recorder, decoded
// once when it arrives. The window pulls new entries on a timer, so a busy exchange never
// makes the user-interface thread wait on the transports; the rows stop at the recorder's
// bound, oldest dropped first.
//
// Also what the window copies and saves: the rows as text lines (those of korva-cli --trace)
// or as CSV.

#include "modbus/CTrafficDecoder.h"
#include "modbus/CTrafficRecorder.h"

#include <QAbstractTableModel>
#include <QVariant>
#include <QStringList>

#include <deque>
#include <vector>

class CTrafficTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kTime, kTransport, kPeer, kDirection, kDecoded, kBytes, kColumnCount };

    explicit CTrafficTableModel(CTrafficRecorder& recorder = CTrafficRecorder::Instance(), QObject* parent = nullptr);

    // Appends the entries recorded since the last pull; returns how many came.
    int Pull();
    // Empties the table and the recorder: the next entry's time starts again at 0.
    void Clear();

    void SetHeaders(const QStringList& headers);
    // The text colour (a QColor: the window's business) of rows that tell of a failure.
    void SetAlertColour(const QVariant& colour);
    bool IsError(int row) const { return m_rows[static_cast<std::size_t>(row)].decoded.error; }

    // The rows given (table rows, in the order given) as text lines, or as CSV with a header
    // line; both end every line with a line break.
    QString Text(const std::vector<int>& rows) const;
    QString Csv(const std::vector<int>& rows) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        TrafficEntry entry;
        CTrafficDecoder::Line decoded;
    };

    QString Cell(const Row& row, int column) const;

    CTrafficRecorder& m_recorder;
    std::uint64_t m_last;
    std::deque<Row> m_rows;
    QStringList m_headers;
    QVariant m_alert;
};
