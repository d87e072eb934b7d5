/*
 * Shows the parameter sheet as a tree of group headings with the parameter rows under them. It
 * keeps its items in m_rows, indexed by running row number, and in m_groups, and reuses them at
 * each Refresh, so a poll touches only changed cells. A click on a value, typing, or an arrow key
 * in the text editor opens one of the in-place editors of m_editor. Its report returns through
 * Update to OnEditEnded, which commits to the sheet, refreshes, tells this list's observers and
 * may open the next row. Initialize creates the editors and must run before any edit.
 */
#include "ui/CParameterListCtrl.h"

#include "foundation/CException.h"
#include "foundation/CPrivateException.h"
#include "model/CDevInterface.h"
#include "ui/CParameterCellDelegate.h"
#include "widgets/DialogTexts.h"
#include "widgets/ErrorReport.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

// These are the delegate's roles under short names, so the item data written here is exactly what
// the delegate reads when painting.
constexpr int kIndexRole = CParameterCellDelegate::kIndexRole;
constexpr int kRowRole = CParameterCellDelegate::kRowRole;
constexpr int kDisallowedRole = CParameterCellDelegate::kDisallowedRole;
// Names sit indented under their group heading by the width of this many blanks. The tree's
// own indentation does it rather than blanks in the text: blanks before a Japanese name are
// drawn in whichever fallback font the name gets, and names would not line up.
constexpr int kNameIndentBlanks = 4;

} // namespace

// The greying callback reads m_sheet only when a cell is painted. The delegate is a child of this
// list and goes with it.
CParameterListCtrl::CParameterListCtrl(QWidget* parent)
    : QTreeWidget(parent),
      m_delegate(new CParameterCellDelegate([this](int index) { return m_sheet.IsGreyed(index); }, this))
{
    setProperty(kControlIdProperty, kControlId);
    m_editor.AddObserver(*this);
    connect(this, &QTreeWidget::itemClicked, this, &CParameterListCtrl::OnItemClicked);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &CParameterListCtrl::OnItemClicked);
    // Scrolling moves the cell away from under an open editor, so every change of the scroll
    // position ends the edit without a result.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CParameterListCtrl::HideEditors);
}

CParameterListCtrl::~CParameterListCtrl() = default;

