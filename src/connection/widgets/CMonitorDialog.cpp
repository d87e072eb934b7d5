#include "connection/widgets/CMonitorDialog.h"

#include "connection/CBackgroundExecutor.h"
#include "connection/MonitorDeviceText.h"
#include "connection/widgets/CBuzzerSymbol.h"
#include "connection/widgets/CColourSwatch.h"
#include "connection/widgets/CLedIndicator.h"
#include "connection/widgets/CStatusStrip.h"
#include "connection/widgets/MonitorWindowFit.h"
#include "foundation/CPrivateException.h"
#include "foundation/CResourceDatabase.h"
#include "model/CDevInterface.h"
#include "ui/CParameterListCtrl.h"
#include "widgets/CDialogUnits.h"
#include "widgets/DialogTexts.h"
#include "widgets/ErrorReport.h"
#include "widgets/ProgramIcon.h"
#include "widgets/Question.h"
#include "widgets/WindowPalette.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The list's and the lamps' sizes in dialog units: the list's where the screen has room, and
// the least it gives up to on a small one before the window scrolls.
constexpr int kListWidthUnits = 300;
constexpr int kListHeightUnits = 260;
constexpr int kSmallestListWidthUnits = 160;
constexpr int kSmallestListHeightUnits = 100;
constexpr int kSwatchWidthUnits = 24;
constexpr int kSwatchHeightUnits = 12;
constexpr int kCellUnits = 12;

constexpr int kButtonColumns = static_cast<int>(MonitorLayout::kButtonModes.size());

QColor ColourOf(LampRgb rgb)
{
    return {rgb.red, rgb.green, rgb.blue};
}

// Inputs that are on show green, those that are off black.
const QColor kInputOn(0, 255, 0);
const QColor kInputOff(0, 0, 0);
// The status line in the error state; white on this red in its highlighted phase.
const QColor kErrorText(255, 0, 0);

} // namespace

CMonitorDialog::CMonitorDialog(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_list(new CParameterListCtrl(this)),
      m_content(new QWidget),
      m_scroll(new QScrollArea(this)),
      m_commandSwitch(WithControlId(new QCheckBox(QStringLiteral("変更操作を有効にする"), this), kCommandSwitchId)),
      m_activityLamp(WithControlId(new CLedIndicator(this), kActivityLampId)),
      m_status(WithControlId(new QLabel(this), kStatusId)),
      m_trendPanel(new CMonitorTrendPanel(*m_list, this)),
      m_statusStrip(new CStatusStrip(this))
{
    setWindowTitle(QStringLiteral("KORVA"));
    setWindowIcon(ProgramIcon());

    auto* lampGroup = WithControlId(new QGroupBox(QStringLiteral("lamp"), this), kLampGroupId);
    BuildLampPanel(*lampGroup);
    m_inputGroup = WithControlId(new QGroupBox(QStringLiteral("inp"), this), kInputGroupId);
    BuildInputPanel(*m_inputGroup);

    m_status->setAlignment(Qt::AlignCenter);
    m_status->setAutoFillBackground(false);
    connect(m_commandSwitch, &QCheckBox::clicked, this, &CMonitorDialog::OnCommandSwitch);

    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(m_activityLamp);
    statusRow->addWidget(m_status, 1);

    auto* side = new QVBoxLayout;
    side->addWidget(lampGroup);
    side->addWidget(m_inputGroup);
    side->addWidget(m_commandSwitch);
    side->addStretch();
    side->addLayout(statusRow);

    auto* controls = new QHBoxLayout;
    controls->addWidget(m_list, 1);
    controls->addLayout(side);

    connect(m_trendPanel, &CMonitorTrendPanel::TrendShown, this, &CMonitorDialog::FitToScreen);

    // The controls scroll when the screen has no room for them; the status strip stays in view.
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addLayout(controls);
    contentLayout->addWidget(m_trendPanel);
    m_content->setAutoFillBackground(false);
    m_scroll->setWidget(m_content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // A control that gets the focus comes into view, however it got it (Tab, a label's
    // mnemonic, a click on the status strip and Tab from there).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_content->isAncestorOf(now))
            m_scroll->ensureWidgetVisible(now);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_statusStrip);

    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &CMonitorDialog::ShowPlotMenu);

    m_pollTimer.setSingleShot(true);
    m_pollTimer.setInterval(CMonitorPoll::kPollPause);
    connect(&m_pollTimer, &QTimer::timeout, this, &CMonitorDialog::OnPollTimer);
    m_displayTimer.setInterval(CMonitorDisplay::kStepInterval);
    connect(&m_displayTimer, &QTimer::timeout, this, &CMonitorDialog::OnDisplayTimer);

    // From the list through the lamp rows and the buzzer row to the switch.
    QWidget* previous = m_list;
    for (QPushButton* button : m_lampButtons)
        setTabOrder(std::exchange(previous, button), button);
    for (QPushButton* button : m_buzzerButtons)
        setTabOrder(std::exchange(previous, button), button);
    setTabOrder(previous, m_commandSwitch);
    setTabOrder(m_commandSwitch, &m_trendPanel->GetTrendButton());
    setTabOrder(&m_trendPanel->GetTrendButton(), &m_trendPanel->GetRecordButton());
    setTabOrder(&m_trendPanel->GetRecordButton(), &m_statusStrip->GetTrafficButton());

    m_list->AddObserver(*this);
    m_proxy.Create();
    m_proxy.AddObserver(*this);
}

