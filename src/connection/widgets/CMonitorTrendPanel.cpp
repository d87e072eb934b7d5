/*
 * Builds the Trend toggle and the Record... button above a CTrendChart that draws m_trend. Each
 * poll handed in goes into the history, then the chart is told, and while a recorder exists the
 * same snapshot is appended as a row. Every write goes through Record, which ends the record and
 * reports the error if the write fails. ShowTrend keeps the button and the chart's visibility in
 * step, then emits TrendShown. The plot menu maps the list's selected row back to a model
 * parameter and toggles whether the history plots it.
 */
#include "connection/widgets/CMonitorTrendPanel.h"

#include "connection/widgets/CTrendChart.h"
#include "foundation/CException.h"
#include "foundation/CResourceDatabase.h"
#include "model/CDevInterface.h"
#include "ui/CParameterListCtrl.h"
#include "widgets/ErrorReport.h"
#include "widgets/FileNameDialog.h"

#include <QDir>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

// m_trend is declared before m_trendChart, so the history the chart is given already exists when
// the chart is built.
CMonitorTrendPanel::CMonitorTrendPanel(CParameterListCtrl& list, QWidget* parent)
    : QWidget(parent),
      m_list(list),
      m_trendButton(new QPushButton(QStringLiteral("Trend"), this)),
      m_recordButton(new QPushButton(QStringLiteral("Record..."), this)),
      m_trendChart(new CTrendChart(m_trend, this))
{
    m_trendButton->setCheckable(true);
    m_trendButton->setChecked(true);
    // Neither button is auto-default, so Enter in the window never presses them.
    m_trendButton->setAutoDefault(false);
    m_recordButton->setAutoDefault(false);
    // toggled passes the new state into ShowTrend, whose guard on isChecked keeps the call from
    // feeding back.
    connect(m_trendButton, &QPushButton::toggled, this, &CMonitorTrendPanel::ShowTrend);
    connect(m_recordButton, &QPushButton::clicked, this, &CMonitorTrendPanel::OnRecordButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_trendButton);
    buttons->addStretch();
    buttons->addWidget(m_recordButton);

    // No margins: the panel lines up with the window's other controls as if it were not there.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(m_trendChart);
}

void CMonitorTrendPanel::ApplyTexts()
{
    const CResourceDatabase& database = CResourceDatabase::Instance();
    m_trendButton->setText(database.GetMessageText(u"mon.trend"));
    m_recordButton->setText(database.GetMessageText(u"mon.record"));
    m_trendChart->setAccessibleName(database.GetMessageText(u"mon.trendchart"));
    m_trendChart->SetRoundTripLabel(database.GetMessageText(u"mon.rtt"));
}

template <typename Write>
void CMonitorTrendPanel::Record(Write&& write)
{
    // Without a recorder there is nothing to write, and the trend is still fed.
    if (!m_recorder)
        return;
    try {
        write(*m_recorder);
    } catch (const CException& error) {
        // The rows written so far stay; the record ends here.
        StopRecording();
        ReportError(error, QMessageBox::Warning, window());
    }
}

void CMonitorTrendPanel::TakePollIntoTrendAndRecord(const MonitorSnapshot& snapshot)
{
    m_trend.Add(snapshot);
    m_trendChart->OnHistoryChanged();
    Record([&](CMonitorRecorder& recorder) { recorder.Append(snapshot); });
}

void CMonitorTrendPanel::RecordNoAnswer(const QDateTime& at, const CDevInterface* knownModel)
{
    Record([&](CMonitorRecorder& recorder) { recorder.AppendNoAnswer(at, knownModel); });
}

void CMonitorTrendPanel::SetChartLabels(const CDevInterface& model)
{
    QHash<QString, QString> labels;
    // Keys are the model's parameter names, the same names the history plots by. Values are the
    // display names the list shows.
    for (int index = 0; index < model.GetCount(); ++index)
        labels.insert(model.NameAt(index).toString(), model.GetAt(index).GetName());
    m_trendChart->SetLabels(labels);
}

void CMonitorTrendPanel::ShowTrend(bool shown)
{
    // setChecked with a change emits toggled, which calls ShowTrend again. The nested call finds
    // the button already matching and goes no further.
    if (m_trendButton->isChecked() != shown)
        m_trendButton->setChecked(shown);
    m_trendChart->setVisible(shown);
    // Refreshed on showing, so the chart draws the history as it stands now.
    if (shown)
        m_trendChart->OnHistoryChanged();
    // The panel's own size first, so that the window's size follows it at once.
    layout()->activate();
    emit TrendShown(shown);
}

void CMonitorTrendPanel::OnRecordButton()
{
    // One button both starts and stops: with a record running, a click ends it.
    if (m_recorder) {
        StopRecording();
        return;
    }
    const CResourceDatabase& database = CResourceDatabase::Instance();
    const QString path = AskForFileName(window(), {.kind = FileKind::MonitorRecord,
                                                   .title = database.GetMessageText(u"mon.rectitle"),
                                                   .filterText = database.GetMessageText(u"mon.csvfilter"),
                                                   .defaultSuffix = QStringLiteral("csv")});
    // An empty path starts nothing.
    if (!path.isEmpty())
        StartRecording(path);
}

void CMonitorTrendPanel::StartRecording(const QString& path)
{
    try {
        m_recorder.emplace(path);
    } catch (const CException& error) {
        // The optional stays empty, so IsRecording is false and no poll is recorded.
        m_recorder.reset();
        ReportError(error, QMessageBox::Warning, window());
        return;
    }
    m_recordButton->setText(CResourceDatabase::Instance().GetMessageText(u"mon.recstop"));
    // The tooltip shows which file is being written.
    m_recordButton->setToolTip(QDir::toNativeSeparators(path));
}

void CMonitorTrendPanel::StopRecording()
{
    m_recorder.reset();
    m_recordButton->setText(CResourceDatabase::Instance().GetMessageText(u"mon.record"));
    m_recordButton->setToolTip(QString());
}

QString CMonitorTrendPanel::ParameterOfRow(const CDevInterface* model, int row) const
{
    // There may be no model yet, or no selected row (a negative row).
    if (!model || row < 0)
        return {};
    // Searches the model's parameters for the one shown in `row`. A row with no parameter, or one
    // that is not plottable, gives an empty name.
    for (int index = 0; index < model->GetCount(); ++index)
        if (m_list.RowOfParameter(index) == row)
            return CTrendHistory::IsPlottable(*model, index) ? model->NameAt(index).toString() : QString();
    return {};
}

void CMonitorTrendPanel::ShowPlotMenu(const QPoint& position, const CDevInterface* model)
{
    // A right click has selected the row under the pointer; the menu key acts on the selection.
    const QString name = ParameterOfRow(model, m_list.GetSelectedRow());
    QMenu menu(window());
    QAction* plot = menu.addAction(CResourceDatabase::Instance().GetMessageText(u"mon.plot"));
    plot->setCheckable(true);
    // An empty name shows the action unchecked and disabled.
    plot->setChecked(!name.isEmpty() && m_trend.IsPlotted(name));
    plot->setEnabled(!name.isEmpty());
    // Only choosing Plot itself toggles anything; closing the menu does nothing.
    if (menu.exec(m_list.viewport()->mapToGlobal(position)) == plot && !name.isEmpty()) {
        m_trend.TogglePlotted(name);
        // Plotting while the chart is hidden shows the chart, so the choice can be seen.
        if (!m_trendButton->isChecked())
            ShowTrend(true);
        m_trendChart->OnHistoryChanged();
        // The user's own choice shows at once, not after the chart's pause between polls.
        m_trendChart->update();
    }
}
