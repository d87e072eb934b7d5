#pragma once
// The monitor window: one connected device live. It polls the device over and over on the
// background executor (a poll, then 500 ms after its completion has reached the window the
// next one), and every 50 ms shows the last poll as lamp swatches, the buzzer symbol, the
// input matrix, the status line and the activity lamp. Its buttons and the command rows of its
// list send commands. What all of this means is decided by the core (CMonitorPoll,
// CMonitorPanel, CMonitorDisplay, CMonitorCommands, CMonitorOperations, CMonitorOutputs); this
// class wires the widgets to it. Below them, CMonitorTrendPanel charts the polls and records
// them.
//
// The device operations of the list (a restart, a factory reset) are sent only after the user
// has said yes to them. Closing with lamps lit or the buzzer sounding says so first and offers
// to switch them off. The window takes the room its controls need, up to the screen's: what
// does not fit scrolls, and no control is ever squeezed below its own size.

#include "connection/CMonitorCommands.h"
#include "connection/CMonitorDisplay.h"
#include "connection/CMonitorOperations.h"
#include "connection/CMonitorOutputs.h"
#include "connection/CMonitorPanel.h"
#include "connection/CMonitorPoll.h"
#include "connection/CObserverProxyUI.h"
#include "connection/CSimpleFunctor.h"
#include "connection/MonitorLayout.h"
#include "connection/widgets/CMonitorTrendPanel.h"
#include "foundation/CObserver.h"
#include "foundation/CResourceManager.h"

#include <QDialog>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class CBuzzerSymbol;
class CColourSwatch;
class CLedIndicator;
class CModbusInterface;
class CParameterListCtrl;
class CStatusStrip;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;

class CMonitorDialog : public QDialog, private CResourceManager, public CObserver {
    Q_OBJECT
public:
    // The control ids of MonitorLayout, reached through the window as well.
    static constexpr int kDialogId = MonitorLayout::kDialogId;
    using enum MonitorLayout::ControlId;
    static constexpr const auto& kSwatchIds = MonitorLayout::kSwatchIds;
    static constexpr const auto& kLampTextIds = MonitorLayout::kLampTextIds;

    explicit CMonitorDialog(QWidget* parent = nullptr);
    // Waits until every task the window posted has finished: they use its data.
    ~CMonitorDialog() override;

    // Monitors the device behind `client` (borrowed; the main window's) until the user closes
    // the window. The result is always QDialog::Rejected.
    int RunModal(CModbusInterface* client);

    // From the UI proxy (a task has ended) and from the list (an edit was accepted).
    void Update(void* source) override;

    // One step of the display; the 50 ms timer calls it. Tests call it themselves after
    // stopping the timer, so that blinking follows their steps and not the clock.
    void OnDisplayTimer();
    void StopDisplayTimer() { m_displayTimer.stop(); }
    const MonitorFrame& GetFrame() const { return m_frame; }
    const CMonitorPanel& GetPanel() const { return m_panel; }
    bool IsClosing() const { return m_closing; }
    // Polls whose completion has reached the window.
    int GetPollsEnded() const { return m_pollsEnded; }
    // A poll is queued or running, its completion not yet here.
    bool IsPollRunning() const { return m_pollRunning; }
    CParameterListCtrl& GetList() const { return *m_list; }

