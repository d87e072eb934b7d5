/*
 * Shows an exception's text in a modal message box titled with the application name, skipping
 * cancellations.
 */
#include "app/widgets/ErrorReport.h"

#include "modbus/CException.h"

#include <QApplication>

void ReportError(const CException& error, QMessageBox::Icon icon, QWidget* parent)
{
    if (error.IsCancellation())
        return;
    QMessageBox box(icon, QApplication::applicationName(), error.ErrorText(), QMessageBox::Ok, parent);
    box.exec();
}
