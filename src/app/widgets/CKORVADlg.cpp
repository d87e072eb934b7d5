#include "app/widgets/CKORVADlg.h"

#include "app/AttemptFailureText.h"
#include "app/CReadDeviceTask.h"
#include "app/CWriteDeviceTask.h"
#include "app/ConfigurationFile.h"
#include "app/DisplayLanguage.h"
#include "app/ModelChoice.h"
#include "app/ParameterValueCheck.h"
#include "app/TransferOutcome.h"
#include "app/WindowTitle.h"
#include "connection/CBackgroundExecutor.h"
#include "connection/widgets/CConnectDialog.h"
#include "connection/widgets/CMonitorDialog.h"
#include "connection/widgets/CProgressDialog.h"
#include "connection/widgets/CStatusStrip.h"
#include "foundation/CDebugTrace.h"
#include "foundation/CException.h"
#include "foundation/CPrivateException.h"
#include "foundation/CResourceDatabase.h"
#include "modbus/CTrafficTap.h"
#include "model/CDevInterface.h"
#include "model/CDevType.h"
#include "ui/CParameterListCtrl.h"
#include "widgets/DialogTexts.h"
#include "widgets/ErrorReport.h"
#include "widgets/FileNameDialog.h"
#include "widgets/ProgramIcon.h"
#include "widgets/Question.h"
#include "widgets/WheelNeedsFocus.h"
#include "widgets/WindowPalette.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kConfigurationSuffix = QStringLiteral("cfg");

// The toolbar's buttons take no focus, so each command has a key of its own, in button order.
// The language switch has none: a key pressed twice by mistake would switch back and forth.
const std::array<QKeySequence, CKORVADlg::kCommandCount> kCommandKeys{
    QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_S),
    QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::CTRL | Qt::Key_M), QKeySequence()};

// The list's preferred size, in average characters and rows; the window is made smaller when
// the screen is (large scaling on a small screen), down to the list's least size.
constexpr int kListWidthInCharacters = 76;
constexpr int kListHeightInRows = 22;
constexpr int kMinimumListWidthInCharacters = 40;
constexpr int kMinimumListHeightInRows = 6;

// The room a window may take on `screen`: what the desktop leaves free, less a margin for the
// window's frame and title bar, which are not known before it is shown.
QSize RoomOn(const QScreen* screen)
{
    return screen ? screen->availableGeometry().size() * 9 / 10 : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

} // namespace

