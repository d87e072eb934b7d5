#pragma once
// The one way the program asks for the name of a file to open or save: the configuration file,
// the monitor's record and the traffic log. Each kind of file remembers, for the rest of the
// session, the folder of the last file chosen for it, so that the next dialog of that kind
// starts there; the first starts in the home folder.

#include <QString>

class QWidget;

enum class FileKind { Configuration, MonitorRecord, TrafficLog };

struct FileNameRequest {
    FileKind kind;
    QString title;
    // The language file's filter text, in either form FileDialogFilters reads.
    QString filterText;
    // Added to a typed name without one. A chosen filter of a single pattern "*.ext" gives
    // "ext" instead, so that a name typed under "CSV files (*.csv)" is saved as CSV.
    QString defaultSuffix;
    // An existing file to open, rather than a name to save under.
    bool open = false;
};

// The chosen path, or an empty string when the user cancelled.
QString AskForFileName(QWidget* parent, const FileNameRequest& request);
