#pragma once
// The strip along the bottom of the main window and the monitor window: a line of status text
// and the small "Traffic" button that opens the traffic window (also Ctrl+L anywhere in the
// window). Each window has its own traffic window, made on first use, so that one opened from
// the monitor stays usable while the monitor runs modally.

#include <QPointer>
#include <QWidget>

class CTrafficWindow;
class QLabel;
class QToolButton;

class CStatusStrip : public QWidget {
    Q_OBJECT
public:
    explicit CStatusStrip(QWidget* parent);

    void SetMessage(const QString& text);
    QString GetMessage() const;
    // Texts from the language file; again after the display language changed.
    void ApplyTexts();

    QToolButton& GetTrafficButton() const { return *m_trafficButton; }
    // Opens the traffic window, or brings it forward when it is open.
    void ShowTraffic();
    // The traffic window once it was opened, else null.
    CTrafficWindow* GetTrafficWindow() const;

private:
    QLabel* m_message;
    QToolButton* m_trafficButton;
    QPointer<CTrafficWindow> m_traffic;
};
