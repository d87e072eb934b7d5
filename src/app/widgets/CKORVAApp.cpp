#include "app/widgets/CKORVAApp.h"

#include "app/widgets/CKORVADlg.h"
#include "connection/DirectLoopback.h"
#include "foundation/ProgramDirectory.h"
#include "modbus/CTrafficRecorder.h"

#include <cstdio>

CKORVAApp::CKORVAApp(int& argc, char** argv) : QApplication(argc, argv)
{
    // The profile is TORVEN/<program file name>. Qt would take the name the program was
    // started by, which differs when it is started through a link (the "korva" command).
    setApplicationName(ProgramFileName());
    setOrganizationName(QStringLiteral("TORVEN"));
    setDesktopFileName(QStringLiteral("korva"));
    // The program's icon is set by the main window once it has been painted (see
    // CKORVADlg::paintEvent): loading it takes the SVG image support, which the first
    // painting does not need.
    // The traffic log runs for the program's whole life, so that the traffic window shows what
    // went wrong even when it is opened only after a failed read.
    CTrafficRecorder::SetOn(true);
    if (ApplyDirectLoopbackSetting() == DirectLoopbackSetting::Invalid)
        std::fputs("KORVA_DIRECT_LOOPBACK takes a UDP port from 1 to 65535; the Direct transport uses the network\n", stderr);
}

CKORVAApp::~CKORVAApp() = default;

int CKORVAApp::Run()
{
    CKORVADlg mainWindow;
    mainWindow.exec();
    return 0;
}