void CParameterListCtrl::Initialize()
{
    // clear() deletes every item, so the non-owning pointer lists and the greying snapshot are
    // emptied with it; otherwise they would point at deleted items.
    clear();
    m_rows.clear();
    m_groups.clear();
    m_greyed.clear();
    setColumnCount(2);
    setHeaderHidden(true);
    header()->setStretchLastSection(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    // The indentation is four blanks' width in the list's font and is measured once here.
    setIndentation(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * kNameIndentBlanks);
    setUniformRowHeights(true);
    setFocusPolicy(Qt::StrongFocus);
    setItemDelegate(m_delegate);

    // The editors become children of the viewport, whose coordinates GetCellRect gives.
    // HideEditors relies on this to tell whether an editor holds the focus.
    m_editor.CreateEditors(*viewport(), font());
    // Rows as high as the editors, so that an editor covers its cell exactly.
    m_delegate->SetRowHeight(std::max(m_editor.GetTextEditor().sizeHint().height(),
                                      m_editor.GetChoiceEditor().sizeHint().height()));
    SizeColumns();
}

// With clearRows false the existing items stay and Refresh reuses them for the new device's rows.
void CParameterListCtrl::SetDevice(std::shared_ptr<CDevInterface> device, bool clearRows)
{
    // An open edit belongs to the set shown so far.
    HideEditors();
    if (clearRows) {
        clear();
        m_rows.clear();
        m_groups.clear();
        m_greyed.clear();
    }
    m_sheet.SetDevice(std::move(device));
    Refresh();
}

// Walks the sheet's rows in order. A caption opens the next group, numbered from 0; any other row
// goes under the current group, or to the top level before the first caption. The counter used is
// both the count of value rows and each row's running number. For caption A, p1, p2, caption B,
// p3, group 0 holds p1 and p2 at positions 0 and 1, group 1 holds p3, and used ends at 3 with two
// groups kept.
void CParameterListCtrl::Refresh()
{
    int group = -1;
    int ungrouped = 0;
    int positionInGroup = 0;
    std::size_t used = 0;
    for (const ParameterRow& row : m_sheet.Rows()) {
        if (row.caption) {
            ++group;
            // A heading is shown here and hidden again at the end if no row followed it.
            SetHidden(EnsureGroup(group, row.name), false);
            positionInGroup = 0;
            continue;
        }
        QTreeWidgetItem* parent = group >= 0 ? m_groups[static_cast<std::size_t>(group)] : invisibleRootItem();
        const int position = group >= 0 ? positionInGroup++ : ungrouped++;
        ShowRow(RowItem(used, *parent, position), row, static_cast<int>(used));
        ++used;
    }
    // Items beyond the rows and groups of this pass belong to a longer earlier set and are
    // deleted.
    RemoveRowsAndGroupsFrom(used, static_cast<std::size_t>(group + 1));
    SizeColumns();
    RepaintIfGreyingChanged();
}

// Refresh asks for rows 0, 1, 2 … in turn, so the list grows by at most one slot per call. A new
// item is owned by the tree once inserted; m_rows keeps only a pointer.
QTreeWidgetItem& CParameterListCtrl::RowItem(std::size_t row, QTreeWidgetItem& parent, int position)
{
    if (row == m_rows.size())
        m_rows.push_back(nullptr);
    QTreeWidgetItem*& item = m_rows[row];
    if (!item) {
        auto created = std::make_unique<QTreeWidgetItem>();
        created->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        parent.insertChild(position, created.get());
        item = created.release();
    } else {
        // A reused item may sit under another group or at another position after the sheet
        // changed; it is moved only when it is out of place.
        PlaceRow(item, &parent, position);
    }
    return *item;
}

void CParameterListCtrl::ShowRow(QTreeWidgetItem& item, const ParameterRow& row, int rowNumber)
{
    // Both cells carry the index and row number because the delegate reads them per cell, for
    // greying and for the value shade.
    for (const int column : {kNameColumn, kValueColumn}) {
        item.setData(column, kIndexRole, row.index);
        item.setData(column, kRowRole, rowNumber);
    }
    SetCellText(&item, kNameColumn, row.name);
    SetCellText(&item, kValueColumn, row.value);
    // A value outside its definition (from a file or a device) is marked until it is put
    // right: the set cannot be written before.
    item.setData(kValueColumn, kDisallowedRole, !row.allowed);
    // An empty tooltip removes the one left from an earlier bad value.
    item.setToolTip(kValueColumn, row.allowed ? QString() : CPrivateException::ComposeMessage("badvalue", {}));
}

// Called after every kept row has been placed under its current group, so a group deleted here
// holds no row that m_rows still points to.
void CParameterListCtrl::RemoveRowsAndGroupsFrom(std::size_t rows, std::size_t groups)
{
    while (m_rows.size() > rows) {
        QTreeWidgetItem* item = m_rows.back();
        m_rows.pop_back();
        // Top-level items report no parent; they hang under the invisible root.
        QTreeWidgetItem* owner = item->parent() ? item->parent() : invisibleRootItem();
        // takeChild detaches the item and hands it over; the unique_ptr deletes it at the end of
        // the iteration.
        std::unique_ptr<QTreeWidgetItem> removed(owner->takeChild(owner->indexOfChild(item)));
    }
    while (m_groups.size() > groups) {
        std::unique_ptr<QTreeWidgetItem> removed(takeTopLevelItem(indexOfTopLevelItem(m_groups.back())));
        m_groups.pop_back();
    }
    // A heading followed directly by another one has no rows to head.
    for (QTreeWidgetItem* heading : m_groups)
        SetHidden(heading, heading->childCount() == 0);
}

// The snapshot starts empty, so the first Refresh that shows rows repaints once. An unchanged
// greying pattern leaves the repaint to the items whose data changed.
void CParameterListCtrl::RepaintIfGreyingChanged()
{
    // A monitor refreshes every poll, mostly with nothing or a few values changed: the cells
    // whose items changed repaint themselves, and the whole list only when greying changed.
    std::vector<bool> greyed;
    greyed.reserve(m_rows.size());
    for (int row = 0; row < GetRowCount(); ++row)
        greyed.push_back(IsRowGreyed(row));
    if (greyed != m_greyed) {
        m_greyed = std::move(greyed);
        viewport()->update();
    }
}

// Refresh asks for groups 0, 1, 2 … in turn, so a new heading is appended only when its number
// equals the count. The heading is placed after the ungrouped top-level rows, which carry a
// parameter index, plus the headings before it. With no ungrouped rows, group 2 goes to position
// 2.
QTreeWidgetItem* CParameterListCtrl::EnsureGroup(int group, const QString& title)
{
    if (group == static_cast<int>(m_groups.size())) {
        auto created = std::make_unique<QTreeWidgetItem>();
        created->setFlags(Qt::ItemIsEnabled);
        addTopLevelItem(created.get());
        m_groups.push_back(created.release());
    }
    QTreeWidgetItem* heading = m_groups[static_cast<std::size_t>(group)];
    // Rows before the first heading (no table has any) stay above every group.
    int ungrouped = 0;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->data(kNameColumn, kIndexRole).isValid())
            ++ungrouped;
    }
    // This is clamped to the last top-level index, which keeps insertTopLevelItem in range after
    // the heading is taken out.
    const int position = std::min(ungrouped + group, topLevelItemCount() - 1);
    if (indexOfTopLevelItem(heading) != position) {
        takeTopLevelItem(indexOfTopLevelItem(heading));
        insertTopLevelItem(position, heading);
    }
    // Asked only when needed: either call repaints the heading's row even when nothing changes.
    if (!heading->isFirstColumnSpanned())
        heading->setFirstColumnSpanned(true);
    if (!heading->isExpanded())
        heading->setExpanded(true);
    if (heading->text(kNameColumn) != title)
        heading->setText(kNameColumn, title);
    return heading;
}

