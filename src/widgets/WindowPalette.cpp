/*
 * Gives the window's background role the palette's base colour and has Qt fill it.
 */
#include "widgets/WindowPalette.h"

#include <QPalette>
#include <QWidget>

void FillWithListColour(QWidget& window)
{
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Base));
    window.setPalette(colours);
    window.setAutoFillBackground(true);
}