    // The trend panel below the controls: what it shows, its buttons and its record.
    CMonitorTrendPanel& GetTrendPanel() const { return *m_trendPanel; }
    const CTrendHistory& GetTrend() const { return m_trendPanel->GetTrend(); }
    CTrendChart& GetTrendChart() const { return m_trendPanel->GetTrendChart(); }
    CStatusStrip& GetStatusStrip() const { return *m_statusStrip; }
    QPushButton& GetTrendButton() const { return m_trendPanel->GetTrendButton(); }
    void ShowTrend(bool shown) { m_trendPanel->ShowTrend(shown); }
    void StartRecording(const QString& path) { m_trendPanel->StartRecording(path); }
    void StopRecording() { m_trendPanel->StopRecording(); }
    bool IsRecording() const { return m_trendPanel->IsRecording(); }
    QPushButton& GetRecordButton() const { return m_trendPanel->GetRecordButton(); }
    // The list's context menu at `position` (in the list's viewport), for the model of the
    // last poll.
    void ShowPlotMenu(const QPoint& position);

public slots:
    // Enter: edits the selected row when the list has the focus; never closes the window.
    void accept() override;
    // Escape and the close box: the window ends once the running poll has ended.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildLampPanel(QGroupBox& group);
    void BuildInputPanel(QGroupBox& group);
    void InitDialog();
    void OnPollEnded();
    void OnPollTimer();
    void PostPoll();
    void OnCommandSwitch();
    void ShowFrame();
    // The controls' size, up to the room the screen has; the list gives up room first.
    void FitToScreen();
    QSize SizeFor(const QSize& content) const;
    QBrush LampBrush(int colour);

    // The model text, tag and address of the watched device, for questions.
    QString DeviceText() const;
    void SendOutput(int output, OutputMode mode);
    // The list queued command rows: each operation only after the user has agreed to it.
    void SendListCommands();
    bool ConfirmOperation(const CParValue& value);
    void TellOperationOutcomes();
    void OnNoAnswer(const QDateTime& at);
    // The window ends once it is closing and nothing it posted is left.
    void EndWhenDone();

    CObserverProxyUI m_proxy;
    CModbusInterface* m_client = nullptr;
    // Made for the client RunModal is given; the tasks are bound to them.
    std::optional<CMonitorPoll> m_poll;
    std::optional<CSimpleFunctor> m_pollTask;
    std::optional<CMonitorCommands> m_commands;
    CMonitorOperations m_operations;
    CMonitorOutputs m_outputs;
    bool m_closing = false;
    // Closing waits for the off commands the user asked for.
    bool m_switchingOff = false;
    int m_pollsEnded = 0;
    bool m_pollRunning = false;
    std::uint16_t m_lastModelCode = 0;
    bool m_listHasModel = false;
    // The last poll as the display shows it, and what the display shows now.
    CMonitorPanel m_panel{MonitorSnapshot{}};
    CMonitorDisplay m_display;
    MonitorFrame m_frame;
    // Brush 7: the two colours of a two-colour lamp, built again when they change.
    std::array<int, 2> m_patternColours{-1, -1};
    QBrush m_patternBrush;
    enum class StatusLook { Unset, Normal, Stale, Error, ErrorHighlighted };
    StatusLook m_statusLook = StatusLook::Unset;
    QTimer m_pollTimer;
    QTimer m_displayTimer;

    CParameterListCtrl* m_list;
    // The list's size where the screen has room for it, and the least it gives up to.
    QSize m_listSize;
    QSize m_smallestListSize;
    QWidget* m_content;
    QScrollArea* m_scroll;
    std::array<CColourSwatch*, MonitorLayout::kSwatchIds.size()> m_swatches{};
    std::array<QLabel*, MonitorLayout::kLampTextIds.size()> m_lampTexts{};
    std::array<QPushButton*, CMonitorPanel::kLampCount * MonitorLayout::kButtonModes.size()> m_lampButtons{};
    CBuzzerSymbol* m_buzzerSymbol = nullptr;
    std::array<QPushButton*, MonitorLayout::kButtonModes.size()> m_buzzerButtons{};
    QGroupBox* m_inputGroup = nullptr;
    std::array<CColourSwatch*, MonitorLayout::kInputCells.size()> m_inputCells{};
    std::array<QLabel*, MonitorLayout::kInputRowLabelIds.size()> m_inputRowLabels{};
    std::array<QLabel*, MonitorLayout::kInputColumnLabelIds.size()> m_inputColumnLabels{};
    QCheckBox* m_commandSwitch;
    CLedIndicator* m_activityLamp;
    QLabel* m_status;
    CMonitorTrendPanel* m_trendPanel;
    CStatusStrip* m_statusStrip;
};