CMonitorDialog::~CMonitorDialog()
{
    // Commands posted just before the window ended may still be queued; they use the window's
    // queues and tasks.
    if (m_poll)
        CBackgroundExecutor::Instance().WaitForPosted();
}

void CMonitorDialog::BuildLampPanel(QGroupBox& group)
{
    auto* grid = new QGridLayout(&group);
    for (int lamp = 0; lamp < CMonitorPanel::kLampCount; ++lamp) {
        const auto k = static_cast<std::size_t>(lamp);
        m_swatches[k] = WithControlId(new CColourSwatch(&group), MonitorLayout::kSwatchIds[k]);
        m_lampTexts[k] = WithControlId(new QLabel(&group), MonitorLayout::kLampTextIds[k]);
        m_lampTexts[k]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(m_swatches[k], lamp, 0);
        grid->addWidget(m_lampTexts[k], lamp, 1);
        for (int column = 0; column < kButtonColumns; ++column) {
            const OutputMode mode = MonitorLayout::kButtonModes[static_cast<std::size_t>(column)];
            auto* button = WithControlId(new QPushButton(&group), MonitorLayout::LampButtonId(lamp, mode));
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, [this, lamp, mode] { SendOutput(lamp, mode); });
            grid->addWidget(button, lamp, 2 + column);
            m_lampButtons[static_cast<std::size_t>(kButtonColumns * lamp + column)] = button;
        }
        // The label names the row's buttons for the keyboard.
        m_lampTexts[k]->setBuddy(m_lampButtons[static_cast<std::size_t>(kButtonColumns * lamp)]);
    }
    const int buzzerRow = CMonitorPanel::kLampCount;
    m_buzzerSymbol = WithControlId(new CBuzzerSymbol(&group), kBuzzerSymbolId);
    auto* buzzerLabel = WithControlId(new QLabel(QStringLiteral("bz"), &group), kBuzzerLabelId);
    grid->addWidget(m_buzzerSymbol, buzzerRow, 0, Qt::AlignCenter);
    grid->addWidget(buzzerLabel, buzzerRow, 1);
    for (int column = 0; column < kButtonColumns; ++column) {
        const OutputMode mode = MonitorLayout::kButtonModes[static_cast<std::size_t>(column)];
        auto* button = WithControlId(new QPushButton(&group), MonitorLayout::BuzzerButtonId(mode));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, mode] { SendOutput(CMonitorOutputs::kBuzzer, mode); });
        grid->addWidget(button, buzzerRow, 2 + column);
        m_buzzerButtons[static_cast<std::size_t>(column)] = button;
    }
    buzzerLabel->setBuddy(m_buzzerButtons[0]);
    grid->setColumnStretch(1, 1);
}

