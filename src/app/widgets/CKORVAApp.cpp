#include "app/widgets/CKORVAApp.h"

#include "app/widgets/CKORVADlg.h"
#include "connection/DirectLoopback.h"

#include <cstdio>

CKORVAApp::CKORVAApp(int& argc, char** argv) : QApplication(argc, argv)
{
    // The profile is TORVEN/<program file name>; the application name is the program file's
    // base name already.
    setOrganizationName(QStringLiteral("TORVEN"));
    setDesktopFileName(QStringLiteral("korva"));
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
