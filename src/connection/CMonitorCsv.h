#pragma once
// The columns of a monitor record, one row per poll: the same for the monitor window's
// "Record..." and for korva-cli monitor --csv, so that a record reads the same whichever wrote
// it. Columns: time (ISO 8601, UTC, milliseconds), state (ok, error or no answer), every monitor parameter
// of the device by its name with its value, the coils, the inputs, register 25502 and register
// 1100 as decimal words, and the poll's round-trip time in milliseconds.
//
// A record is read by programs and compared across machines, so its values never follow the
// display language: a list value is written as its English text (its number when English has
// none), any other value as the parameter's own text without unit (CDevInterface::
// GetStableText).
//
// The parameter columns are those of the model the record starts with. After a failed poll the
// device's values are unknown: their cells stay empty rather than repeat old values or zeros.
// A poll that fails only after several attempts is preceded by a row of state "no answer" for
// each attempt that got none, with only its time: an outage shows at the pace of the attempts.

#include "connection/MonitorSnapshot.h"

#include <QStringList>

class CDevInterface;

class CMonitorCsv {
public:
    // The columns for a device of model `model`; null (no poll has reached the device yet)
    // gives the fixed columns only.
    explicit CMonitorCsv(const CDevInterface* model);

    const QStringList& Header() const { return m_header; }
    // The cells of one poll, in the order of Header(). A parameter the snapshot's model does
    // not have (another model was swapped in) stays empty.
    QStringList Row(const MonitorSnapshot& snapshot) const;
    // The cells of an attempt that got no answer at `at`.
    QStringList NoAnswerRow(const QDateTime& at) const;

    // One CSV line with its end: cells with a comma, quote or line break are quoted.
    static QString Line(const QStringList& cells);
    // The parameters that go into a record: every one but headings and commands.
    static bool IsRecorded(const CDevInterface& model, int index);

private:
    QStringList m_header;
    QStringList m_parameters;
};
