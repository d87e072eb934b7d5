#include "widgets/Question.h"

#include <QApplication>

QMessageBox::StandardButton AskUser(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton, QMessageBox::Icon icon)
{
    QMessageBox box(icon, QApplication::applicationName(), text, buttons, parent);
    box.setDefaultButton(defaultButton);
    const int answer = box.exec();
    // The close box and Escape give the escape button, or nothing when the box has none.
    QAbstractButton* clicked = box.clickedButton();
    return clicked ? box.standardButton(clicked) : static_cast<QMessageBox::StandardButton>(answer);
}
