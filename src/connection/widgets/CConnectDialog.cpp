#include "connection/widgets/CConnectDialog.h"

#include "connection/CBackgroundExecutor.h"
#include "foundation/CResourceDatabase.h"
#include "widgets/CDialogUnits.h"
#include "widgets/DialogTexts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>
#include <thread>

namespace {

// The window's least size in dialog units.
constexpr int kWidthUnits = 392;
constexpr int kHeightUnits = 211;

// The device list's columns share its width: node address, IPv4 address, model name.
constexpr std::array<double, 3> kColumnShares{0.29, 0.27, 0.44};

// The device list's column headings: node address, IPv4 address, model name.
constexpr std::array<const char16_t*, 3> kColumnHeadings{u"con.node", u"con.ipaddr", u"con.model"};

// The one entry of the TCP port's list.
const QString kDefaultServicePort = QStringLiteral("502");

} // namespace

CConnectDialog::CConnectDialog(QWidget* parent, std::optional<CComPortList> ports)
    : QDialog(parent),
      m_ports(ports ? std::move(*ports) : CComPortList()),
      m_discoveryTask(this, &CConnectDialog::DiscoveryTask),
      m_connectButton(WithControlId(new QPushButton(QStringLiteral("Connect"), this), kConnectId)),
      m_cancelButton(WithControlId(new QPushButton(QStringLiteral("Cancel"), this), kCancelId)),
      m_types(new QButtonGroup(this)),
      m_cableButton(WithControlId(new QRadioButton(QStringLiteral("CONFIG cable")), kCableId)),
      m_tcpButton(WithControlId(new QRadioButton(QStringLiteral("Ethernet (TCP/IP)")), kTcpId)),
      m_directButton(WithControlId(new QRadioButton(QStringLiteral("Ethernet (Direct)")), kDirectId)),
      m_portLabel(WithControlId(new QLabel(QStringLiteral("COM Port")), kPortLabelId)),
      m_portCombo(WithControlId(new QComboBox, kPortComboId)),
      m_addressLabel(WithControlId(new QLabel(QStringLiteral("Address")), kAddressLabelId)),
      m_addressEdit(WithControlId(new QLineEdit, kAddressEditId)),
      m_servicePortLabel(WithControlId(new QLabel(QStringLiteral("Port")), kServicePortLabelId)),
      m_servicePortCombo(WithControlId(new QComboBox, kServicePortComboId)),
      m_deviceList(WithControlId(new QTableWidget(0, 3), kDeviceListId))
{
    setWindowTitle(QStringLiteral("Connect"));

    m_connectButton->setDefault(true);
    connect(m_connectButton, &QPushButton::clicked, this, &CConnectDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &CConnectDialog::reject);

    m_types->addButton(m_cableButton);
    m_types->addButton(m_tcpButton);
    m_types->addButton(m_directButton);
    connect(m_types, &QButtonGroup::buttonClicked, this, &CConnectDialog::OnTypeClicked);

    // The port combo takes a typed device path too: a simulator's pseudo-terminal, or a
    // /dev/serial/by-id name. What is typed is not added to the list.
    m_portCombo->setEditable(true);
    m_portCombo->setInsertPolicy(QComboBox::NoInsert);
    m_portCombo->setMaxVisibleItems(16);
    m_servicePortCombo->setEditable(true);
    m_servicePortCombo->setInsertPolicy(QComboBox::NoInsert);
    // Wide enough for any port number.
    m_servicePortCombo->setMinimumContentsLength(6);
    m_servicePortCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_portLabel->setBuddy(m_portCombo);
    m_addressLabel->setBuddy(m_addressEdit);
    m_servicePortLabel->setBuddy(m_servicePortCombo);

    m_deviceList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_deviceList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_deviceList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_deviceList->setShowGrid(true);
    m_deviceList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_deviceList->horizontalHeader()->setHighlightSections(false);
    m_deviceList->verticalHeader()->hide();
    m_deviceList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_deviceList->setTabKeyNavigation(false);
    connect(m_deviceList, &QTableWidget::itemSelectionChanged, this, &CConnectDialog::UpdateControls);
    m_deviceList->installEventFilter(this);

    auto* group = WithControlId(new QGroupBox(QStringLiteral("Connection Type")), kTypeGroupId);
    auto* grid = new QGridLayout(group);
    grid->addWidget(m_cableButton, 0, 0);
    grid->addWidget(m_portLabel, 0, 1);
    grid->addWidget(m_portCombo, 0, 2, 1, 3);
    grid->addWidget(m_tcpButton, 1, 0);
    grid->addWidget(m_addressLabel, 1, 1);
    grid->addWidget(m_addressEdit, 1, 2);
    grid->addWidget(m_servicePortLabel, 1, 3);
    grid->addWidget(m_servicePortCombo, 1, 4);
    grid->addWidget(m_directButton, 2, 0, 1, 5);
    grid->addWidget(m_deviceList, 3, 0, 1, 5);
    grid->setColumnStretch(2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_connectButton);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // The keyboard walks the controls in the order of the dialog's resource.
    setTabOrder(m_connectButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_cableButton);
    setTabOrder(m_cableButton, m_tcpButton);
    setTabOrder(m_tcpButton, m_directButton);
    setTabOrder(m_directButton, m_portCombo);
    setTabOrder(m_portCombo, m_addressEdit);
    setTabOrder(m_addressEdit, m_servicePortCombo);
    setTabOrder(m_servicePortCombo, m_deviceList);

    m_discoveryTask.AddObserver(m_proxy);
    m_proxy.Create();
    m_proxy.AddObserver(*this);
}

