#include "widgets/CDialogUnits.h"

#include <algorithm>

// A font without an average width (a broken or empty one) still gives windows some size.
CDialogUnits::CDialogUnits(const QFontMetrics& metrics)
    : m_characterWidth(std::max(1, metrics.averageCharWidth())), m_lineHeight(metrics.height())
{
}
