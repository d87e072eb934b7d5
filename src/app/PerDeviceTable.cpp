/*
 * Reads a per-device CSV table into a PerDeviceTable. The file is refused when it cannot be opened
 * or exceeds the size limit, and a leading UTF-8 byte order mark is dropped. SplitRecords then
 * cuts the text into records. LoadPerDeviceTable checks the first record as the header and each
 * further record against it. Each error throws CPrivateException with the file, plus the start
 * line of the bad record or the repeated target.
 */
#include "app/PerDeviceTable.h"

#include "foundation/CPrivateException.h"

#include <QFile>

#include <optional>

namespace {

// A table is a few lines per device; anything far larger is not one.
constexpr qint64 kLargestTable = 16 * 1024 * 1024;

struct Record {
    QStringList cells;
    // Form errors point at this line even when quoted cells span several lines.
    int line = 0; // where the record starts, from 1
};

// Splits the text into records; nullopt with the line of the unclosed quote.
std::optional<std::vector<Record>> SplitRecords(const QString& text, int& badLine)
{
    std::vector<Record> records;
    Record record{{}, 1};
    QString cell;
    bool quoted = false;
    // Marks a record as holding something, so a line of only "," or "" is kept while blank lines
    // are dropped.
    bool any = false;
    int line = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote: "a""b" gives a"b.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                // Line breaks inside a quoted cell still count, so the next record's start line
                // stays right.
                if (c == u'\n')
                    ++line;
                cell += c;
            }
            continue;
        }
        // A quote opens quoting only at a cell's start; in ab"c it is kept as text.
        if (c == u'"' && cell.isEmpty()) {
            quoted = true;
            any = true;
        } else if (c == u',') {
            record.cells << cell;
            cell.clear();
            any = true;
        } else if (c == u'\n' || c == u'\r') {
            // CRLF counts as one line break, not two.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            // Blank lines separate nothing.
            if (any || !cell.isEmpty()) {
                record.cells << cell;
                records.push_back(record);
            }
            ++line;
            record = {{}, line};
            cell.clear();
            any = false;
        } else {
            cell += c;
            any = true;
        }
    }
    // Text ending inside quotes reports the line where that record began.
    if (quoted) {
        badLine = record.line;
        return std::nullopt;
    }
    // Keeps a last record that has no line break after it.
    if (any || !cell.isEmpty()) {
        record.cells << cell;
        records.push_back(record);
    }
    return records;
}

} // namespace

PerDeviceTable LoadPerDeviceTable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestTable)
        throw CPrivateException("fleet.tableread", path);
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    int badLine = 0;
    const auto records = SplitRecords(QString::fromUtf8(bytes), badLine);
    if (!records)
        throw CPrivateException("fleet.tableform", path, badLine);
    // The header needs "target" and at least one parameter name.
    if (records->empty() || records->front().cells.size() < 2 || records->front().cells.front().trimmed() != u"target")
        throw CPrivateException("fleet.tablehead", path);

    PerDeviceTable table;
    for (const QString& name : records->front().cells.mid(1))
        table.names << name.trimmed();
    for (std::size_t i = 1; i < records->size(); ++i) {
        const Record& record = (*records)[i];
        // Each row needs exactly one cell per name, plus its target.
        if (record.cells.size() != table.names.size() + 1)
            throw CPrivateException("fleet.tableform", path, record.line);
        const QString target = record.cells.front().simplified();
        for (const auto& [known, values] : table.rows)
            if (known == target)
                throw CPrivateException("fleet.tabletwice", path, target);
        table.rows.emplace_back(target, record.cells.mid(1));
    }
    return table;
}
