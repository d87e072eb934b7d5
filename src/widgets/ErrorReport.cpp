/*
 * Shows a modal box with the error's text and an OK button, unless the error is a cancellation.
 */
#include "widgets/ErrorReport.h"

#include "foundation/CException.h"

#include <QApplication>

void ReportError(const CException& error, QMessageBox::Icon icon, QWidget* parent)
{
    if (error.IsCancellation())
        return;
    QMessageBox box(icon, QApplication::applicationName(), error.ErrorText(), QMessageBox::Ok, parent);
    box.exec();
}