CConnectDialog::~CConnectDialog() = default;

bool CConnectDialog::RunModal(ComSettings& settings)
{
    m_choice.emplace(settings, m_ports);
    InitDialog();
    if (exec() != CConnectionChoice::kConnect)
        return false;
    settings = m_choice->Settings();
    return true;
}

void CConnectDialog::InitDialog()
{
    ApplyDialogFont(*this);
    ApplyDialogTexts(kDialogId, *this);
    // The list has no label of its own: it is named after the type it belongs to.
    m_deviceList->setAccessibleName(m_directButton->text());
    QStringList headings;
    for (const char16_t* key : kColumnHeadings)
        headings << CResourceDatabase::Instance().GetMessageText(QStringView(key));
    m_deviceList->setHorizontalHeaderLabels(headings);

    m_portCombo->clear();
    m_portCombo->addItems(m_choice->PortChoices());
    m_portCombo->setCurrentIndex(m_choice->InitialPortPosition());
    m_servicePortCombo->clear();
    m_servicePortCombo->addItem(kDefaultServicePort);

    const ComSettings& settings = m_choice->Settings();
    // A mode no button shows (the slow cable) leaves them all unchecked.
    m_types->setExclusive(false);
    for (QAbstractButton* button : m_types->buttons())
        button->setChecked(false);
    m_types->setExclusive(true);
    switch (CConnectionChoice::TypeOfMode(settings.Mode)) {
    case CConnectionChoice::Type::Cable:
        m_cableButton->setChecked(true);
        break;
    case CConnectionChoice::Type::Tcp:
        m_tcpButton->setChecked(true);
        break;
    case CConnectionChoice::Type::Direct:
        m_directButton->setChecked(true);
        break;
    case CConnectionChoice::Type::None:
        break;
    }
    m_addressEdit->setText(settings.ServerAddress);
    m_servicePortCombo->setCurrentText(settings.ServicePort);

    m_deviceList->setRowCount(0);
    resize(sizeHint().expandedTo(CDialogUnits(QFontMetrics(font())).Size(kWidthUnits, kHeightUnits)));
    if (QAbstractButton* checked = m_types->checkedButton())
        checked->setFocus(Qt::OtherFocusReason);
    else
        m_connectButton->setFocus(Qt::OtherFocusReason);
    OnTypeClicked();
}

CConnectionChoice::Type CConnectDialog::CheckedType() const
{
    if (m_cableButton->isChecked())
        return CConnectionChoice::Type::Cable;
    if (m_tcpButton->isChecked())
        return CConnectionChoice::Type::Tcp;
    if (m_directButton->isChecked())
        return CConnectionChoice::Type::Direct;
    return CConnectionChoice::Type::None;
}

bool CConnectDialog::IsDeviceRowSelected() const
{
    return !m_deviceList->selectionModel()->selectedRows().isEmpty();
}

void CConnectDialog::OnTypeClicked()
{
    if (m_choice->SelectType(CheckedType()))
        CBackgroundExecutor::Instance().Execute(m_discoveryTask);
    UpdateControls();
}

void CConnectDialog::UpdateControls()
{
    if (!m_choice)
        return;
    const auto enabling = m_choice->GetEnabling(IsDeviceRowSelected());
    m_portLabel->setEnabled(enabling.cable);
    m_portCombo->setEnabled(enabling.cable);
    m_addressLabel->setEnabled(enabling.tcp);
    m_addressEdit->setEnabled(enabling.tcp);
    m_servicePortLabel->setEnabled(enabling.tcp);
    m_servicePortCombo->setEnabled(enabling.tcp);
    m_deviceList->setEnabled(enabling.direct);
    m_connectButton->setEnabled(enabling.connect);
}

