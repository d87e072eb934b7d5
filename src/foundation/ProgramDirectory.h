#pragma once
// Where the running program lies, from /proc/self/exe: the name it was started by (a link on
// PATH, a renamed copy's link) does not count, the program file does.

#include <QString>

// The program's directory: the language files lie there.
QString ProgramDirectory();

// The program file's base name ("KORVA"): the application name, which names the settings
// profile, so a renamed copy keeps settings of its own.
QString ProgramFileName();

// The program's icon file: beside the program in the build tree, in the icon theme below the
// installation prefix once installed (the program in <prefix>/lib/korva). Empty when neither
// exists.
QString ProgramIconFile();