void CMonitorDialog::BuildInputPanel(QGroupBox& group)
{
    auto* grid = new QGridLayout(&group);
    // The row labels left of the cells, the column labels over them: five lamps, then the two
    // buzzers. The language file gives them their texts.
    const std::array<QString, 2> rowTexts{QStringLiteral("COM1"), QStringLiteral("COM2")};
    const std::array<QString, 7> columnTexts{
        QStringLiteral("LAMP1"), QStringLiteral("LAMP1"), QStringLiteral("LAMP1"), QStringLiteral("LAMP1"),
        QStringLiteral("LAMP1"), QStringLiteral("BUZZER1"), QStringLiteral("BUZZER2")};
    for (std::size_t row = 0; row < m_inputRowLabels.size(); ++row) {
        m_inputRowLabels[row] = WithControlId(new QLabel(rowTexts[row], &group), MonitorLayout::kInputRowLabelIds[row]);
        grid->addWidget(m_inputRowLabels[row], 1 + static_cast<int>(row), 0);
    }
    for (std::size_t column = 0; column < m_inputColumnLabels.size(); ++column) {
        m_inputColumnLabels[column] = WithControlId(new QLabel(columnTexts[column], &group), MonitorLayout::kInputColumnLabelIds[column]);
        m_inputColumnLabels[column]->setAlignment(Qt::AlignCenter);
        grid->addWidget(m_inputColumnLabels[column], 0, 1 + static_cast<int>(column));
    }
    for (std::size_t i = 0; i < MonitorLayout::kInputCells.size(); ++i) {
        const MonitorLayout::InputCell& cell = MonitorLayout::kInputCells[i];
        m_inputCells[i] = WithControlId(new CColourSwatch(&group), cell.id);
        grid->addWidget(m_inputCells[i], 1 + cell.row, 1 + cell.column, Qt::AlignCenter);
    }
}

int CMonitorDialog::RunModal(CModbusInterface* client)
{
    m_client = client;
    m_poll.emplace(*m_client);
    m_pollTask.emplace(&*m_poll, &CMonitorPoll::PollTask);
    m_pollTask->AddObserver(m_proxy);
    // Each attempt that got no answer reaches the record as it ends, not with its poll.
    m_poll->SetNoAnswerListener([this](const QDateTime& at) {
        QMetaObject::invokeMethod(this, [this, at] { OnNoAnswer(at); }, Qt::QueuedConnection);
    });
    m_commands.emplace(*m_client, CBackgroundExecutor::Instance());
    m_commands->GetCoilTask().AddObserver(m_proxy);
    m_commands->GetRegisterTask().AddObserver(m_proxy);
    InitDialog();
    const int result = exec();
    // The window's tasks use its data: none may be left when the caller destroys it.
    CBackgroundExecutor::Instance().WaitForPosted();
    unsetCursor();
    return result;
}

