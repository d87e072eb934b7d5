#pragma once
// Asks the user before the program does something that cannot be taken back (discarding edits,
// leaving a device half-written, an operation on a device): a message box captioned with the
// application's name, whose buttons the caller names. Escape and the close box answer with
// the box's escape button (Cancel or No where there is one), never with a destructive choice.

#include <QMessageBox>

class QWidget;

QMessageBox::StandardButton AskUser(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton, QMessageBox::Icon icon = QMessageBox::Question);
