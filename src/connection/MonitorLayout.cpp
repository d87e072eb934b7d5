/*
 * Picks the input cells of one matrix row from kInputCells and orders them by column.
 */
#include "connection/MonitorLayout.h"

#include <algorithm>
#include <iterator>

std::vector<MonitorLayout::InputCell> MonitorLayout::InputCellsOfRow(int row)
{
    std::vector<InputCell> cells;
    std::ranges::copy_if(kInputCells, std::back_inserter(cells), [row](const InputCell& cell) { return cell.row == row; });
    // For row 0 the cell of input 13 sits in column 6, so it comes last.
    std::ranges::sort(cells, {}, &InputCell::column);
    return cells;
}
