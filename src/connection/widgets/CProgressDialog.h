#pragma once
// The modal progress window of a device read or write. The task on the worker thread moves the
// bar, tells of requests being tried again and reads the cancel request; the window never closes
// itself: Cancel only asks (and tells the observers), and the owner ends the window once the task
// has finished. Where stopping halfway does harm (a write), Cancel asks the user first.

#include "foundation/CObservable.h"
#include "foundation/CResourceManager.h"

#include <QDialog>

#include <atomic>

class QLabel;
class QProgressBar;
class QPushButton;

class CProgressDialog : public QDialog, private CResourceManager, public CObservable {
    Q_OBJECT
public:
    static constexpr int kDialogId = 133;
    static constexpr int kTextId = 1015;
    static constexpr int kBarId = 1016;
    static constexpr int kCancelId = 2;
    // The bar's positions: fine enough for any number of parameters.
    static constexpr int kRange = 1000000000;

    enum Mode { kReading = 0, kWriting = 1 };

    explicit CProgressDialog(QWidget* parent = nullptr);
    ~CProgressDialog() override;

    // Shows the window modally for a read (kReading) or a write (kWriting); returns when
    // EndProgress ends it.
    int RunModal(int mode);
    // Any thread. `fraction` 0 to 1 of the work done; values outside are held at the ends.
    void SetProgress(double fraction);
    // Any thread. A line under the bar about how the work goes ("No answer, trying again");
    // empty clears it.
    void SetNote(const QString& text);
    QString GetNote() const;
    // Cancel first asks `question` (Yes or No, No by default) and goes on only on Yes; empty:
    // Cancel asks nothing. A question still open when the work ends is closed unanswered.
    void SetCancelQuestion(const QString& question) { m_cancelQuestion = question; }
    // Ends the modal loop without counting as a cancel request.
    void EndProgress();
    // Any thread: the user has pressed Cancel.
    bool IsCancelRequested() const { return m_cancel.load(); }

public slots:
    // Enter does not end the window.
    void accept() override;
    // Cancel and Escape: request the cancel and tell the observers; the window stays.
    void reject() override;

private:
    void Initialize();

    std::atomic<bool> m_cancel{false};
    int m_mode = kReading;
    QString m_cancelQuestion;
    QLabel* m_text;
    QProgressBar* m_bar;
    QLabel* m_note;
    QPushButton* m_cancelButton;
};
