/*
 * Shows a CTrafficTableModel through a QSortFilterProxyModel whose fixed, case-insensitive filter
 * string comes from the filter box and is matched against every column. A timer started in
 * showEvent pulls new entries every kPullInterval; the pause button only skips pulls, and the
 * first tick after the window is hidden stops the timer. Copy, save and the row helpers map proxy
 * rows back to source rows, because the model's Text and Csv take source row numbers. ApplyTexts
 * sets the texts and headers and then resizes the columns to fit them.
 */
#include "connection/widgets/CTrafficWindow.h"

#include "foundation/CException.h"
#include "foundation/CFileWriter.h"
#include "foundation/CResourceDatabase.h"
#include "ui/CParameterCellDelegate.h"
#include "widgets/DialogTexts.h"
#include "widgets/ErrorReport.h"
#include "widgets/FileNameDialog.h"
#include "widgets/ProgramIcon.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// The table's least height in rows; at a row height of font height plus 4, a 16-pixel font gives
// 20 × 24 = 480 pixels.
constexpr int kHeightInRows = 24;
// The room each column's contents want, in average characters: a time of a long session, the
// longest transport name, an address with its port, an arrow, a decoded line of the longest
// functions, and the start of the bytes (the last column takes what is left).
constexpr std::array<int, CTrafficTableModel::kColumnCount> kColumnCharacters{10, 7, 21, 3, 84, 36};

} // namespace

CTrafficWindow::CTrafficWindow(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint),
      m_filterLabel(new QLabel(this)),
      m_filter(new QLineEdit(this)),
      m_pauseButton(new QPushButton(this)),
      m_clearButton(new QPushButton(this)),
      m_copyButton(new QPushButton(this)),
      m_saveButton(new QPushButton(this)),
      m_table(new QTableView(this))
{
    setWindowIcon(ProgramIcon());
    m_shown.setSourceModel(&m_model);
    // Column -1 makes a row match when any of its columns contains the filter text.
    m_shown.setFilterKeyColumn(-1);
    m_shown.setFilterCaseSensitivity(Qt::CaseInsensitive);
    // A fixed string, so characters typed in the box are never read as a pattern.
    connect(m_filter, &QLineEdit::textChanged, &m_shown, &QSortFilterProxyModel::setFilterFixedString);

    m_filterLabel->setBuddy(m_filter);
    m_filter->setClearButtonEnabled(true);
    m_pauseButton->setCheckable(true);
    for (QPushButton* button : {m_pauseButton, m_clearButton, m_copyButton, m_saveButton})
        button->setAutoDefault(false);
    connect(m_clearButton, &QPushButton::clicked, this, &CTrafficWindow::OnClear);
    connect(m_copyButton, &QPushButton::clicked, this, &CTrafficWindow::OnCopy);
    connect(m_saveButton, &QPushButton::clicked, this, &CTrafficWindow::OnSave);

    m_table->setModel(&m_shown);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setHighlightSections(false);
    const int character = QFontMetrics(m_table->font()).averageCharWidth();

    // Widget scope: Ctrl+C copies rows only while the table has focus, so Ctrl+C in the filter box
    // still copies its own text.
    auto* copyKey = new QShortcut(QKeySequence::Copy, m_table, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copyKey, &QShortcut::activated, this, &CTrafficWindow::OnCopy);

    auto* commands = new QHBoxLayout;
    commands->addWidget(m_filterLabel);
    commands->addWidget(m_filter, 1);
    commands->addSpacing(character * 2);
    commands->addWidget(m_pauseButton);
    commands->addWidget(m_clearButton);
    commands->addWidget(m_copyButton);
    commands->addWidget(m_saveButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(commands);
    layout->addWidget(m_table, 1);
    setTabOrder(m_filter, m_pauseButton);
    setTabOrder(m_pauseButton, m_clearButton);
    setTabOrder(m_clearButton, m_copyButton);
    setTabOrder(m_copyButton, m_saveButton);
    setTabOrder(m_saveButton, m_table);

    m_pullTimer.setInterval(kPullInterval);
    connect(&m_pullTimer, &QTimer::timeout, this, &CTrafficWindow::OnPullTimer);

    ApplyTexts();
    // The alert colour is derived from the palette's base colour; changeEvent derives it again
    // when the palette changes.
    m_model.SetAlertColour(CParameterCellDelegate::WarningColour(palette().color(QPalette::Base)));
}

void CTrafficWindow::ApplyTexts()
{
    const CResourceDatabase& database = CResourceDatabase::Instance();
    auto text = [&](const char* key) { return database.GetMessageText(QString::fromLatin1(key)); };
    ApplyDialogFont(*this);
    setWindowTitle(text("trf.title"));
    m_filterLabel->setText(text("trf.filter"));
    m_pauseButton->setText(text("trf.pause"));
    m_clearButton->setText(text("trf.clear"));
    m_copyButton->setText(text("trf.copy"));
    m_saveButton->setText(text("trf.save"));
    m_filter->setAccessibleName(text("trf.filter").remove(u'&'));
    m_table->setAccessibleName(text("trf.table"));
    m_model.SetHeaders({text("trf.time"), text("trf.transport"), text("trf.peer"), text("trf.dir"), text("trf.decoded"),
                        text("trf.bytes")});
    // Runs after SetHeaders because the column widths are measured against the header texts.
    SizeColumns();
}

void CTrafficWindow::SizeColumns()
{
    // Wide enough for the contents and for the header, whichever the language makes longer.
    const QFontMetrics metrics(m_table->font());
    const int character = metrics.averageCharWidth();
    m_table->verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
    QHeaderView& header = *m_table->horizontalHeader();
    int total = 0;
    for (int column = 0; column < CTrafficTableModel::kColumnCount; ++column) {
        // Each column takes the larger of its character allowance plus 8 pixels and its header
        // text plus three characters. At a 7-pixel average character the peer column gets 7 × 21 +
        // 8 = 155 pixels unless its header needs more.
        const int width = std::max(character * kColumnCharacters[static_cast<std::size_t>(column)] + 8,
                                   header.fontMetrics().horizontalAdvance(
                                       m_model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString())
                                       + 3 * character);
        m_table->setColumnWidth(column, width);
        total += width;
    }
    // The least width is the columns plus a vertical scroll bar plus both frame edges, so every
    // column fits without horizontal scrolling.
    m_table->setMinimumSize(total + m_table->verticalScrollBar()->sizeHint().width() + 2 * m_table->frameWidth(),
                            m_table->verticalHeader()->defaultSectionSize() * kHeightInRows);
}

void CTrafficWindow::SaveTo(const QString& path) const
{
    const std::vector<int> rows = ShownRows();
    // The suffix comparison ignores case, so "log.CSV" is saved as CSV; any other suffix gives
    // text lines.
    const bool csv = QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
    const QByteArray bytes = (csv ? m_model.Csv(rows) : m_model.Text(rows)).toUtf8();
    // Write errors are not caught here; OnSave catches CException and reports it.
    CFileWriter(path).Write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                      static_cast<std::size_t>(bytes.size())));
}

