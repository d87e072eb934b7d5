#pragma once
// The chart of the monitor window's trend panel: the last ten minutes of the plotted
// parameters on the left axis (the time axis spans what there is, from one minute up to ten)
// and the poll's round-trip time on the right one, drawn from a CTrendHistory that the window
// fills, where TrendChartLayout puts them. A gap in a series (a failed poll, no signal) breaks
// its line. It repaints only when the window tells it that a poll has ended, not with the 50 ms
// display steps, and then at most once a second: ten minutes across the chart are more than a
// second a pixel, so a poll every 500 ms would redraw the whole panel for a change of less than
// a pixel.

#include <QHash>
#include <QTimer>
#include <QWidget>

class CTrendHistory;

class CTrendChart : public QWidget {
    Q_OBJECT
public:
    explicit CTrendChart(const CTrendHistory& history, QWidget* parent = nullptr);
    ~CTrendChart() override;

    // The names the legend shows for parameters, by parameter name; a parameter without one
    // shows its name.
    void SetLabels(const QHash<QString, QString>& labels);
    void SetRoundTripLabel(const QString& label);
    // The history has changed: repaint when shown, and describe the newest values.
    void OnHistoryChanged();

    // The colour of the k-th plotted series, readable on the widget's background.
    QColor SeriesColour(int k) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString LabelOf(const QString& name) const;

    const CTrendHistory& m_history;
    QHash<QString, QString> m_labels;
    QString m_roundTripLabel;
    QTimer m_repaintPause;
    bool m_repaintDue = false;
};
