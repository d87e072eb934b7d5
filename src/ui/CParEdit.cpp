/*
 * Merges the end of an edit from whichever of the three in-place editors reported into one result
 * for the list. The constructor subscribes to all three editors. Update copies that editor's
 * value, commit flag and navigation into its own fields, then tells its own observers, who read
 * them through the getters.
 */
#include "ui/CParEdit.h"

#include "widgets/DialogTexts.h"

#include <QWidget>

CParEdit::CParEdit()
{
    m_choiceEditor.AddObserver(*this);
    m_textEditor.AddObserver(*this);
    m_channelEditor.AddObserver(*this);
}

CParEdit::~CParEdit() = default;

void CParEdit::CreateEditors(QWidget& parent, const QFont& font)
{
    for (QWidget* editor : {static_cast<QWidget*>(&m_textEditor), static_cast<QWidget*>(&m_choiceEditor),
                            static_cast<QWidget*>(&m_channelEditor)}) {
        editor->setParent(&parent);
        SetFontWithPopUps(*editor, font);
        editor->hide();
    }
}

void CParEdit::HideEditors()
{
    m_choiceEditor.Close();
    m_textEditor.Close();
    m_channelEditor.Close();
}

bool CParEdit::IsEditing() const
{
    return m_choiceEditor.isVisible() || m_textEditor.isVisible() || m_channelEditor.isVisible();
}

void CParEdit::Update(void* source)
{
    // Each editor is matched by its CObservable part. The editors derive from a Qt widget first,
    // so that part's address differs from the widget's own.
    if (source == static_cast<CObservable*>(&m_choiceEditor)) {
        m_chosenValue = m_choiceEditor.GetChosenValue();
        m_result = m_choiceEditor.IsCommitted() ? kChoiceCommitted : kNotCommitted;
        // Only the text editor asks for another row. The other editors reset it, so an arrow
        // request from an earlier text edit is not carried over.
        m_navigation = CEditText::kStay;
    } else if (source == static_cast<CObservable*>(&m_textEditor)) {
        m_text = m_textEditor.text();
        m_result = m_textEditor.IsCommitted() ? kTextCommitted : kNotCommitted;
        m_navigation = m_textEditor.GetNavigation();
    } else if (source == static_cast<CObservable*>(&m_channelEditor)) {
        m_channelSet = m_channelEditor.GetValue();
        m_result = m_channelEditor.IsCommitted() ? kChannelsCommitted : kNotCommitted;
        m_navigation = CEditText::kStay;
    } else {
        // A report from anything else leaves the result untouched and tells no one.
        return;
    }
    Notify();
}