std::vector<int> CTrafficWindow::ShownRows() const
{
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(m_shown.rowCount()));
    for (int row = 0; row < m_shown.rowCount(); ++row)
        rows.push_back(m_shown.mapToSource(m_shown.index(row, 0)).row());
    return rows;
}

std::vector<int> CTrafficWindow::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows.push_back(m_shown.mapToSource(index).row());
    // selectedRows lists rows in the order they were selected; sorting returns them in model
    // order, so copied lines keep the log's order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CTrafficWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // A palette switched to dark (or back) keeps the failures readable.
    if (event->type() == QEvent::PaletteChange)
        m_model.SetAlertColour(CParameterCellDelegate::WarningColour(palette().color(QPalette::Base)));
}

void CTrafficWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Pulls at once so the window shows current entries on opening instead of after the first
    // interval.
    OnPullTimer();
    m_pullTimer.start();
}

void CTrafficWindow::OnPullTimer()
{
    // The timer is not stopped when the window hides; the first tick while hidden stops it, and
    // showEvent starts it again.
    if (!isVisible()) {
        m_pullTimer.stop();
        return;
    }
    if (m_pauseButton->isChecked())
        return;
    // Follows the newest line only while the user is at the bottom, not reading further up.
    QScrollBar* bar = m_table->verticalScrollBar();
    // Read before Pull, because new rows raise the maximum and a check afterwards would no longer
    // show where the user was.
    const bool atBottom = bar->value() >= bar->maximum();
    if (m_model.Pull() > 0 && atBottom)
        m_table->scrollToBottom();
}

void CTrafficWindow::OnClear()
{
    m_model.Clear();
}

void CTrafficWindow::OnCopy()
{
    const std::vector<int> rows = SelectedRows();
    // With nothing selected the clipboard is left unchanged.
    if (!rows.empty())
        QApplication::clipboard()->setText(m_model.Text(rows));
}

void CTrafficWindow::OnSave()
{
    const CResourceDatabase& database = CResourceDatabase::Instance();
    // Text by default; a name typed under the CSV filter saves CSV.
    const QString path = AskForFileName(this, {.kind = FileKind::TrafficLog,
                                               .title = database.GetMessageText(u"trf.savetitle"),
                                               .filterText = database.GetMessageText(u"trf.savefilter"),
                                               .defaultSuffix = QStringLiteral("txt")});
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    try {
        SaveTo(path);
    } catch (const CException& error) {
        // A failed write is shown as a warning and the window stays open.
        ReportError(error, QMessageBox::Warning, this);
    }
}