CKORVADlg::CKORVADlg(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_deviceTask(this, &CKORVADlg::DeviceTask),
      m_toolbarScroll(new QScrollArea(this)),
      m_toolbarBand(new QWidget(m_toolbarScroll)),
      m_list(new CParameterListCtrl(this)),
      m_modelLabel(WithControlId(new QLabel(QStringLiteral("Model"), this), kModelLabelId)),
      m_modelCombo(WithControlId(new QComboBox(this), kModelComboId)),
      m_statusStrip(new CStatusStrip(this))
{
    setWindowTitle(QStringLiteral("KORVA"));

    // The toolbar: six text buttons side by side across the whole width. Like a toolbar's
    // buttons they take no keyboard focus.
    auto* bandLayout = new QHBoxLayout(m_toolbarBand);
    bandLayout->setContentsMargins(0, 0, 0, 0);
    bandLayout->setSpacing(0);
    for (int i = 0; i < kCommandCount; ++i) {
        const int command = kReadDevice + i;
        auto* button = WithControlId(new QToolButton(m_toolbarBand), command);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        // The language button alone is reached with Tab: it has no key of its own.
        button->setFocusPolicy(command == kSwitchLanguage ? Qt::TabFocus : Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, command] { OnCommand(command); });
        bandLayout->addWidget(button);
        m_commandButtons[static_cast<std::size_t>(i)] = button;
    }
    // A window narrower than the six buttons (large scaling on a small screen) scrolls them
    // rather than cut their texts or run off the screen.
    m_toolbarScroll->setWidget(m_toolbarBand);
    m_toolbarScroll->setFrameShape(QFrame::NoFrame);
    m_toolbarScroll->setFocusPolicy(Qt::NoFocus);
    m_toolbarScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_toolbarScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_toolbarScroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    m_modelLabel->setBuddy(m_modelCombo);
    m_modelCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // A wheel turned over the window on its way to the list must not replace the set.
    TakeWheelOnlyWithFocus(*m_modelCombo);
    connect(m_modelCombo, &QComboBox::activated, this, &CKORVADlg::OnModelChosen);

    auto* modelRow = new QHBoxLayout;
    modelRow->addWidget(m_modelLabel);
    modelRow->addWidget(m_modelCombo);
    modelRow->addStretch();

    // The band ends in a rule, as a toolbar band does.
    auto* band = new QWidget(this);
    auto* bandColumn = new QVBoxLayout(band);
    bandColumn->setContentsMargins(0, 0, 0, 0);
    bandColumn->setSpacing(0);
    bandColumn->addWidget(m_toolbarScroll);
    auto* rule = new QFrame(band);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    bandColumn->addWidget(rule);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(band);
    layout->addLayout(modelRow);
    layout->addWidget(m_list);
    layout->addWidget(m_statusStrip);
    setTabOrder(m_list, m_modelCombo);
    setTabOrder(m_modelCombo, &GetCommandButton(kSwitchLanguage));
    setTabOrder(&GetCommandButton(kSwitchLanguage), &m_statusStrip->GetTrafficButton());

    m_languageTimer.setSingleShot(true);
    m_languageTimer.setInterval(kLanguageDelay);
    connect(&m_languageTimer, &QTimer::timeout, this, &CKORVADlg::OnLanguageTimer);

    m_list->AddObserver(*this);
    m_deviceTask.AddObserver(m_proxy);
    m_proxy.Create();
    m_proxy.AddObserver(*this);
    InitDialog();
}

CKORVADlg::~CKORVADlg() = default;

void CKORVADlg::InitDialog()
{
    setWindowTitle(BuildWindowTitle());
    m_settings.LoadSettings();

    FillWithListColour(*this);

    ApplyDialogFont(*this);
    m_list->Initialize();
    CResourceDatabase::Instance().ResetDatabase();
    RebuildUi();

    // The size the window would like: the list at its preferred size and the toolbar's six
    // buttons side by side. Then the least size at which nothing overlaps: the list at its
    // least size, the toolbar scrolled.
    const QFontMetrics metrics(m_list->font());
    const int rowHeight = std::max(1, m_list->sizeHintForRow(0));
    m_list->setMinimumSize(metrics.averageCharWidth() * kListWidthInCharacters, rowHeight * kListHeightInRows);
    QSize preferred = sizeHint();
    preferred.setWidth(std::max(preferred.width(), ToolbarWidth()));
    // The layout keeps the window at least that large.
    m_list->setMinimumSize(metrics.averageCharWidth() * kMinimumListWidthInCharacters, rowHeight * kMinimumListHeightInRows);
    // The screen decides where between the two the window starts.
    resize(preferred.boundedTo(RoomOn(screen())).expandedTo(minimumSizeHint()));
    m_sized = true;
    SizeCommandButtons();
    m_list->setFocus(Qt::OtherFocusReason);
}

int CKORVADlg::ToolbarWidth() const
{
    int widest = 0;
    for (const QToolButton* button : m_commandButtons)
        widest = std::max(widest, button->sizeHint().width());
    return widest * kCommandCount;
}

