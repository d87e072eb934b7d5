#include "connection/widgets/CProgressDialog.h"

#include "foundation/CResourceDatabase.h"
#include "widgets/CDialogUnits.h"
#include "widgets/DialogTexts.h"
#include "widgets/Question.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The window's least width in dialog units.
constexpr int kWidthUnits = 216;

} // namespace

CProgressDialog::CProgressDialog(QWidget* parent)
    : QDialog(parent),
      m_text(WithControlId(new QLabel(this), kTextId)),
      m_bar(WithControlId(new QProgressBar(this), kBarId)),
      m_note(new QLabel(this)),
      m_cancelButton(WithControlId(new QPushButton(QStringLiteral("Cancel"), this), kCancelId))
{
    setWindowTitle(QStringLiteral("Progress"));
    m_bar->setTextVisible(false);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    // The window has no default button: Enter must not reach Cancel by accident.
    m_cancelButton->setAutoDefault(false);
    m_cancelButton->setDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &CProgressDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    layout->addWidget(m_note);
    layout->addLayout(buttons);
    Initialize();
}

CProgressDialog::~CProgressDialog() = default;

void CProgressDialog::Initialize()
{
    ApplyDialogFont(*this);
    ApplyDialogTexts(kDialogId, *this);
    const CResourceDatabase& database = CResourceDatabase::Instance();
    m_text->setText(database.GetMessageText(m_mode == kWriting ? u"downloading" : u"uploading"));
    m_bar->setRange(0, kRange);
    m_bar->setValue(0);
    m_note->clear();
    const QFontMetrics metrics(font());
    setMinimumWidth(CDialogUnits(metrics).Across(kWidthUnits));
    // Room for a note of two lines, so that the window does not jump when one comes.
    m_note->setMinimumHeight(metrics.lineSpacing() * 2);
}

int CProgressDialog::RunModal(int mode)
{
    m_mode = mode;
    Initialize();
    return exec();
}

void CProgressDialog::SetProgress(double fraction)
{
    // Held inside the range: the bar ignores positions outside it, and converting a double
    // beyond the int range would be undefined.
    const double scaled = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0) * kRange;
    const int position = static_cast<int>(scaled);
    // Stepping back by one and forward again makes the bar jump to the position instead of
    // animating towards it on styles that animate.
    QMetaObject::invokeMethod(
        m_bar,
        [bar = m_bar, position] {
            bar->setValue(position);
            bar->setValue(position - 1);
            bar->setValue(position);
        },
        Qt::AutoConnection);
}

void CProgressDialog::SetNote(const QString& text)
{
    QMetaObject::invokeMethod(m_note, [note = m_note, text] { note->setText(text); }, Qt::AutoConnection);
}

QString CProgressDialog::GetNote() const
{
    return m_note->text();
}

void CProgressDialog::EndProgress()
{
    // The question whether to stop is moot once the work has ended.
    for (QMessageBox* question : findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly))
        question->reject();
    QDialog::reject();
}

void CProgressDialog::accept()
{
}

void CProgressDialog::reject()
{
    if (!m_cancel && !m_cancelQuestion.isEmpty()
        && AskUser(this, m_cancelQuestion, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::Warning)
               != QMessageBox::Yes)
        return;
    m_cancel = true;
    Notify();
}