void CMonitorDialog::InitDialog()
{
    FillWithListColour(*this);

    ApplyDialogFont(*this);
    ApplyDialogTexts(kDialogId, *this);
    const CResourceDatabase& database = CResourceDatabase::Instance();
    m_activityLamp->setAccessibleName(database.GetMessageText(u"mon.activity"));
    m_buzzerSymbol->setAccessibleName(database.GetMessageText(u"mon.buzzer"));
    m_trendPanel->ApplyTexts();
    m_statusStrip->ApplyTexts();
    // The buttons of a row share their texts with every other row; their names say the row.
    for (int lamp = 0; lamp < CMonitorPanel::kLampCount; ++lamp) {
        const QString name = database.GetMessageText(QStringLiteral("lamp%1").arg(lamp));
        for (int column = 0; column < kButtonColumns; ++column) {
            QPushButton* button = m_lampButtons[static_cast<std::size_t>(kButtonColumns * lamp + column)];
            button->setAccessibleName(name + u' ' + button->text());
        }
        m_swatches[static_cast<std::size_t>(lamp)]->setAccessibleName(name);
    }
    for (std::size_t i = 0; i < MonitorLayout::kInputCells.size(); ++i) {
        const MonitorLayout::InputCell& cell = MonitorLayout::kInputCells[i];
        m_inputCells[i]->setAccessibleName(m_inputRowLabels[static_cast<std::size_t>(cell.row)]->text() + u' '
                                           + m_inputColumnLabels[static_cast<std::size_t>(cell.column)]->text());
    }

    m_list->Initialize();
    m_list->EnableCommands(false);
    m_list->viewport()->update();

    const QFontMetrics metrics(font());
    const CDialogUnits units(metrics);
    for (CColourSwatch* swatch : m_swatches)
        swatch->setFixedSize(units.Size(kSwatchWidthUnits, kSwatchHeightUnits));
    for (CColourSwatch* cell : m_inputCells)
        cell->setFixedSize(units.Size(kCellUnits, kCellUnits));
    m_activityLamp->setFixedSize(metrics.height(), metrics.height());
    // The window does not grow later: the lamp texts get the room of the longest they can be,
    // as a label measures it.
    int lampTextWidth = 0;
    for (int lamp = 0; lamp < CMonitorPanel::kLampCount; ++lamp) {
        for (int colour = LampRed; colour <= LampNone; ++colour) {
            m_lampTexts[0]->setText(CMonitorPanel::LampText(lamp, colour));
            lampTextWidth = std::max(lampTextWidth, m_lampTexts[0]->sizeHint().width());
        }
    }
    for (QLabel* text : m_lampTexts)
        text->setMinimumWidth(lampTextWidth);
    m_listSize = units.Size(kListWidthUnits, kListHeightUnits);
    m_smallestListSize = units.Size(kSmallestListWidthUnits, kSmallestListHeightUnits);

    // What the window shows before the first poll has ended: every lamp dark, "mon.null".
    OnDisplayTimer();
    PostPoll();
    m_displayTimer.start();
    FitToScreen();
    m_list->setFocus(Qt::OtherFocusReason);
}

void CMonitorDialog::Update(void* source)
{
    if (m_pollTask && source == static_cast<CObservable*>(&*m_pollTask)) {
        OnPollEnded();
    } else if (source == static_cast<CObservable*>(m_list)) {
        SendListCommands();
    } else if (m_commands && source == static_cast<CObservable*>(&m_commands->GetRegisterTask())) {
        TellOperationOutcomes();
        EndWhenDone();
    } else if (m_commands && source == static_cast<CObservable*>(&m_commands->GetCoilTask())) {
        EndWhenDone();
    }
}

QString CMonitorDialog::DeviceText() const
{
    const std::shared_ptr<CDevInterface> model = m_poll ? m_poll->GetSnapshot().model : nullptr;
    return m_client ? MonitorDeviceText(model.get(), *m_client) : QString();
}

void CMonitorDialog::SendOutput(int output, OutputMode mode)
{
    if (!m_commands)
        return;
    m_outputs.OnCommand(output, mode);
    if (output == CMonitorOutputs::kBuzzer)
        m_commands->SendBuzzer(mode);
    else
        m_commands->SendLamp(output, mode);
}

void CMonitorDialog::SendListCommands()
{
    while (m_commands && m_list->GetCommandCount() > 0) {
        CParValue value = m_list->PopCommand();
        if (CMonitorOperations::IsOperation(value) && !ConfirmOperation(value))
            continue;
        m_commands->SendRegisters(std::move(value));
    }
}

