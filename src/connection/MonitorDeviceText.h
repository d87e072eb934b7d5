#pragma once
// How the monitor names the device it watches when it asks before acting on it: its model text,
// its tag when it has one, and where it is reached (address and port, serial port or node
// address), so that the user can tell it from the other devices of a fleet.

#include <QString>

class CDevInterface;
class CModbusInterface;

// `model` is the model of the last poll that reached the device; null before any.
QString MonitorDeviceText(const CDevInterface* model, const CModbusInterface& client);
