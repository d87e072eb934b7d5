#pragma once
// The progress of a device read or write on standard error, when that is a terminal: the
// progress window's text ("uploading", "downloading"), the percentage done and, while a request
// is tried again, a note saying so, redrawn in place. Elsewhere (a pipe, a log file) it shows
// nothing, so that scripts see only messages.

#include <QString>

#include <mutex>

class CProgressLine {
public:
    explicit CProgressLine(const char* messageKey);
    // Ends the line if one was drawn.
    ~CProgressLine();
    CProgressLine(const CProgressLine&) = delete;
    CProgressLine& operator=(const CProgressLine&) = delete;

    // Any thread; 0 to 1.
    void SetProgress(double fraction);
    // Any thread: the note after the percentage; empty clears it.
    void SetNote(const QString& note);

private:
    // With the guard held.
    void Draw();

    const bool m_shown;
    const QString m_text;
    std::mutex m_guard;
    int m_percent = -1;
    QString m_note;
    bool m_drawn = false;
};