bool CMonitorDialog::ConfirmOperation(const CParValue& value)
{
    const std::shared_ptr<CDevInterface> model = m_list->GetDevice();
    if (!model)
        return false;
    // No is the default: Enter, like Escape, sends nothing.
    const QMessageBox::StandardButton answer = AskUser(this, CMonitorOperations::Question(*model, value, DeviceText()),
                                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::Warning);
    if (answer == QMessageBox::Yes)
        return true;
    // The row shows what the device holds, not the operation that was not sent.
    m_operations.PutBack(*model, value);
    m_list->Refresh();
    return false;
}

void CMonitorDialog::TellOperationOutcomes()
{
    const std::shared_ptr<CDevInterface> model = m_list->GetDevice();
    for (const RegisterWriteOutcome& outcome : m_commands->TakeRegisterOutcomes()) {
        if (!model || !CMonitorOperations::IsOperation(outcome.value))
            continue;
        const QString operation = CMonitorOperations::OperationText(*model, outcome.value);
        if (outcome.error.isEmpty()) {
            m_statusStrip->SetMessage(CPrivateException::ComposeMessage("mon.op.sent", {operation, DeviceText()}));
        } else {
            m_statusStrip->SetMessage(QString());
            ReportError(CPrivateException("mon.op.failed", operation, DeviceText(), outcome.error), QMessageBox::Warning, this);
        }
    }
}

void CMonitorDialog::OnNoAnswer(const QDateTime& at)
{
    // Attempts cut short by closing say nothing about the device.
    if (m_poll->IsStopped())
        return;
    const std::shared_ptr<CDevInterface> model = m_poll->GetSnapshot().model;
    m_trendPanel->RecordNoAnswer(at, model.get());
}

void CMonitorDialog::OnPollEnded()
{
    const MonitorSnapshot snapshot = m_poll->GetSnapshot();
    ++m_pollsEnded;
    m_pollRunning = false;
    m_display.OnPollEnded(snapshot.state);
    m_panel = CMonitorPanel(snapshot);
    m_pollTimer.start();
    // A poll cut short by closing the window says nothing about the device.
    if (!m_poll->IsStopped()) {
        m_outputs.OnPollEnded(m_panel);
        m_trendPanel->TakePollIntoTrendAndRecord(snapshot);
    }
    // A failed poll locks the list; the greyed rows show at the repaint that follows.
    m_list->SetEditLock(snapshot.state == MonitorFailed);
    // An open editor stays open: the list takes the next poll's model once the edit is over.
    if (m_list->IsEditing()) {
        m_list->viewport()->update();
        return;
    }
    if (snapshot.state == MonitorOk && snapshot.model) {
        const std::uint16_t code = snapshot.model->GetModelCode();
        // The rows are built again only for another model; otherwise only the value texts that
        // changed are rewritten.
        const bool newModel = !m_listHasModel || code != m_lastModelCode;
        m_operations.TakePolledValues(*snapshot.model);
        m_list->SetDevice(snapshot.model, newModel);
        if (newModel)
            m_trendPanel->SetChartLabels(*snapshot.model);
        m_lastModelCode = code;
        m_listHasModel = true;
    } else {
        m_list->Refresh();
    }
}

QSize CMonitorDialog::SizeFor(const QSize& content) const
{
    const QMargins margins = layout()->contentsMargins();
    const QSize strip = m_statusStrip->sizeHint();
    return {std::max(content.width(), strip.width()) + margins.left() + margins.right(),
            content.height() + layout()->spacing() + strip.height() + margins.top() + margins.bottom()};
}