// An item already at its place returns early, so a poll that changes nothing moves no row and
// causes no relayout.
void CParameterListCtrl::PlaceRow(QTreeWidgetItem* item, QTreeWidgetItem* parent, int position)
{
    QTreeWidgetItem* owner = item->parent() ? item->parent() : invisibleRootItem();
    if (owner == parent && parent->indexOfChild(item) == position)
        return;
    owner->takeChild(owner->indexOfChild(item));
    // The position is clamped to the current child count, since the rows before it may not all be
    // there yet.
    parent->insertChild(std::min(position, parent->childCount()), item);
}

void CParameterListCtrl::SetHidden(QTreeWidgetItem* item, bool hidden)
{
    // The tree lays out and repaints every row at each call, even when nothing changes.
    if (item->isHidden() != hidden)
        item->setHidden(hidden);
}

// This is written only on change, so unchanged cells are not repainted at each poll.
void CParameterListCtrl::SetCellText(QTreeWidgetItem* item, int column, const QString& text)
{
    if (item->text(column) != text)
        item->setText(column, text);
}

void CParameterListCtrl::SizeColumns()
{
    // The value column takes whatever the name column's share leaves, so the two always fill the
    // viewport exactly, including the remainder of the integer division.
    const int width = viewport()->width();
    const int nameWidth = width * kNameColumnPercent / 100;
    setColumnWidth(kNameColumn, nameWidth);
    setColumnWidth(kValueColumn, width - nameWidth);
}

void CParameterListCtrl::EnableCommands(bool enabled)
{
    m_sheet.EnableCommands(enabled);
    // Every cell is drawn again, so the delegate asks the sheet anew about each row.
    viewport()->update();
}

void CParameterListCtrl::SetEditLock(bool locked)
{
    // An unchanged lock returns early without a repaint.
    if (locked == m_sheet.IsEditLocked())
        return;
    m_sheet.SetEditLock(locked);
    viewport()->update();
}

int CParameterListCtrl::RowOfItem(const QTreeWidgetItem* item) const
{
    // Headings and a null item give -1; parameter rows give the running number stored on them.
    if (!item || !item->data(kNameColumn, kIndexRole).isValid())
        return -1;
    return item->data(kNameColumn, kRowRole).toInt();
}

int CParameterListCtrl::GetSelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : RowOfItem(selected.first());
}

void CParameterListCtrl::SelectRow(int row)
{
    // A row out of range leaves the selection as it is.
    if (row < 0 || row >= GetRowCount())
        return;
    QTreeWidgetItem* item = m_rows[static_cast<std::size_t>(row)];
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
}

// This is a linear search through the shown rows and gives -1 for a parameter that has no row.
int CParameterListCtrl::RowOfParameter(int index) const
{
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row]->data(kNameColumn, kIndexRole).toInt() == index)
            return static_cast<int>(row);
    }
    return -1;
}

QString CParameterListCtrl::GetRowText(int row, int column) const
{
    if (row < 0 || row >= GetRowCount())
        return {};
    return m_rows[static_cast<std::size_t>(row)]->text(column);
}

