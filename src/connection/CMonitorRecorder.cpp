#include "connection/CMonitorRecorder.h"

#include "foundation/CPrivateException.h"

#include <cerrno>

#include <unistd.h>

CMonitorRecorder::CMonitorRecorder(const QString& path) : m_file(path)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw CPrivateException("mon.recerr", path);
}

const CMonitorCsv& CMonitorRecorder::Columns(const CDevInterface* model)
{
    if (!m_columns) {
        m_columns.emplace(model);
        Write(CMonitorCsv::Line(m_columns->Header()));
    }
    return *m_columns;
}

void CMonitorRecorder::Append(const MonitorSnapshot& snapshot)
{
    Write(CMonitorCsv::Line(Columns(snapshot.model.get()).Row(snapshot)));
    ++m_rows;
}

void CMonitorRecorder::AppendNoAnswer(const QDateTime& at, const CDevInterface* knownModel)
{
    Write(CMonitorCsv::Line(Columns(knownModel).NoAnswerRow(at)));
    ++m_rows;
}

void CMonitorRecorder::Write(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    // Unbuffered: the line goes to the system at once; fdatasync puts it on the disk.
    // A file that cannot be synced (a pipe, a terminal) says EINVAL: its rows are as safe as
    // they can be once written.
    if (m_file.write(bytes) != bytes.size() || (::fdatasync(m_file.handle()) != 0 && errno != EINVAL))
        throw CPrivateException("mon.recerr", m_file.fileName());
}
