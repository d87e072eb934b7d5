#pragma once
// Finds a dialog's control by its resource id (the "ctrlId" property), as the language file
// and a UI-automation tool would.

#include <QWidget>

template <typename Widget>
Widget* Control(QWidget& dialog, int id)
{
    for (Widget* widget : dialog.findChildren<Widget*>()) {
        if (widget->property("ctrlId").toInt() == id)
            return widget;
    }
    return nullptr;
}