void CKORVADlg::RebuildUi()
{
    m_list->HideEditors();
    const DisplayLanguageLoad load = LoadDisplayLanguageOrFallback(m_settings.GetLanguageFile());
    if (!load.failure.isEmpty()) {
        // The fallback's texts are in place before the error shows, and the language command
        // switches on from the language actually shown. The setting itself is only stored by
        // that command.
        if (!load.loadedFile.isEmpty())
            m_settings.SetLanguageFile(load.loadedFile);
        ReportError(CPrivateException(load.failure), QMessageBox::Critical, this);
    }
    m_qtTranslation.Apply(DisplayLanguageLocale());
    ApplyDialogFont(*this);
    // A title entry of the language left before must not outlive it.
    setWindowTitle(BuildWindowTitle());
    ApplyDialogTexts(kDialogId, *this);
    m_baseTitle = windowTitle();

    const CResourceDatabase& database = CResourceDatabase::Instance();
    for (int i = 0; i < kCommandCount; ++i) {
        QToolButton* button = m_commandButtons[static_cast<std::size_t>(i)];
        const QString text = database.GetMessageText(QStringLiteral("tb%1").arg(i));
        button->setText(text);
        // Set after the text, which replaces a button's key with the text's mnemonic.
        const QKeySequence& key = kCommandKeys[static_cast<std::size_t>(i)];
        button->setShortcut(key);
        button->setToolTip(key.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
    }
    // Its text is the other language's own name, which says nothing to a screen reader
    // speaking this one.
    QToolButton& language = GetCommandButton(kSwitchLanguage);
    language.setAccessibleName(database.GetMessageText(u"tb5.name"));
    language.setToolTip(language.accessibleName());
    // A language with longer texts widens the window as far as the screen has room; beyond
    // that the toolbar scrolls.
    if (m_sized && ToolbarWidth() > width())
        resize(std::min(ToolbarWidth(), std::max(width(), RoomOn(screen()).width())), height());
    SizeCommandButtons();
    m_statusStrip->ApplyTexts();
    ShowStatus(std::move(m_statusText));

    FillModelCombo();
    if (!m_currentSet) {
        m_currentSet = CreateChosenModel(m_modelCombo->currentData().toInt());
        m_document.StartNew(*m_currentSet);
    }
    ShowCurrentSet();
}

void CKORVADlg::FillModelCombo()
{
    const int selected = m_modelCombo->currentIndex();
    m_modelCombo->clear();
    for (const ModelChoice& choice : OfferedModelChoices())
        m_modelCombo->addItem(choice.displayName, choice.registryRow);
    m_modelCombo->setCurrentIndex(selected >= 0 ? selected : 0);
}

void CKORVADlg::SizeCommandButtons()
{
    // Until the window has its size, the buttons ask for the room the widest text needs; then
    // each takes a sixth of the width. Where a sixth is too little (large scaling on a small
    // screen), each keeps the room its own text needs and shares what is left; where even that
    // does not fit, the band scrolls.
    const int widest = ToolbarWidth() / kCommandCount;
    const int buttonHeight = fontMetrics().height() * 2;
    int natural = 0;
    for (const QToolButton* button : m_commandButtons)
        natural += button->sizeHint().width();
    const bool even = !m_sized || width() >= widest * kCommandCount;
    const int share = even ? 0 : std::max(0, width() - natural) / kCommandCount;
    int bandWidth = 0;
    for (QToolButton* button : m_commandButtons) {
        const int buttonWidth = !m_sized ? widest : even ? width() / kCommandCount : button->sizeHint().width() + share;
        button->setFixedSize(buttonWidth, buttonHeight);
        bandWidth += buttonWidth;
    }
    m_toolbarBand->setFixedSize(bandWidth, buttonHeight);
    const bool scrolls = m_sized && bandWidth > width();
    m_toolbarScroll->setFixedHeight(buttonHeight + (scrolls ? m_toolbarScroll->horizontalScrollBar()->sizeHint().height() : 0));
}

void CKORVADlg::ShowCurrentSet()
{
    m_shownModel = m_modelCombo->currentIndex();
    m_list->SetDevice(m_currentSet, false);
    ShowDocumentState();
}

void CKORVADlg::ShowDocumentState()
{
    setWindowTitle(m_document.WindowTitle(m_baseTitle));
    setWindowModified(m_document.IsModified(*m_currentSet));
}

void CKORVADlg::ShowStatus(std::function<QString()> text)
{
    m_statusText = std::move(text);
    m_statusStrip->SetMessage(m_statusText ? m_statusText() : QString());
}

QString CKORVADlg::CurrentModelName() const
{
    const int row = CDevType::Find(m_currentSet->GetModelCode(), m_currentSet->GetFirmware());
    return row >= 0 ? CDevType::GetModelName(row) : m_modelCombo->itemText(m_shownModel);
}

QToolButton& CKORVADlg::GetCommandButton(int command) const
{
    return *m_commandButtons.at(static_cast<std::size_t>(command - kReadDevice));
}

void CKORVADlg::OnCommand(int command)
{
    try {
        switch (command) {
        case kSaveFile:
            // Reports its own errors.
            SaveToFile();
            break;
        case kOpenFile:
            OnOpenFile();
            break;
        case kSwitchLanguage:
            OnSwitchLanguage();
            break;
        case kReadDevice:
            OnReadDevice();
            break;
        case kWriteDevice:
            OnWriteDevice();
            break;
        case kMonitor:
            OnMonitor();
            break;
        default:
            break;
        }
    } catch (const CException& error) {
        ReportCommandError(error);
        return;
    }
    m_toolbarBand->update();
}

void CKORVADlg::ReportCommandError(const CException& error)
{
    ReportError(error, QMessageBox::Warning, this);
}

bool CKORVADlg::ConnectDevice()
{
    CConnectDialog dialog(this);
    ComSettings settings;
    if (!dialog.RunModal(settings))
        return false;
    try {
        settings.SaveComSettings();
        m_client.SetComSettings(settings);
    } catch (const CException& error) {
        ReportError(error, QMessageBox::Critical, this);
        return false;
    }
    return true;
}

void CKORVADlg::OnReadDevice()
{
    if (!ConfirmDropChanges(CPrivateException::ComposeMessage("ask.unsaved", {})) || !ConnectDevice())
        return;
    auto read = std::make_unique<CReadDeviceTask>(m_client);
    const CReadDeviceTask& transfer = *read;
    const TransferOutcome outcome = RunTransfer(std::move(read), CProgressDialog::kReading);
    ShowStatus([outcome] { return outcome.Text(); });
    ShowCommunicationError();
    // A cancelled or failed read leaves the current set as it was.
    if (std::shared_ptr<CDevInterface> set = transfer.GetResult()) {
        m_currentSet = std::move(set);
        m_document.TakeDevice(*m_currentSet, outcome.device);
    }
    SelectModelOfCurrentSet();
}

void CKORVADlg::OnWriteDevice()
{
    // A set that cannot be written is refused before the user is asked for a connection.
    m_currentSet->CheckConsistency();
    CheckParameterValues(*m_currentSet);
    if (!ConnectDevice())
        return;
    auto write = std::make_unique<CWriteDeviceTask>(m_client, m_currentSet);
    const CWriteDeviceTask& transfer = *write;
    TransferOutcome outcome = RunTransfer(std::move(write), CProgressDialog::kWriting);
    if (outcome.outcome == CDeviceTask::Outcome::Completed) {
        // The device now holds the set: nothing of it is unsaved any more.
        m_document.TakeDevice(*m_currentSet, outcome.device);
        ShowDocumentState();
    } else if (transfer.GetWriteState().ChangedTheDevice()) {
        outcome.unfinishedWrite = transfer.GetWriteState();
    }
    ShowStatus([outcome] { return outcome.Text(); });
    if (outcome.unfinishedWrite)
        ShowUnfinishedWrite(transfer);
    else
        ShowCommunicationError();
}

void CKORVADlg::ShowUnfinishedWrite(const CWriteDeviceTask& write)
{
    const QString state = write.GetWriteState().Report();
    const QString text = write.GetOutcome() == CDeviceTask::Outcome::Failed
        ? CPrivateException::ComposeMessage("comerr", {write.GetErrorText()}) + QStringLiteral("\n\n") + state
        : CPrivateException::ComposeMessage("writestopped", {state});
    ReportError(CPrivateException(text), write.GetOutcome() == CDeviceTask::Outcome::Failed ? QMessageBox::Critical : QMessageBox::Warning, this);
}

void CKORVADlg::OnMonitor()
{
    if (!ConnectDevice())
        return;
    m_list->HideEditors();
    // A window of its own (no parent), so that it stays on screen while this one is hidden.
    CMonitorDialog monitor;
    // QWidget's own setVisible: QDialog's would also end the modal loop this window runs in
    // for the whole program.
    QWidget::setVisible(false);
    struct ShowAgain {
        CKORVADlg& window;
        ~ShowAgain() { window.QWidget::setVisible(true); }
    } showAgain{*this};
    monitor.RunModal(&m_client);
}

TransferOutcome CKORVADlg::RunTransfer(std::unique_ptr<CDeviceTask> transfer, int mode)
{
    m_list->HideEditors();
    m_progress = std::make_unique<CProgressDialog>(this);
    m_progress->AddObserver(*this);
    if (mode == CProgressDialog::kWriting)
        m_progress->SetCancelQuestion(CPrivateException::ComposeMessage("ask.cancelwrite", {}));
    CProgressDialog* progress = m_progress.get();
    m_transferControl.setProgress = [progress](double fraction) {
        progress->SetProgress(fraction);
        // An answer came: the attempts are over.
        progress->SetNote(QString());
    };
    m_transferControl.isCancelRequested = [progress] { return progress->IsCancelRequested(); };
    m_transferControl.onAttemptFailed = [progress](const CModbusInterface::AttemptFailure& failure) {
        progress->SetNote(AttemptFailureText(failure));
    };
    m_transfer = std::move(transfer);
    const auto started = std::chrono::steady_clock::now();
    CBackgroundExecutor::Instance().Execute(m_deviceTask);
    // Ended from Update once the task has returned, never before: the task uses the window's
    // client, transfer and progress window until then.
    m_progress->RunModal(mode);

    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    const bool write = mode == CProgressDialog::kWriting;
    const CDevInterface* set = m_transfer->GetTransferredSet();
    const int parameters = set ? TransferredParameterCount(*set) : 0;
    return TransferOutcome{write, m_transfer->GetOutcome(), parameters, CTrafficTap::PeerOf(m_client.GetComSettings()), took, {}};
}

void CKORVADlg::DeviceTask()
{
    m_transfer->Run(m_transferControl);
}

void CKORVADlg::ShowCommunicationError()
{
    if (!m_transfer || m_transfer->GetOutcome() != CDeviceTask::Outcome::Failed)
        return;
    ReportError(CPrivateException("comerr", m_transfer->GetErrorText()), QMessageBox::Critical, this);
}

void CKORVADlg::OnModelChosen(int position)
{
    if (!ConfirmModelChoice(position)) {
        m_modelCombo->setCurrentIndex(m_shownModel);
        return;
    }
    // Choosing a model, the one shown included, starts over with its default values.
    m_currentSet = CreateChosenModel(m_modelCombo->itemData(position).toInt());
    m_document.StartNew(*m_currentSet);
    // What the line told was about the set that is gone.
    ShowStatus({});
    ShowCurrentSet();
}

bool CKORVADlg::ConfirmModelChoice(int position)
{
    const QString shown = CurrentModelName();
    const QString chosen = m_modelCombo->itemText(position);
    if (m_document.IsModified(*m_currentSet))
        return ConfirmDropChanges(CPrivateException::ComposeMessage("ask.unsavedmodel", {shown, chosen}));
    if (!m_document.HoldsValues(*m_currentSet))
        return true;
    const QString question = CPrivateException::ComposeMessage("ask.model", {shown, chosen, m_document.GetSource()});
    return AskUser(this, question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok;
}

bool CKORVADlg::ConfirmDropChanges(const QString& question)
{
    if (!m_document.IsModified(*m_currentSet))
        return true;
    m_list->HideEditors();
    switch (AskUser(this, question, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save)) {
    case QMessageBox::Save:
        return SaveToFile();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

bool CKORVADlg::SaveToFile()
{
    try {
        m_currentSet->CheckConsistency();
        const QString path = AskFileName(true);
        if (path.isEmpty())
            return false;
        try {
            SaveConfigurationFile(*m_currentSet, path);
        } catch (const CException& error) {
            throw CPrivateException("saveerr", error.ErrorText());
        }
        m_document.TakeFile(*m_currentSet, path);
        ShowDocumentState();
        ShowStatus([path] { return CPrivateException::ComposeMessage("status.saved", {path}); });
        return true;
    } catch (const CException& error) {
        ReportCommandError(error);
        return false;
    }
}

void CKORVADlg::OnOpenFile()
{
    if (!ConfirmDropChanges(CPrivateException::ComposeMessage("ask.unsaved", {})))
        return;
    const QString path = AskFileName(false);
    if (path.isEmpty())
        return;
    // Until the file has been read completely, the current set stays as it is.
    std::shared_ptr<CDevInterface> loaded;
    try {
        loaded = LoadConfigurationFile(path);
    } catch (const CException& error) {
        throw CPrivateException("openerr", path, error.ErrorText());
    }
    m_currentSet = std::move(loaded);
    m_document.TakeFile(*m_currentSet, path);
    ShowStatus([path] { return CPrivateException::ComposeMessage("status.opened", {path}); });
    SelectModelOfCurrentSet();
}

QString CKORVADlg::AskFileName(bool save)
{
    const CResourceDatabase& database = CResourceDatabase::Instance();
    return AskForFileName(this, {.kind = FileKind::Configuration,
                                 .title = database.GetMessageText(save ? u"tb2" : u"tb3"),
                                 .filterText = database.GetMessageText(u"fopenfilter"),
                                 .defaultSuffix = kConfigurationSuffix,
                                 .open = !save});
}

void CKORVADlg::SelectModelOfCurrentSet()
{
    const int position = FindModelChoice(*m_currentSet);
    if (position >= 0)
        m_modelCombo->setCurrentIndex(position);
    ShowCurrentSet();
}

void CKORVADlg::OnSwitchLanguage()
{
    m_settings.SetLanguageFile(NextLanguageFile(m_settings.GetLanguageFile()));
    // A second click before the timer ran starts it again.
    m_languageTimer.start();
}

void CKORVADlg::OnLanguageTimer()
{
    RebuildUi();
    // Stored only now that the new language file has been tried.
    m_settings.SaveSettings();
}

void CKORVADlg::Update(void* source)
{
    if (source == static_cast<CObservable*>(m_list)) {
        // An accepted edit: the title's modified mark follows.
        ShowDocumentState();
    } else if (source == static_cast<CObservable*>(&m_deviceTask)) {
        if (m_progress)
            m_progress->EndProgress();
    } else if (m_progress && source == static_cast<CObservable*>(m_progress.get())) {
        // Cancel: the transfer stops before its next parameter, and a transaction waiting for
        // its answer ends at once.
        m_client.Cancel();
    }
}

void CKORVADlg::accept()
{
}

void CKORVADlg::reject()
{
    if (m_list->IsEditing())
        m_list->HideEditors();
}

void CKORVADlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (focusWidget() == m_list)
            m_list->BeginEdit(-1, false);
        event->accept();
        return;
    case Qt::Key_Escape:
        reject();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CKORVADlg::closeEvent(QCloseEvent* event)
{
    if (!ConfirmDropChanges(CPrivateException::ComposeMessage("ask.unsaved", {}))) {
        event->ignore();
        return;
    }
    done(QDialog::Rejected);
    event->accept();
}

void CKORVADlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    SizeCommandButtons();
}

void CKORVADlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (!m_shown) {
        m_shown = true;
        const QRect room = screen() ? screen()->availableGeometry() : QRect();
        CDebugTrace::Write(QStringLiteral("Main window shown: %1x%2 at %3,%4, screen free %5x%6 at %7,%8\n")
                               .arg(width())
                               .arg(height())
                               .arg(x())
                               .arg(y())
                               .arg(room.width())
                               .arg(room.height())
                               .arg(room.x())
                               .arg(room.y()));
        // Every window, the main window and those it opens, shows the program's icon. It is
        // set once the window is on the screen, so that loading it (the SVG image support)
        // does not delay the first painting; no other window can open before it.
        QTimer::singleShot(0, this, [] { QApplication::setWindowIcon(ProgramIcon()); });
    }
}
