#pragma once
// The check of a fleet plan (one configuration written to many devices, each with its own
// values) before anything is sent: two devices that would end up with the same IP address or
// the same tag would clash on the network or be mistaken for each other in the plant, and the
// mistake shows only after every device has been written. The device's own address is its
// "ipadrs" parameter, its tag the "tag" parameter; a model without one of them (or with it
// read-only), an empty tag and the unset address 0.0.0.0 are not compared.

#include <QString>

#include <span>

class CDevInterface;

struct FleetPlanEntry {
    QString target; // how the plan names the device
    const CDevInterface* set;
};

// Throws CPrivateException with one line per clash ("fleet.sameip", "fleet.sametag": the
// value, then the two targets) when there is any.
void CheckFleetPlan(std::span<const FleetPlanEntry> plan);
