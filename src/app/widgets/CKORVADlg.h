#pragma once
// The configuration program's main window, open for the program's whole life: the toolbar of
// commands, the model chooser and the parameter list of the current parameter set. It wires
// these widgets to the core: model creation, configuration files, the display language, and
// the device read and write, which run as tasks on the background executor behind the
// progress window.

#include "app/CAppSettings.h"
#include "app/CDeviceTask.h"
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
#include <memory>
#include <optional>

class CDevInterface;
class CException;
class CParameterListCtrl;
class CProgressDialog;
class CStatusStrip;
class QComboBox;
class QLabel;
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
    void OnCommand(int command);
    void OnModelChosen(int position);
    void OnReadDevice();
    void OnWriteDevice();
    // The connect step, then the monitor window on the window's client while this window is
    // hidden.
    void OnMonitor();
    // Runs `transfer` on the executor while the progress window shows it in `mode`; returns
    // when the transfer has ended, and shows its outcome in the status strip.
    void RunTransfer(std::unique_ptr<CDeviceTask> transfer, int mode);
    // Worker thread: the body of the device task.
    void DeviceTask();
    // After the progress window has closed: the "comerr" message of a failed transfer.
    void ShowCommunicationError();
    void OnSaveFile();
    void OnOpenFile();
    void OnSwitchLanguage();
    void OnLanguageTimer();
    // The file chosen in the save or open dialog; empty when the user cancelled.
    QString AskFileName(bool save);
    void ShowCurrentSet();

    CAppSettings m_settings;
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
    QWidget* m_toolbarBand;
    std::array<QToolButton*, kCommandCount> m_commandButtons{};
    CParameterListCtrl* m_list;
    QLabel* m_modelLabel;
    QComboBox* m_modelCombo;
    CStatusStrip* m_statusStrip;
    // What the status strip tells, kept to be told again after a change of language.
    std::optional<TransferOutcome> m_lastOutcome;
    bool m_sized = false;
    bool m_shown = false;
};
