#pragma once
// Writes a monitor record while it runs: the header of CMonitorCsv before the first poll, then
// one row per poll and one per attempt that got no answer. Each row reaches the disk before Append returns (written, flushed and
// synced), so that a crash or a power loss costs at most the row being written.

#include "connection/CMonitorCsv.h"

#include <QFile>
#include <QString>

#include <optional>

class CMonitorRecorder {
public:
    // Creates `path`, or empties it. Throws CPrivateException ("mon.recerr") when it cannot.
    explicit CMonitorRecorder(const QString& path);
    CMonitorRecorder(const CMonitorRecorder&) = delete;
    CMonitorRecorder& operator=(const CMonitorRecorder&) = delete;

    // Writes the snapshot's row; the columns are fixed by the first snapshot's model. Throws
    // CPrivateException ("mon.recerr") when the file cannot take it (a full disk, a removed
    // medium); the record stays readable up to the row before.
    void Append(const MonitorSnapshot& snapshot);
    // Writes the row of an attempt that got no answer at `at`. `knownModel` is the device's
    // model as far as it is known (null before any poll reached it): it gives the columns when
    // this is the record's first row. Throws as Append does.
    void AppendNoAnswer(const QDateTime& at, const CDevInterface* knownModel);

    int GetRowCount() const { return m_rows; }

private:
    // The header goes out before the first row, with the columns of `model`.
    const CMonitorCsv& Columns(const CDevInterface* model);
    void Write(const QString& line);

    QFile m_file;
    std::optional<CMonitorCsv> m_columns;
    int m_rows = 0;
};