void CMonitorDialog::FitToScreen()
{
    const QScreen* display = screen();
    // The frame the window manager adds is known once the window is shown.
    const QSize frame = isVisible() ? frameGeometry().size() - geometry().size() : QSize(0, 0);
    const QRect available = display ? display->availableGeometry() : QRect(QPoint(0, 0), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    const QSize room = (available.size() - frame).expandedTo(QSize(1, 1));

    m_list->setMinimumSize(m_listSize);
    m_content->layout()->activate();
    m_list->setMinimumSize(MonitorWindowFit::ListSize(m_listSize, m_smallestListSize, SizeFor(m_content->sizeHint()), room));
    m_content->layout()->activate();

    const QSize scrollBars(m_scroll->verticalScrollBar()->sizeHint().width(), m_scroll->horizontalScrollBar()->sizeHint().height());
    // The window may be made smaller than its controls, which then scroll, but never smaller
    // than the status strip and a little of them.
    setMinimumSize(SizeFor(m_statusStrip->minimumSizeHint()).expandedTo(scrollBars * 8).boundedTo(room));
    resize(MonitorWindowFit::WindowSize(SizeFor(m_content->sizeHint()), room, scrollBars));
    if (isVisible())
        move(MonitorWindowFit::KeptOnScreen(frameGeometry(), available));
}

void CMonitorDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FitToScreen();
}

void CMonitorDialog::ShowPlotMenu(const QPoint& position)
{
    const std::shared_ptr<CDevInterface> model = m_poll ? m_poll->GetSnapshot().model : nullptr;
    m_trendPanel->ShowPlotMenu(position, model.get());
}

void CMonitorDialog::OnPollTimer()
{
    m_pollTimer.stop();
    if (m_closing) {
        EndWhenDone();
        return;
    }
    PostPoll();
}

void CMonitorDialog::EndWhenDone()
{
    if (!m_closing || m_pollRunning || m_pollTimer.isActive() || (m_commands && !m_commands->IsIdle()))
        return;
    m_displayTimer.stop();
    if (m_switchingOff) {
        m_switchingOff = false;
        const QString error = m_commands->TakeCoilError();
        if (!error.isEmpty())
            ReportError(CPrivateException("mon.offerr", DeviceText(), error), QMessageBox::Warning, this);
    }
    done(QDialog::Rejected);
}

void CMonitorDialog::PostPoll()
{
    m_pollRunning = true;
    m_outputs.OnPollPosted();
    CBackgroundExecutor::Instance().Execute(*m_pollTask);
}

void CMonitorDialog::OnCommandSwitch()
{
    m_list->EnableCommands(m_commandSwitch->isChecked());
    m_list->viewport()->update();
}

void CMonitorDialog::OnDisplayTimer()
{
    const std::chrono::milliseconds silence =
        m_poll && m_pollRunning ? m_poll->SilentFor(std::chrono::steady_clock::now()) : std::chrono::milliseconds(0);
    m_frame = m_display.Step(m_panel, m_commandSwitch->isChecked(), silence);
    ShowFrame();
}

QBrush CMonitorDialog::LampBrush(int colour)
{
    if (colour != LampPattern)
        return ColourOf(CMonitorPanel::ColourRgb(colour));
    if (m_frame.patternColours != m_patternColours) {
        // 8 x 8 pixels whose quarters are, row by row, the first, second, second and first
        // colour.
        m_patternColours = m_frame.patternColours;
        QPixmap pattern(8, 8);
        QPainter painter(&pattern);
        const QColor first = ColourOf(CMonitorPanel::ColourRgb(m_patternColours[0]));
        const QColor second = ColourOf(CMonitorPanel::ColourRgb(m_patternColours[1]));
        painter.fillRect(0, 0, 4, 4, first);
        painter.fillRect(4, 0, 4, 4, second);
        painter.fillRect(0, 4, 4, 4, second);
        painter.fillRect(4, 4, 4, 4, first);
        painter.end();
        m_patternBrush = QBrush(pattern);
    }
    return m_patternBrush;
}

