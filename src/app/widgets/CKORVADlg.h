#pragma once
// The configuration program's main window, open for the program's whole life: the toolbar of
// commands, the model chooser and the parameter list of the current parameter set. It wires
// these widgets to the core: model creation, configuration files, the display language, and
// the device read and write, which run as tasks on the background executor behind the
// progress window. Before an action replaces values the user could not get back, it asks.

#include "app/CAppSettings.h"
#include "app/CDeviceTask.h"
#include "app/CQtTranslation.h"
#include "app/CSetDocument.h"
#include "app/TransferOutcome.h"
#include "connection/CObserverProxyUI.h"
#include "connection/CSimpleFunctor.h"
#include "foundation/CObserver.h"
#include "foundation/CResourceManager.h"
#include "modbus/CModbusInterface.h"

#include <QDialog>
#include <QTimer>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

class CDevInterface;
class CException;
class CParameterListCtrl;
class CProgressDialog;
class CStatusStrip;
class CWriteDeviceTask;
class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;
class QWidget;

class CKORVADlg : public QDialog, public CResourceManager, public CObserver {
    Q_OBJECT
public:
    static constexpr int kDialogId = 102;
    static constexpr int kModelLabelId = 1013;
    static constexpr int kModelComboId = 1014;

    // Toolbar commands, in button order; the text of each is the message "tb0" .. "tb5".
    enum Command {
        kReadDevice = 1001,
        kWriteDevice = 1002,
        kSaveFile = 1003,
        kOpenFile = 1004,
        kMonitor = 1005,
        kSwitchLanguage = 1006,
    };
    static constexpr int kCommandCount = 6;
    // The language changes this long after the click, so the click's own painting ends first.
    static constexpr std::chrono::milliseconds kLanguageDelay{100};

    explicit CKORVADlg(QWidget* parent = nullptr);
    ~CKORVADlg() override;

    // Selects the chooser entry whose model fits the current set (after a read or a file load)
    // and shows the set.
    void SelectModelOfCurrentSet();
    // Shows an error that ended a toolbar command; the window stays usable.
    void ReportCommandError(const CException& error);
    // The connect step of the device commands: the connect dialog on the stored settings,
    // which are then saved and given to the window's client. False when the user cancelled.
    bool ConnectDevice();

    const std::shared_ptr<CDevInterface>& GetCurrentSet() const { return m_currentSet; }
    // Where the current set came from, and whether it was changed since.
    const CSetDocument& GetDocument() const { return m_document; }
    const CAppSettings& GetSettings() const { return m_settings; }
    // The client of the device commands, with the settings of the last connect step.
    const CModbusInterface& GetClient() const { return m_client; }
    CParameterListCtrl& GetList() const { return *m_list; }
    CStatusStrip& GetStatusStrip() const { return *m_statusStrip; }
    QComboBox& GetModelCombo() const { return *m_modelCombo; }
    QToolButton& GetCommandButton(int command) const;
    bool IsLanguageSwitchPending() const { return m_languageTimer.isActive(); }

    void Update(void* source) override;

public slots:
    // Enter and Escape never close the window.
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void InitDialog();
    void RebuildUi();
    void FillModelCombo();
    void SizeCommandButtons();
    // The width of the six buttons side by side, each as wide as the widest text needs.
    int ToolbarWidth() const;
    void OnCommand(int command);
    void OnModelChosen(int position);
    // Asks before the model chosen at `position` replaces the current set; true to go on.
    bool ConfirmModelChoice(int position);
    // When the current set holds changes neither saved nor written: asks whether to save them
    // first (`question`), and saves them on Save. False when the user cancelled, or the save
    // did not happen; the action must not go on then.
    bool ConfirmDropChanges(const QString& question);
    void OnReadDevice();
    void OnWriteDevice();
    // After a write that did not complete and changed the device: what the device now holds
    // and what to do, with the error that stopped it, if any.
    void ShowUnfinishedWrite(const CWriteDeviceTask& write);
    // The connect step, then the monitor window on the window's client while this window is
    // hidden.
    void OnMonitor();
    // Runs `transfer` on the executor while the progress window shows it in `mode`; returns
    // how it ended once it has. A write's Cancel asks first.
    TransferOutcome RunTransfer(std::unique_ptr<CDeviceTask> transfer, int mode);
    // Worker thread: the body of the device task.
    void DeviceTask();
    // After the progress window has closed: the "comerr" message of a failed transfer.
    void ShowCommunicationError();
    // The save command, also run from the question before changes are dropped: checks the set,
    // asks for a file and saves it; errors are shown here. False when nothing was saved.
    bool SaveToFile();
    void OnOpenFile();
    void OnSwitchLanguage();
    void OnLanguageTimer();
    // The file chosen in the save or open dialog; empty when the user cancelled.
    QString AskFileName(bool save);
    void ShowCurrentSet();
    // The title (origin and modified mark) for the current set.
    void ShowDocumentState();
    // The status strip's line; `text` composes it in the display language of the moment, and
    // again after a change of language. Empty: no line.
    void ShowStatus(std::function<QString()> text);
    // The display name of the current set's model.
    QString CurrentModelName() const;

    CAppSettings m_settings;
    CQtTranslation m_qtTranslation;
    // Brings the device task's completion to the user-interface thread.
    CObserverProxyUI m_proxy;
    CModbusInterface m_client;
    // The running (or last) transfer and how it reports and is cancelled; while it runs, the
    // user-interface thread sits in the progress window and leaves both alone.
    std::unique_ptr<CDeviceTask> m_transfer;
    DeviceTaskControl m_transferControl;
    CSimpleFunctor m_deviceTask;
    // The progress window of the last read or write; a child, released before the window's
    // own teardown deletes its children.
    std::unique_ptr<CProgressDialog> m_progress;
    QTimer m_languageTimer;
    std::shared_ptr<CDevInterface> m_currentSet;
    CSetDocument m_document;
    // The title without the set's part: the language's title, or the product and version.
    QString m_baseTitle;
    QScrollArea* m_toolbarScroll;
    QWidget* m_toolbarBand;
    std::array<QToolButton*, kCommandCount> m_commandButtons{};
    CParameterListCtrl* m_list;
    QLabel* m_modelLabel;
    QComboBox* m_modelCombo;
    CStatusStrip* m_statusStrip;
    // What the status strip tells, kept to be told again after a change of language.
    std::function<QString()> m_statusText;
    // The chooser's position of the model shown, to go back to when a choice is cancelled.
    int m_shownModel = 0;
    bool m_sized = false;
    bool m_shown = false;
};
