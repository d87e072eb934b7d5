#pragma once
// The monitor window's trend panel: the Trend switch and the Record... button above the chart
// of the last ten minutes, the history the chart draws, the record file that every poll goes
// to while recording, and the list's menu that chooses what the chart plots. The window hands
// it each poll that says something about the device.

#include "connection/CMonitorRecorder.h"
#include "connection/CTrendHistory.h"

#include <QWidget>

#include <optional>

class CDevInterface;
class CParameterListCtrl;
class CTrendChart;
class QPushButton;

class CMonitorTrendPanel : public QWidget {
    Q_OBJECT
public:
    // `list` (borrowed, the window's) is the list whose rows the plot menu offers.
    explicit CMonitorTrendPanel(CParameterListCtrl& list, QWidget* parent = nullptr);

    // The buttons' texts and the chart's names in the display language.
    void ApplyTexts();

    // A poll that says something about the device: into the trend, and into the record while
    // there is one.
    void TakePollIntoTrendAndRecord(const MonitorSnapshot& snapshot);
    // An attempt that got no answer at `at`, into the record while there is one; `knownModel`
    // as CMonitorRecorder::AppendNoAnswer takes it.
    void RecordNoAnswer(const QDateTime& at, const CDevInterface* knownModel);
    // The legend names each parameter of a newly seen model as the list does.
    void SetChartLabels(const CDevInterface& model);

    const CTrendHistory& GetTrend() const { return m_trend; }
    CTrendChart& GetTrendChart() const { return *m_trendChart; }
    QPushButton& GetTrendButton() const { return *m_trendButton; }
    // Shows or hides the chart; TrendShown tells the window, which takes the size it needs.
    void ShowTrend(bool shown);

    // The record: every poll from now on goes to `path` as one CSV row. The record button asks
    // for the path. A file that cannot be written is reported and nothing is recorded.
    void StartRecording(const QString& path);
    void StopRecording();
    bool IsRecording() const { return m_recorder.has_value(); }
    QPushButton& GetRecordButton() const { return *m_recordButton; }

    // The list's context menu at `position` (in the list's viewport): "Plot" for the selected
    // row, checked while the trend plots it; only numeric rows of `model`, the model of the
    // last poll, can be plotted.
    void ShowPlotMenu(const QPoint& position, const CDevInterface* model);

signals:
    void TrendShown(bool shown);

private:
    void OnRecordButton();
    // Runs one write of the record; a record that cannot take it ends, and the user is told.
    template <typename Write>
    void Record(Write&& write);
    // The parameter of value row `row` of the list, or an empty name.
    QString ParameterOfRow(const CDevInterface* model, int row) const;

    CParameterListCtrl& m_list;
    CTrendHistory m_trend;
    std::optional<CMonitorRecorder> m_recorder;
    QPushButton* m_trendButton;
    QPushButton* m_recordButton;
    CTrendChart* m_trendChart;
};
