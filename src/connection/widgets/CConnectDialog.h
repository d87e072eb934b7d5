#pragma once
// The connect dialog that opens before every device command: the user picks the configuration
// cable (a serial port), Modbus TCP (an address and a port) or "Ethernet (Direct)" (a device
// from a list that the dialog fills by itself, scan after scan, while that type is selected).
// The decisions live in CConnectionChoice; this class wires the widgets and runs the scans on
// the background executor.

#include "connection/CComPortList.h"
#include "connection/CConnectionChoice.h"
#include "connection/CDeviceDiscovery.h"
#include "connection/CObserverProxyUI.h"
#include "connection/CSimpleFunctor.h"
#include "connection/DiscoveredDevice.h"
#include "foundation/CObserver.h"
#include "foundation/CResourceManager.h"

#include <QDialog>

#include <optional>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

class CConnectDialog : public QDialog, private CResourceManager, public CObserver {
    Q_OBJECT
public:
    static constexpr int kDialogId = 129;
    enum ControlId {
        kConnectId = 1,
        kCancelId = 2,
        kCableId = 1001,
        kTcpId = 1002,
        kDirectId = 1003,
        kPortLabelId = 1004,
        kPortComboId = 1005,
        kAddressLabelId = 1006,
        kAddressEditId = 1007,
        kServicePortLabelId = 1008,
        kServicePortComboId = 1009,
        kTypeGroupId = 1012,
        kDeviceListId = 1063,
    };

    // `ports` defaults to the serial ports of this machine.
    explicit CConnectDialog(QWidget* parent = nullptr, std::optional<CComPortList> ports = std::nullopt);
    ~CConnectDialog() override;

    // Runs the dialog on `settings`. True after Connect, with the choice copied into
    // `settings`; false after Cancel, with `settings` unchanged.
    bool RunModal(ComSettings& settings);

    // From the UI proxy: a discovery scan has finished.
    void Update(void* source) override;

    // For tests and tools: whether a scan is queued or running.
    bool IsDiscovering() const { return m_choice && m_choice->IsBusy(); }

public slots:
    // Connect (the default button, Enter) and Cancel (Escape, the close box): while a scan
    // runs, the dialog ends when it has finished.
    void accept() override;
    void reject() override;

private:
    void InitDialog();
    void UpdateControls();
    void OnTypeClicked();
    // Worker thread: one scan, keeping the devices it added for Update.
    void DiscoveryTask();
    void ShowFoundDevices();
    void SizeDeviceColumns();
    void EndWith(CConnectionChoice::EndCode code);
    CConnectionChoice::Type CheckedType() const;
    bool IsDeviceRowSelected() const;

    void resizeEvent(QResizeEvent* event) override;
    // The device list: the keyboard enters it on its first row.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void SelectFirstRowIfNoneSelected();

    CObserverProxyUI m_proxy;
    CComPortList m_ports;
    std::optional<CConnectionChoice> m_choice;
    CDeviceDiscovery m_discovery;
    CSimpleFunctor m_discoveryTask;
    // Written by the running scan, read by Update after it: the proxy hands it over.
    std::vector<DiscoveredDevice> m_found;

    QPushButton* m_connectButton;
    QPushButton* m_cancelButton;
    QButtonGroup* m_types;
    QRadioButton* m_cableButton;
    QRadioButton* m_tcpButton;
    QRadioButton* m_directButton;
    QLabel* m_portLabel;
    QComboBox* m_portCombo;
    QLabel* m_addressLabel;
    QLineEdit* m_addressEdit;
    QLabel* m_servicePortLabel;
    QComboBox* m_servicePortCombo;
    QTableWidget* m_deviceList;
};
