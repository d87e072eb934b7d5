#pragma once
// The lamps and the buzzer as far as the monitor knows them: what the last poll that reached
// the device read, with the commands the window sent after that poll had been posted laid over
// it (a poll posted later runs after them on the executor, so its reading includes them). Asked
// when the window closes, so that it never leaves a lamp lit or the buzzer sounding unsaid.

#include "connection/CMonitorPanel.h"

#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

class CMonitorOutputs {
public:
    // Outputs 0 to 4 are the lamps, kBuzzer the buzzer.
    static constexpr int kBuzzer = CMonitorPanel::kLampCount;
    static constexpr int kOutputCount = kBuzzer + 1;

    // A command for `output` was queued.
    void OnCommand(int output, OutputMode mode);
    // A poll was posted: its reading will include every command queued until now.
    void OnPollPosted();
    // That poll's completion: a poll that reached the device replaces what is known; a failed
    // one leaves it.
    void OnPollEnded(const CMonitorPanel& panel);

    OutputMode GetMode(int output) const;
    // The outputs on or blinking, lamps first.
    std::vector<int> OutputsOn() const;

    // The question when the window closes with outputs on: which are on (their texts from
    // `panel`, the last poll's) on `device` (MonitorDeviceText), and whether to switch them off.
    QString CloseQuestion(const CMonitorPanel& panel, const QString& device) const;

private:
    struct SentCommand {
        std::uint64_t number;
        int output;
        OutputMode mode;
    };

    std::array<OutputMode, kOutputCount> m_read{};
    std::deque<SentCommand> m_sent;
    std::uint64_t m_commandsSent = 0;
    // Commands up to this number are in the reading of the poll now posted.
    std::uint64_t m_coveredByPoll = 0;
};
