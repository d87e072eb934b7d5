#pragma once
// The values that differ from device to device in a fleet write, as a CSV table (RFC 4180:
// commas, fields in double quotes where they hold commas, quotes or line breaks, UTF-8):
//
//   target,tag,ipadrs
//   tcp 10.0.0.5:502,pump 1,10.0.1.5
//
// The header row is "target" and then parameter names; each further row starts with a device
// as the target list writes it (blanks between its words do not count) and gives that
// device's values in the header's order.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

struct PerDeviceTable {
    QStringList names;                                // parameter names, in column order
    std::vector<std::pair<QString, QStringList>> rows; // target, its values
};

// Throws CPrivateException: "fleet.tableread" (the file), "fleet.tablehead" (the file),
// "fleet.tableform" (the file, the line), "fleet.tabletwice" (the file, the target).
PerDeviceTable LoadPerDeviceTable(const QString& path);
