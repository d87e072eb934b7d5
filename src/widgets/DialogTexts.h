#pragma once
// Dialog texts and the shared dialog font, applied to Qt widgets.
//
// Controls carry their resource id as the integer property "ctrlId"; ApplyDialogTexts gives
// every such descendant (group boxes nest them) its text from the language file, and the
// dialog its title (id 0). Texts the file lacks leave the widget's own text in place.

#include <QFont>
#include <QWidget>

inline constexpr char kControlIdProperty[] = "ctrlId";
// Set (true) on a panel whose controls number themselves apart from the dialog that holds it
// (the channel editor inside a parameter list): the dialog's texts leave them alone.
inline constexpr char kOwnControlIdsProperty[] = "ownControlIds";

// Gives `widget` its resource id and returns it, so that controls are named where they are made.
template <typename Widget>
Widget* WithControlId(Widget* widget, int id)
{
    widget->setProperty(kControlIdProperty, id);
    return widget;
}

void ApplyDialogTexts(int dialogId, QWidget& dialog);

// Whether `control` is one of `dialog`'s own controls, not one inside a panel with ids of its own.
bool IsDialogControl(const QWidget& control, const QWidget& dialog);

// Sets the process-wide dialog font (the desktop's message font, created on first use) on the
// dialog, so that all its descendants, pop-up windows among them, have it. `recreate` drops the
// font first so that it is taken anew.
void ApplyDialogFont(QWidget& dialog, bool recreate = false);
// Sets `font` on `widget` and on those of its descendants that are windows (pop-ups), which do
// not take a font from their parent; the others have it through the widget.
void SetFontWithPopUps(QWidget& widget, const QFont& font);

// The dialog font once created, else the application's default font.
QFont GetDialogFont();
