#pragma once
// The check of a fleet plan (one configuration written to many devices, each with its own
// values) before anything is sent: two devices that would end up with the same IP address or
// the same tag would clash on the network or be mistaken for each other in the plant, and the
// mistake shows only after every device has been written. The device's own address is its
// "ipadrs" parameter, its tag the "tag" parameter; a model without one of them (or with it
// read-only), an empty tag and the unset address 0.0.0.0 are not compared.

#include "app/PerDeviceTable.h"

#include <QString>
#include <QStringList>

#include <span>

class CDevInterface;

struct FleetPlanEntry {
    QString target; // how the plan names the device
    const CDevInterface* set;
};

// Throws CPrivateException with one line per clash ("fleet.sameip", "fleet.sametag": the
// value, then the two targets) when there is any.
void CheckFleetPlan(std::span<const FleetPlanEntry> plan);

// The per-device table against the devices of the plan (as the target list writes them), before
// any value is applied: every device has a row, since one without would be written with the
// file's own address and tag, which may belong to another device; no row names a device
// outside the plan; no cell begins or ends with a blank (" pump 2" is a slip of the keyboard
// that would reach the device unseen). Throws CPrivateException with one line per fault
// ("cli.apply.notarget": the row's target; "fleet.cellblank": the row's target, the column, the
// cell; "fleet.norow": the device).
void CheckPerDeviceTable(const QStringList& targets, const PerDeviceTable& table);
