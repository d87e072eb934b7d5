/*
 * Paints the cells of the parameter list and sets their row height. initStyleOption colours each
 * parameter row's text by the greying callback and shades its value cell by the row's parity; a
 * value outside its definition gets the warning colour in bold. paint sends heading rows, which
 * carry no parameter index, to PaintHeading instead of the standard drawing. sizeHint raises every
 * row to at least the height set with SetRowHeight.
 */
#include "ui/CParameterCellDelegate.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace {

// Value cells of even rows are shaded by 5 %, of odd rows by 10 %.
constexpr double kEvenRowShade = 0.05;
constexpr double kOddRowShade = 0.10;

// Parameter rows carry their parameter index; group headings carry none.
bool IsHeading(const QModelIndex& index)
{
    return !index.data(CParameterCellDelegate::kIndexRole).isValid();
}

} // namespace

CParameterCellDelegate::CParameterCellDelegate(std::function<bool(int)> isGreyed, QObject* parent)
    : QStyledItemDelegate(parent), m_isGreyed(std::move(isGreyed))
{
}

CParameterCellDelegate::~CParameterCellDelegate() = default;

QColor CParameterCellDelegate::Shade(const QColor& colour, double factor)
{
    const QColor rgb = colour.toRgb();
    // A colour counts as dark when its three channels add up to under 384, an average under 128.
    const bool dark = rgb.red() + rgb.green() + rgb.blue() < 384;
    const double scale = dark ? 1.0 + factor : 1.0 - factor;
    // Each channel is scaled, cut to an integer and held within 0 to 255. Light grey 240 with
    // factor 0.05 gives 240 × 0.95 = 228. A dark red channel of 250 with factor 0.10 gives 275,
    // clamped to 255.
    const auto channel = [scale](int value) { return std::clamp(static_cast<int>(value * scale), 0, 255); };
    return QColor(channel(rgb.red()), channel(rgb.green()), channel(rgb.blue()));
}

QColor CParameterCellDelegate::WarningColour(const QColor& background)
{
    const QColor rgb = background.toRgb();
    const bool dark = rgb.red() + rgb.green() + rgb.blue() < 384;
    // This uses the same dark test as Shade, so the text red flips between light and dark at the
    // same point as the shading.
    return dark ? QColor(0xFF, 0x70, 0x70) : QColor(0xC0, 0x00, 0x00);
}

void CParameterCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Headings have no parameter index and keep the default style; paint draws them itself.
    const QVariant parameter = index.data(kIndexRole);
    if (!parameter.isValid())
        return;
    const QPalette& palette = option->palette;
    // The callback is asked at every paint, so greying follows the sheet without any item data
    // changing.
    const QColor text = m_isGreyed(parameter.toInt()) ? palette.color(QPalette::Disabled, QPalette::Text)
                                                      : palette.color(QPalette::Active, QPalette::Text);
    option->palette.setColor(QPalette::Text, text);
    if (index.column() == kValueColumn) {
        // The running row number decides the shade: row 0 gets 5 % and row 3 gets 10 %. Headings
        // are not counted, so the alternation continues across groups.
        const int row = index.data(kRowRole).toInt();
        // Base is read from the palette before any change to it here; only Text is overwritten, so
        // the shade always starts from the list's own background.
        option->backgroundBrush = Shade(palette.color(QPalette::Base), row % 2 == 0 ? kEvenRowShade : kOddRowShade);
        if (index.data(kDisallowedRole).toBool()) {
            // This overrides the grey or normal text colour chosen above, so a disallowed value
            // stays red even on a greyed row.
            option->palette.setColor(QPalette::Text, WarningColour(palette.color(QPalette::Base)));
            option->font.setBold(true);
        }
    }
}

void CParameterCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    // Heading rows skip the standard drawing, which would show them as a plain cell with the
    // selection and hover look.
    if (IsHeading(index)) {
        PaintHeading(painter, option, index);
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

void CParameterCellDelegate::PaintHeading(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    // A heading reads like a group title: bold, followed by a thin rule to the right edge.
    painter->save();
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(option.palette.color(QPalette::Active, QPalette::Text));
    // The title is inset 4 px on each side of the spanned row.
    const QRect area = option.rect.adjusted(4, 0, -4, 0);
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    const int textWidth = QFontMetrics(bold).horizontalAdvance(text);
    const int y = area.center().y();
    // The rule starts 8 px after the title and is left out when nothing would remain. With the
    // area's left edge at 4 and a title 100 px wide, the rule starts at 112.
    if (area.left() + textWidth + 8 < area.right()) {
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(area.left() + textWidth + 8, y, area.right(), y);
    }
    painter->restore();
}

QSize CParameterCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A row never gets lower than the set height, which the list derives from its editors.
    size.setHeight(std::max(size.height(), m_rowHeight));
    return size;
}
