#include "widgets/DialogTexts.h"

#include "foundation/CResourceDatabase.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMetaProperty>
#include <QWidget>

#include <optional>

namespace {

std::optional<QFont>& DialogFont()
{
    static std::optional<QFont> font;
    return font;
}

// Labels, buttons and edits have a "text" property, group boxes a "title".
void SetControlText(QWidget& control, const QString& text)
{
    for (const char* name : {"text", "title"}) {
        const int index = control.metaObject()->indexOfProperty(name);
        if (index >= 0 && control.metaObject()->property(index).isWritable()) {
            control.setProperty(name, text);
            return;
        }
    }
    control.setWindowTitle(text);
}

} // namespace

void ApplyDialogTexts(int dialogId, QWidget& dialog)
{
    const CResourceDatabase& database = CResourceDatabase::Instance();
    const QString title = database.GetGuiText(dialogId, 0);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    for (QWidget* child : dialog.findChildren<QWidget*>()) {
        bool ok = false;
        const int id = child->property(kControlIdProperty).toInt(&ok);
        if (!ok || id == 0 || !IsDialogControl(*child, dialog))
            continue;
        const QString text = database.GetGuiText(dialogId, id);
        if (!text.isEmpty())
            SetControlText(*child, text);
    }
}

bool IsDialogControl(const QWidget& control, const QWidget& dialog)
{
    for (const QWidget* widget = &control; widget && widget != &dialog; widget = widget->parentWidget())
        if (widget->property(kOwnControlIdsProperty).toBool())
            return false;
    return true;
}

void ApplyDialogFont(QWidget& dialog, bool recreate)
{
    auto& font = DialogFont();
    if (recreate)
        font.reset();
    if (!font)
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    SetFontWithPopUps(dialog, *font);
}

void SetFontWithPopUps(QWidget& widget, const QFont& font)
{
    // A font set on a widget reaches its descendants on its own, and those made later; only
    // descendants that are windows of their own (pop-ups) take no font from their parent.
    // Setting it on every child besides would make each one lay itself out again, once per
    // ancestor, which at start-up costs more than the rest of making the window.
    widget.setFont(font);
    for (QWidget* child : widget.findChildren<QWidget*>())
        if (child->isWindow())
            child->setFont(font);
}

QFont GetDialogFont()
{
    const auto& font = DialogFont();
    return font ? *font : QApplication::font();
}