// The value cell's rectangle is in viewport coordinates, the same as the editors'. An empty
// rectangle is returned for a row out of range.
QRect CParameterListCtrl::GetCellRect(int row) const
{
    if (row < 0 || row >= GetRowCount())
        return {};
    return visualRect(indexFromItem(m_rows[static_cast<std::size_t>(row)], kValueColumn));
}

bool CParameterListCtrl::IsRowGreyed(int row) const
{
    // A row that does not exist counts as greyed, so callers treat it as not editable.
    if (row < 0 || row >= GetRowCount())
        return true;
    return m_sheet.IsGreyed(m_rows[static_cast<std::size_t>(row)]->data(kNameColumn, kIndexRole).toInt());
}

bool CParameterListCtrl::IsRowMarked(int row) const
{
    if (row < 0 || row >= GetRowCount())
        return false;
    return m_rows[static_cast<std::size_t>(row)]->data(kValueColumn, kDisallowedRole).toBool();
}

QStringList CParameterListCtrl::GetGroupTitles() const
{
    QStringList titles;
    for (const QTreeWidgetItem* heading : m_groups) {
        if (!heading->isHidden())
            titles << heading->text(kNameColumn);
    }
    return titles;
}

// A negative row means the selected one. keepText reopens the text editor with the entry it still
// holds, after a refused commit. m_editedIndex is the parameter that OnEditEnded commits to; each
// branch hides any other open editor before opening its own.
void CParameterListCtrl::BeginEdit(int row, bool keepText)
{
    if (row < 0)
        row = GetSelectedRow();
    if (row < 0 || row >= GetRowCount())
        return;
    m_cell = GetCellRect(row);
    m_editedIndex = m_rows[static_cast<std::size_t>(row)]->data(kNameColumn, kIndexRole).toInt();
    if (!m_sheet.CanEdit(m_editedIndex))
        return;

    const CDevInterface& device = *m_sheet.GetDevice();
    switch (m_sheet.EditorOf(m_editedIndex)) {
    case ParEditor::Choice: {
        HideEditors();
        CEditComboBox& choices = m_editor.GetChoiceEditor();
        choices.clear();
        int selected = 0;
        for (const ParChoice& choice : m_sheet.Choices(m_editedIndex, selected))
            choices.addItem(choice.text, choice.value);
        // Choices reports through selected which entry holds the current value; an empty list gets
        // no current entry.
        choices.setCurrentIndex(choices.count() > 0 ? selected : -1);
        choices.Open(m_cell);
        break;
    }
    case ParEditor::Text: {
        HideEditors();
        const QString text = device.GetAt(m_editedIndex).GetText();
        // Passing no text leaves the editor's text as it is; otherwise the device's stored text is
        // shown and fully selected.
        m_editor.GetTextEditor().Open(m_cell, keepText ? nullptr : &text, m_sheet.CountsBytes(m_editedIndex));
        break;
    }
    case ParEditor::Channel: {
        HideEditors();
        CEditChannel& channels = m_editor.GetChannelEditor();
        // The panel covers the cell from its top-left corner; near the list's edges it is moved
        // inwards so that all of it can be seen.
        const QSize size = channels.PanelSize();
        // Each coordinate is held between 0 and the room left for the panel. With a viewport 300
        // wide, a panel 200 wide and the cell at 150, the panel goes to 100. A panel wider than
        // the viewport goes to 0.
        const QPoint corner(std::clamp(m_cell.left(), 0, std::max(0, viewport()->width() - size.width())),
                            std::clamp(m_cell.top(), 0, std::max(0, viewport()->height() - size.height())));
        channels.Open(device.GetAt(m_editedIndex).GetValue(), m_sheet.ChannelCount(m_editedIndex), corner);
        break;
    }
    case ParEditor::None:
        break;
    }
}

void CParameterListCtrl::HideEditors()
{
    // The focus is checked before hiding: once the editor is hidden, the focus has already moved
    // elsewhere.
    const QWidget* focus = QApplication::focusWidget();
    const bool editorHadFocus = focus && viewport()->isAncestorOf(focus);
    m_editor.HideEditors();
    // The focus returns to the list only if an editor had it, so hiding editors never pulls the
    // focus away from another window part.
    if (editorHadFocus)
        setFocus(Qt::OtherFocusReason);
}

void CParameterListCtrl::Update(void* source)
{
    // Only the coordinator's report ends an edit.
    if (source != static_cast<CObservable*>(&m_editor))
        return;
    OnEditEnded();
}

