#pragma once
// The traffic window: every Modbus frame and exchange event of the program, decoded, newest
// at the bottom. It follows the log live while open (new entries are taken in batches every
// kPullInterval, so a busy read never holds the user interface), and offers pause, clear, a
// text filter, copy of the selected lines and saving them as text or CSV. Rows that tell of a
// failure are drawn in the alert colour of the window's palette.

#include "connection/CTrafficTableModel.h"

#include <QDialog>
#include <QSortFilterProxyModel>
#include <QTimer>

#include <chrono>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class CTrafficWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPullInterval{100};

    explicit CTrafficWindow(QWidget* parent = nullptr);

    // Texts from the language file; again after the display language changed.
    void ApplyTexts();

    CTrafficTableModel& GetModel() { return m_model; }
    QTableView& GetTable() const { return *m_table; }
    QLineEdit& GetFilter() const { return *m_filter; }
    QPushButton& GetCopyButton() const { return *m_copyButton; }
    QPushButton& GetSaveButton() const { return *m_saveButton; }
    // Writes the rows shown (the filter applies) to `path`: CSV when the name ends in ".csv",
    // text lines otherwise. Throws CPrivateException when the file cannot be written.
    void SaveTo(const QString& path) const;
    // The rows shown, as table rows of the model.
    std::vector<int> ShownRows() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SizeColumns();
    void OnPullTimer();
    void OnClear();
    void OnCopy();
    void OnSave();
    std::vector<int> SelectedRows() const;

    CTrafficTableModel m_model;
    QSortFilterProxyModel m_shown;
    QTimer m_pullTimer;
    QLabel* m_filterLabel;
    QLineEdit* m_filter;
    QPushButton* m_pauseButton;
    QPushButton* m_clearButton;
    QPushButton* m_copyButton;
    QPushButton* m_saveButton;
    QTableView* m_table;
};
