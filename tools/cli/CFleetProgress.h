#pragma once
// The progress of korva-cli apply on standard error, when that is a terminal: a line per
// device (its target, then what is happening to it), each redrawn in place as its device moves
// on. Elsewhere it shows nothing, as the progress of read and write.

#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

class CFleetProgress {
public:
    explicit CFleetProgress(const QStringList& targets);
    CFleetProgress(const CFleetProgress&) = delete;
    CFleetProgress& operator=(const CFleetProgress&) = delete;

    // Any thread. `fraction` 0 to 1 of the device's write.
    void SetProgress(std::size_t device, double fraction);
    // Any thread: the device's line shows `text` from now on.
    void SetState(std::size_t device, const QString& text);

private:
    // Under the lock: the start of the device's line; Back returns below the block.
    void Draw(std::size_t device);
    QString Back(std::size_t device) const;

    const bool m_shown;
    const QStringList m_targets;
    const QString m_writing;
    qsizetype m_width = 0;
    std::mutex m_guard;
    std::vector<int> m_percent;
};
