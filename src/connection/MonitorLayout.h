#pragma once
// The monitor window's controls: the resource ids that name them and give them their texts,
// the lamp rows with their on, blink and off buttons, the buzzer row, and the input matrix cell
// by cell with the labels of its rows and columns. The window builds its grids from these
// tables and korva-cli labels its report with the texts of the same controls, so that the two
// always say the same.

#include "connection/CMonitorPanel.h"

#include <array>
#include <cstddef>
#include <vector>

namespace MonitorLayout {

inline constexpr int kDialogId = 134;

enum ControlId : int {
    kStatusId = 1015,
    kBuzzerSymbolId = 1025,
    kFirstLampButtonId = 1027, // row k: 1027 + 3k on, 1028 + 3k blink, 1029 + 3k off
    kBuzzerOnId = 1042,
    kBuzzerBlinkId = 1043,
    kBuzzerOffId = 1044,
    kBuzzerLabelId = 1045,
    kLampGroupId = 1048,
    kInputGroupId = 1049,
    kCommandSwitchId = 1077,
    kActivityLampId = 1078,
};

// Per lamp, in lamp order.
inline constexpr std::array<int, CMonitorPanel::kLampCount> kSwatchIds{1017, 1018, 1019, 1020, 1046};
inline constexpr std::array<int, CMonitorPanel::kLampCount> kLampTextIds{1021, 1022, 1023, 1024, 1026};

// The buttons of a lamp row and of the buzzer row, left to right.
inline constexpr std::array<OutputMode, 3> kButtonModes{OutputMode::On, OutputMode::Blink, OutputMode::Off};

constexpr int ButtonColumn(OutputMode mode)
{
    int column = 0;
    while (kButtonModes[static_cast<std::size_t>(column)] != mode)
        ++column;
    return column;
}

constexpr int LampButtonId(int lamp, OutputMode mode)
{
    return kFirstLampButtonId + static_cast<int>(kButtonModes.size()) * lamp + ButtonColumn(mode);
}

constexpr int BuzzerButtonId(OutputMode mode)
{
    return kBuzzerOnId + ButtonColumn(mode);
}

// The input matrix has a row per port ("COM1", "COM2") and a column under each lamp and each
// buzzer; the buzzer columns have a cell on the first row only.
inline constexpr std::array<int, 2> kInputRowLabelIds{1050, 1051};
inline constexpr std::array<int, 7> kInputColumnLabelIds{1052, 1053, 1054, 1055, 1056, 1059, 1060};

struct InputCell {
    int id;
    int input;  // the discrete input it shows
    int row;    // into kInputRowLabelIds
    int column; // into kInputColumnLabelIds
};
// In the order the window makes them: the first row up to the first buzzer, the second row,
// then the second buzzer's cell, input 13.
inline constexpr std::array<InputCell, 12> kInputCells{{
    {1057, 0, 0, 0}, {1061, 1, 0, 1}, {1065, 2, 0, 2}, {1066, 3, 0, 3}, {1068, 4, 0, 4}, {1070, 5, 0, 5},
    {1058, 8, 1, 0}, {1063, 9, 1, 1}, {1064, 10, 1, 2}, {1067, 11, 1, 3}, {1069, 12, 1, 4},
    {1071, 13, 0, 6},
}};

// The cells of input row `row`, left to right.
std::vector<InputCell> InputCellsOfRow(int row);

} // namespace MonitorLayout
