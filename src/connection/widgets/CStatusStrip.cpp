/*
 * Builds the strip as a plain-text message label that stretches beside a flat text-only button,
 * under a sunken rule. Both the button and Ctrl+L lead to ShowTraffic, which creates the traffic
 * window only on demand. The window is held in a QPointer, so it reads null again once that window
 * is destroyed.
 */
#include "connection/widgets/CStatusStrip.h"

#include "connection/widgets/CTrafficWindow.h"
#include "foundation/CResourceDatabase.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QKeySequence kTrafficKey(Qt::CTRL | Qt::Key_L);

} // namespace

CStatusStrip::CStatusStrip(QWidget* parent)
    : QWidget(parent), m_message(new QLabel(this)), m_trafficButton(new QToolButton(this))
{
    m_message->setTextFormat(Qt::PlainText);
    // A long outcome is cut at the window's edge rather than widen the window.
    m_message->setMinimumWidth(1);
    m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_trafficButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_trafficButton->setAutoRaise(true);
    connect(m_trafficButton, &QToolButton::clicked, this, &CStatusStrip::ShowTraffic);
    // Parented to the strip's parent with window scope, so Ctrl+L works wherever focus is in that
    // window, not only on the strip.
    auto* key = new QShortcut(kTrafficKey, parent, nullptr, nullptr, Qt::WindowShortcut);
    connect(key, &QShortcut::activated, this, &CStatusStrip::ShowTraffic);

    // A rule above, as a status bar has.
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 0, 0, 0);
    row->addWidget(m_message, 1);
    row->addWidget(m_trafficButton);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(rule);
    column->addLayout(row);
    ApplyTexts();
}

void CStatusStrip::SetMessage(const QString& text)
{
    m_message->setText(text);
    // The tooltip repeats the text because the label may be cut at the window's edge.
    m_message->setToolTip(text);
}

QString CStatusStrip::GetMessage() const
{
    return m_message->text();
}

void CStatusStrip::ApplyTexts()
{
    const QString text = CResourceDatabase::Instance().GetMessageText(u"trf.button");
    m_trafficButton->setText(text);
    // The mnemonic ampersand is removed for the tooltip and accessible name; the key is shown in
    // the platform's own notation.
    m_trafficButton->setToolTip(QStringLiteral("%1 (%2)").arg(QString(text).remove(u'&'), kTrafficKey.toString(QKeySequence::NativeText)));
    m_trafficButton->setAccessibleName(QString(text).remove(u'&'));
    m_message->setAccessibleName(CResourceDatabase::Instance().GetMessageText(u"trf.status"));
    // An open traffic window is passed the call too, so a language change reaches it.
    if (m_traffic)
        m_traffic->ApplyTexts();
}

CTrafficWindow* CStatusStrip::GetTrafficWindow() const
{
    return m_traffic;
}

void CStatusStrip::ShowTraffic()
{
    // Parented to window(), so each top-level window holding a strip gets its own traffic window;
    // a destroyed one is rebuilt here.
    if (!m_traffic)
        m_traffic = new CTrafficWindow(window());
    m_traffic->show();
    m_traffic->raise();
    m_traffic->activateWindow();
}
