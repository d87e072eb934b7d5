#pragma once
// The program's icon (the icon resource 128 of the windows): the desktop theme's "korva" when
// the theme has one, else the icon file that lies with the program. Set on the application,
// every window of the program shows it in its title bar and task bar entry.

#include <QIcon>

QIcon ProgramIcon();
