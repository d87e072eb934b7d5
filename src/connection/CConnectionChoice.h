#pragma once
// What the connect dialog decides, apart from its widgets: which connection type the stored
// settings select, which controls a type enables, the settings that Connect makes of the
// user's choice, and when the dialog may end while a discovery scan is running.
//
// The dialog ends only when no scan is queued or running: a scan uses the dialog's own client
// and table on the worker thread, so they must outlive it. Connect or Cancel during a scan
// cancels the scan and ends the dialog from the scan's completion, with the code of the button
// pressed last.

#include "connection/CComPortList.h"
#include "modbus/ComSettings.h"

#include <QString>
#include <QStringList>

class CConnectionChoice {
public:
    // The radio buttons 1001 to 1003; None for a stored mode that none of them shows (2).
    enum class Type { None, Cable, Tcp, Direct };
    // What the dialog's end returns: Connect (1) or Cancel (2).
    enum EndCode { kConnect = 1, kCancel = 2 };
    // What follows a finished scan.
    enum class AfterScan { EndDialog, ScanAgain, Idle };

    struct Enabling {
        bool cable = false;   // COM port label and combo
        bool tcp = false;     // address and port labels and fields
        bool direct = false;  // device list
        bool connect = false; // the Connect button
    };

    CConnectionChoice(const ComSettings& settings, const CComPortList& ports);

    const ComSettings& Settings() const { return m_settings; }
    static Type TypeOfMode(std::int32_t mode);

    // The entries of the COM port combo: the port list's display names, then a device path
    // the user typed last time that the list does not hold, so that it is offered again.
    const QStringList& PortChoices() const { return m_portChoices; }
    // The entry to select at first: the last whose text is the stored display name exactly;
    // else the port the stored device path opens (a name stored before the display names
    // changed); with no port stored at all, the one USB adapter present; else the first.
    int InitialPortPosition() const;

    // Whether a device the discovery found is the one chosen last time (the stored target
    // node), to be selected again when no row is selected yet.
    bool IsLastChosenDevice(const ComSettings::NodeAddress& node) const;

    // A click on a type. True when a scan must be posted now (the Direct type while idle);
    // the choice is then busy until ScanFinished.
    bool SelectType(Type type);
    // With the Direct type, Connect needs a selected device row.
    Enabling GetEnabling(bool deviceRowSelected) const;

    // Connect with the selected type. The cable takes the combo's text: an entry's display
    // name (at `position` or else the last entry with that name) chooses that entry; any other
    // text is a device path the user typed, which becomes the path and the display name.
    void ApplyCable(int position, const QString& text);
    // Neither text is checked here: a wrong address or port shows as the connection error.
    void ApplyTcp(const QString& address, const QString& port);
    void ApplyDirect(const ComSettings::NodeAddress& ownNode, const ComSettings::NodeAddress& targetNode);

    // Connect or Cancel was pressed (the settings applied before, for Connect). True when the
    // dialog ends now; false while a scan runs, whose completion then ends it.
    bool RequestEnd(EndCode code);
    EndCode GetEndCode() const { return m_endCode; }
    bool IsBusy() const { return m_busy; }

    // The scan posted by SelectType (or by a ScanAgain) has finished.
    AfterScan ScanFinished();

private:
    ComSettings m_settings;
    const CComPortList& m_ports;
    QStringList m_portChoices;
    QString m_typedPath; // the extra entry after the port list, empty when there is none
    Type m_type;
    bool m_busy = false;
    bool m_endRequested = false;
    EndCode m_endCode = kCancel;
};