void CConnectDialog::accept()
{
    // Enter reaches here through the default button only while it is enabled; a Direct
    // connect without a device row is refused all the same, so that no free slot is read.
    switch (CheckedType()) {
    case CConnectionChoice::Type::Cable:
        m_choice->ApplyCable(m_portCombo->currentIndex(), m_portCombo->currentText());
        break;
    case CConnectionChoice::Type::Tcp:
        m_choice->ApplyTcp(m_addressEdit->text(), m_servicePortCombo->currentText());
        break;
    case CConnectionChoice::Type::Direct: {
        const auto rows = m_deviceList->selectionModel()->selectedRows();
        if (rows.isEmpty())
            return;
        const auto slot = static_cast<std::size_t>(rows.constFirst().row());
        m_choice->ApplyDirect(m_discovery.LocalNode(), m_discovery.Devices().Slot(slot).node);
        break;
    }
    case CConnectionChoice::Type::None:
        break;
    }
    EndWith(CConnectionChoice::kConnect);
}

void CConnectDialog::reject()
{
    EndWith(CConnectionChoice::kCancel);
}

void CConnectDialog::EndWith(CConnectionChoice::EndCode code)
{
    const bool now = m_choice->RequestEnd(code);
    // A running scan stops collecting; its completion then ends the dialog.
    m_discovery.Cancel();
    if (now)
        done(code);
}

void CConnectDialog::DiscoveryTask()
{
    std::vector<DiscoveredDevice> found = m_discovery.Scan();
    // Scans follow one another; a short pause keeps a network without devices from being
    // asked without a break.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_found = std::move(found);
}

void CConnectDialog::Update(void* source)
{
    if (source != static_cast<CObservable*>(&m_discoveryTask) || !m_choice)
        return;
    ShowFoundDevices();
    switch (m_choice->ScanFinished()) {
    case CConnectionChoice::AfterScan::EndDialog:
        done(m_choice->GetEndCode());
        break;
    case CConnectionChoice::AfterScan::ScanAgain:
        CBackgroundExecutor::Instance().Execute(m_discoveryTask);
        break;
    case CConnectionChoice::AfterScan::Idle:
        break;
    }
}

void CConnectDialog::ShowFoundDevices()
{
    // The table only grows, from the front: a device's slot is the next row.
    for (const DiscoveredDevice& device : m_found) {
        const int row = static_cast<int>(device.slot);
        if (row != m_deviceList->rowCount())
            continue;
        m_deviceList->insertRow(row);
        m_deviceList->setItem(row, 0, new QTableWidgetItem(device.nodeText));
        m_deviceList->setItem(row, 1, new QTableWidgetItem(device.addressText));
        m_deviceList->setItem(row, 2, new QTableWidgetItem(device.modelName));
        // The device chosen last time is chosen again, unless the user has chosen already.
        if (!IsDeviceRowSelected() && m_choice->IsLastChosenDevice(device.device.node)) {
            m_deviceList->selectRow(row);
            m_deviceList->scrollToItem(m_deviceList->item(row, 0));
        }
    }
    if (m_found.empty())
        return;
    SizeDeviceColumns();
    // The keyboard waited in the empty list: the first device is where it starts.
    if (m_deviceList->hasFocus())
        SelectFirstRowIfNoneSelected();
    m_found.clear();
}

bool CConnectDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Tab (or a shortcut) into the list lands on its first row and selects it, so that the
    // arrows move on from there and Enter connects to what is shown selected; a click
    // selects the row clicked.
    if (watched == m_deviceList && event->type() == QEvent::FocusIn
        && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
        SelectFirstRowIfNoneSelected();
    return QDialog::eventFilter(watched, event);
}

void CConnectDialog::SelectFirstRowIfNoneSelected()
{
    if (m_deviceList->rowCount() > 0 && !IsDeviceRowSelected())
        m_deviceList->selectRow(0);
}

void CConnectDialog::SizeDeviceColumns()
{
    const int width = m_deviceList->viewport()->width();
    for (std::size_t column = 0; column < kColumnShares.size(); ++column)
        m_deviceList->setColumnWidth(static_cast<int>(column), static_cast<int>(kColumnShares[column] * width));
}

void CConnectDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    SizeDeviceColumns();
}