void CMonitorDialog::ShowFrame()
{
    for (std::size_t lamp = 0; lamp < m_swatches.size(); ++lamp) {
        m_lampTexts[lamp]->setText(m_frame.lampTexts[lamp]);
        m_swatches[lamp]->SetFill(LampBrush(m_frame.shownColours[lamp]));
        m_swatches[lamp]->SetStale(m_frame.stale);
        const QString lit = m_frame.shownColours[lamp] == LampNone ? QString() : m_frame.lampTexts[lamp];
        if (m_swatches[lamp]->accessibleDescription() != lit)
            m_swatches[lamp]->setAccessibleDescription(lit);
    }
    // A fourth lamp text of two lines starts at the top of its row.
    m_lampTexts[3]->setAlignment(Qt::AlignLeft | (m_frame.fourthLampHasTwoLines ? Qt::AlignTop : Qt::AlignVCenter));
    m_buzzerSymbol->setVisible(m_frame.buzzerSounding);

    for (QPushButton* button : m_buzzerButtons)
        button->setEnabled(m_frame.commandsAllowed);
    for (std::size_t i = 0; i < m_lampButtons.size(); ++i)
        m_lampButtons[i]->setEnabled(m_frame.lampRowEnabled[i / kButtonColumns]);

    m_inputGroup->setEnabled(m_frame.inputPanelEnabled);
    for (std::size_t i = 0; i < MonitorLayout::kInputCells.size(); ++i) {
        m_inputCells[i]->SetFill((m_frame.inputs >> MonitorLayout::kInputCells[i].input) & 1 ? kInputOn : kInputOff);
        m_inputCells[i]->SetStale(m_frame.stale);
    }

    const bool failed = m_frame.state == MonitorFailed;
    // Values the device has not confirmed for a while are greyed like those of a failed poll.
    m_list->SetEditLock(failed || m_frame.stale);

    m_status->setText(m_frame.statusText);
    const StatusLook look = failed       ? (m_frame.blinkPhase ? StatusLook::ErrorHighlighted : StatusLook::Error)
                            : m_frame.stale ? StatusLook::Stale
                                            : StatusLook::Normal;
    if (look != m_statusLook) {
        m_statusLook = look;
        // Texts follow the palette: blue is the palette's link colour, which a dark theme
        // lightens. The highlighted error is white on red on any theme.
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, look == StatusLook::ErrorHighlighted             ? QColor(Qt::white)
                                               : look == StatusLook::Error || look == StatusLook::Stale ? kErrorText
                                                                                                        : colours.color(QPalette::Link));
        colours.setColor(QPalette::Window, kErrorText);
        m_status->setPalette(colours);
        m_status->setAutoFillBackground(look == StatusLook::ErrorHighlighted);
    }
    const QColor activity = ColourOf(m_frame.activityColour);
    if (activity != m_activityLamp->GetColor())
        m_activityLamp->SetColor(activity);
}

void CMonitorDialog::accept()
{
    if (focusWidget() == m_list)
        m_list->BeginEdit(-1, false);
}

void CMonitorDialog::reject()
{
    if (m_list->IsEditing()) {
        m_list->HideEditors();
        return;
    }
    if (m_closing)
        return;
    // Before RunModal there is no poll to wait for.
    if (!m_poll) {
        m_closing = true;
        done(QDialog::Rejected);
        return;
    }
    // Lamps and the buzzer keep going after the window has gone: the user decides.
    bool switchOff = false;
    if (!m_outputs.OutputsOn().empty()) {
        switch (AskUser(this, m_outputs.CloseQuestion(m_panel, DeviceText()),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
        case QMessageBox::Yes:
            switchOff = true;
            break;
        case QMessageBox::No:
            break;
        default:
            return;
        }
    }
    m_closing = true;
    setCursor(Qt::WaitCursor);
    // The stop cancels what runs now; the off commands go out after it, so it cannot cut them.
    m_poll->Stop();
    if (switchOff) {
        m_switchingOff = true;
        m_commands->TakeCoilError();
        for (const int output : m_outputs.OutputsOn())
            SendOutput(output, OutputMode::Off);
    }
}

void CMonitorDialog::closeEvent(QCloseEvent* event)
{
    // The close box closes even while a row is being edited.
    m_list->HideEditors();
    QDialog::closeEvent(event);
}

void CMonitorDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
