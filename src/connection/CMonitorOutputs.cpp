/*
 * Tracks the window's view of the five lamps and the buzzer. OnCommand appends numbered commands,
 * OnPollPosted records how many of them a posted poll will cover, and OnPollEnded takes a
 * successful poll's reading and drops the commands it covers. GetMode lets the newest pending
 * command for an output override that reading, and CloseQuestion lists what is still on.
 */
#include "connection/CMonitorOutputs.h"

#include "connection/MonitorLayout.h"
#include "foundation/CPrivateException.h"
#include "foundation/CResourceDatabase.h"

#include <QStringList>

#include <algorithm>

void CMonitorOutputs::OnCommand(int output, OutputMode mode)
{
    if (output < 0 || output >= kOutputCount)
        return;
    // Numbers start at 1, so an m_coveredByPoll of 0 covers no command.
    m_sent.push_back({++m_commandsSent, output, mode});
}

void CMonitorOutputs::OnPollPosted()
{
    m_coveredByPoll = m_commandsSent;
}

void CMonitorOutputs::OnPollEnded(const CMonitorPanel& panel)
{
    // A failed poll leaves both the reading and the pending commands as they were.
    if (panel.GetState() != MonitorOk)
        return;
    for (int lamp = 0; lamp < CMonitorPanel::kLampCount; ++lamp)
        m_read[static_cast<std::size_t>(lamp)] = panel.GetLampMode(lamp);
    m_read[kBuzzer] = panel.GetBuzzerMode();
    // Commands queued after the poll was posted stay and keep overriding its reading until a later
    // poll covers them.
    std::erase_if(m_sent, [this](const SentCommand& sent) { return sent.number <= m_coveredByPoll; });
}

OutputMode CMonitorOutputs::GetMode(int output) const
{
    if (output < 0 || output >= kOutputCount)
        return OutputMode::Off;
    // Searching from the back makes the last queued command for the output win: On then Off gives
    // Off.
    const auto last = std::find_if(m_sent.rbegin(), m_sent.rend(), [output](const SentCommand& sent) { return sent.output == output; });
    return last != m_sent.rend() ? last->mode : m_read[static_cast<std::size_t>(output)];
}

std::vector<int> CMonitorOutputs::OutputsOn() const
{
    std::vector<int> on;
    for (int output = 0; output < kOutputCount; ++output)
        if (GetMode(output) != OutputMode::Off)
            on.push_back(output);
    return on;
}

QString CMonitorOutputs::CloseQuestion(const CMonitorPanel& panel, const QString& device) const
{
    // Each output as the window's rows name it, with the word of the button that gives its mode.
    const CResourceDatabase& database = CResourceDatabase::Instance();
    QStringList lines;
    for (const int output : OutputsOn()) {
        const OutputMode mode = GetMode(output);
        const bool buzzer = output == kBuzzer;
        const QString name = buzzer ? database.GetGuiText(MonitorLayout::kDialogId, MonitorLayout::kBuzzerLabelId)
                                    : CMonitorPanel::LampText(output, panel.GetLampColour(output));
        const int button = buzzer ? MonitorLayout::BuzzerButtonId(mode) : MonitorLayout::LampButtonId(output, mode);
        lines << CPrivateException::ComposeMessage("mon.outputline",
                                                  {name, database.GetGuiText(MonitorLayout::kDialogId, button)});
    }
    return CPrivateException::ComposeMessage("mon.outputson", {device, lines.join(u'\n')});
}
