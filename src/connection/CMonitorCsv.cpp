/*
 * Builds the record header once from the model it is given and turns snapshots into cells in that
 * order, looking each parameter up by name in the snapshot's model; Line then quotes the cells and
 * joins them.
 */
#include "connection/CMonitorCsv.h"

#include "model/CDevInterface.h"
#include "model/ParDefinition.h"

namespace {

const QStringList kLeadingColumns{QStringLiteral("time"), QStringLiteral("state")};
const QStringList kTrailingColumns{QStringLiteral("coils"), QStringLiteral("inputs"), QStringLiteral("status25502"),
                                   QStringLiteral("mode1100"), QStringLiteral("roundtrip_ms")};

} // namespace

CMonitorCsv::CMonitorCsv(const CDevInterface* model)
{
    if (model)
        for (int index = 0; index < model->GetCount(); ++index)
            if (IsRecorded(*model, index))
                m_parameters << model->NameAt(index).toString();
    m_header = kLeadingColumns + m_parameters + kTrailingColumns;
}

bool CMonitorCsv::IsRecorded(const CDevInterface& model, int index)
{
    const ParDefinition& definition = model.GetAt(index).GetDefinition();
    // Headings (PK_CAPTION) and parameters whose access has the PA_COMMAND bit get no column.
    return definition.kind != PK_CAPTION && !(definition.access & PA_COMMAND);
}

QStringList CMonitorCsv::Row(const MonitorSnapshot& snapshot) const
{
    const bool ok = snapshot.state == MonitorOk;
    QStringList cells{snapshot.endedAt.toUTC().toString(Qt::ISODateWithMs),
                      ok ? QStringLiteral("ok") : QStringLiteral("error")};
    for (const QString& name : m_parameters) {
        // An error state, a missing model or a name the model lacks gives -1, and so an empty
        // cell.
        const int index = ok && snapshot.model ? snapshot.model->FindIndex(name) : -1;
        cells << (index < 0 ? QString() : snapshot.model->GetStableText(index));
    }
    const MonitorDeviceValues& values = snapshot.values;
    for (const std::uint16_t word : {values.coils, values.inputs, values.status, values.wirelessMode})
        cells << (ok ? QString::number(word) : QString());
    // The round-trip time is written even when the poll failed.
    cells << QString::number(snapshot.roundTrip.count());
    return cells;
}

QStringList CMonitorCsv::NoAnswerRow(const QDateTime& at) const
{
    QStringList cells{at.toUTC().toString(Qt::ISODateWithMs), QStringLiteral("no answer")};
    // Pads with empty cells to the header's width, so this row has as many columns as any other.
    cells.resize(m_header.size());
    return cells;
}

QString CMonitorCsv::Line(const QStringList& cells)
{
    QStringList quoted;
    quoted.reserve(cells.size());
    for (const QString& cell : cells) {
        // Example: a"b becomes "a""b", with inner quotes doubled inside surrounding quotes.
        if (cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\n') || cell.contains(u'\r'))
            quoted << u'"' + QString(cell).replace(u'"', QStringLiteral("\"\"")) + u'"';
        else
            quoted << cell;
    }
    return quoted.join(u',') + u'\n';
}