void CParameterListCtrl::OnEditEnded()
{
    const int result = m_editor.GetResult();
    if (result == CParEdit::kNotCommitted) {
        // A cancelled edit stores nothing and only returns the focus to the list.
        setFocus(Qt::OtherFocusReason);
        return;
    }
    try {
        switch (result) {
        case CParEdit::kChoiceCommitted:
            m_sheet.CommitChoice(m_editedIndex, m_editor.GetChosenValue());
            break;
        case CParEdit::kTextCommitted:
            m_sheet.CommitText(m_editedIndex, m_editor.GetText());
            break;
        case CParEdit::kChannelsCommitted:
            m_sheet.CommitChannels(m_editedIndex, m_editor.GetChannelSet());
            break;
        default:
            break;
        }
    } catch (const CException& error) {
        // Refused: nothing was stored. The user corrects the entry in the reopened editor.
        ReportError(error, QMessageBox::Warning, window());
        // Reopens the editor on the selected row, keeping the refused text so that only the
        // mistake needs correcting.
        BeginEdit(-1, true);
        return;
    }
    // The rows are refreshed before the observers hear of the change, so they see the stored
    // value.
    Refresh();
    Notify();
    setFocus(Qt::OtherFocusReason);

    const int navigation = m_editor.GetNavigation();
    // An arrow key from the text editor moves the selection one row and opens the editor there,
    // showing that row's stored value.
    if (navigation == CEditText::kNextRow || navigation == CEditText::kPreviousRow) {
        const int row = GetSelectedRow();
        // At the last of 10 rows, row 9 + 1 is clamped back to 9, so the same row opens again.
        // With no selection, -1 ± 1 becomes row 0.
        MoveSelection(navigation == CEditText::kNextRow ? row + 1 : row - 1);
        BeginEdit(-1, false);
    }
}

void CParameterListCtrl::MoveSelection(int row)
{
    if (m_rows.empty())
        return;
    clearSelection();
    // The target is held within the rows, so Home, End and paging never leave the list.
    SelectRow(std::clamp(row, 0, GetRowCount() - 1));
}

void CParameterListCtrl::OnItemClicked(QTreeWidgetItem* item, int column)
{
    const int row = RowOfItem(item);
    // Only a click on a parameter row's value cell starts an edit; double clicks come here too.
    if (row >= 0 && column == kValueColumn)
        BeginEdit(row, false);
}

void CParameterListCtrl::keyPressEvent(QKeyEvent* event)
{
    const int selected = GetSelectedRow();
    // The page is the number of rows that fit in the viewport, less one, and at least one. A 200
    // px viewport with 20 px rows pages by 9.
    const int page = std::max(1, viewport()->height() / std::max(1, sizeHintForRow(0)) - 1);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // The owner decides what these mean.
        event->ignore();
        return;
    case Qt::Key_Down:
        MoveSelection(selected < 0 ? 0 : selected + 1);
        return;
    case Qt::Key_Up:
        MoveSelection(selected < 0 ? 0 : selected - 1);
        return;
    case Qt::Key_Home:
        MoveSelection(0);
        return;
    case Qt::Key_End:
        MoveSelection(GetRowCount() - 1);
        return;
    case Qt::Key_PageDown:
        MoveSelection(selected + page);
        return;
    case Qt::Key_PageUp:
        MoveSelection(selected - page);
        return;
    default:
        break;
    }
    const QString text = event->text();
    // Only a printable character without Ctrl, Alt or Meta counts as typing, so shortcuts keep
    // working.
    const bool typed = !text.isEmpty() && text.front().isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typed && !IsEditing()) {
        // Typing on a row starts its editor with the typed text in place of the value; a choice
        // list has no use for the character.
        BeginEdit(-1, false);
        CEditText& textEditor = m_editor.GetTextEditor();
        // Open selected the whole value, so the forwarded key replaces it. A choice list or
        // channel panel opens, but the character is dropped.
        if (textEditor.isVisible())
            QCoreApplication::sendEvent(&textEditor, event);
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CParameterListCtrl::wheelEvent(QWheelEvent* event)
{
    // The editor is hidden before the wheel scrolls, as with the scroll bar.
    HideEditors();
    QTreeWidget::wheelEvent(event);
}

void CParameterListCtrl::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    // The columns are sized again, so they always follow the viewport's new width.
    SizeColumns();
}
