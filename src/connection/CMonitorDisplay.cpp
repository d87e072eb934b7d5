/*
 * Step is called once per display step and rebuilds a whole frame from the panel, advancing the
 * tick first and the activity counter through StepActivity, so both depend on how often Step runs.
 * OnPollEnded must be called at the end of each poll for a success to flash. The lamp, status and
 * no-answer texts are cached in the class, so their lookups run rarely.
 */
#include "connection/CMonitorDisplay.h"

#include "foundation/CPrivateException.h"
#include "foundation/CResourceDatabase.h"

void CMonitorDisplay::OnPollEnded(MonitorState state)
{
    // Only a success starts the flash; in the Ok state StepActivity counts 8 down, keeping the
    // phase on for 7 steps.
    if (state == MonitorOk)
        m_activityCounter = kActivityFlash;
}

void CMonitorDisplay::StepActivity(MonitorState state)
{
    switch (state) {
    case MonitorWaiting:
        m_blinkPhase = false;
        break;
    case MonitorOk:
        if (m_activityCounter > 0) {
            --m_activityCounter;
            m_blinkPhase = m_activityCounter > 0;
        }
        break;
    case MonitorFailed:
        // A counter left high by the flash of an earlier success must not stop the blink.
        if (++m_activityCounter >= kErrorBlinkSteps) {
            m_activityCounter = 0;
            m_blinkPhase = !m_blinkPhase;
        }
        break;
    }
}

const QString& CMonitorDisplay::LampText(int lamp, int colour)
{
    // Colours outside the table read as none, as the panel never gives them.
    const auto shown = static_cast<std::size_t>(colour >= LampRed && colour < LampPattern ? colour : LampNone);
    QString& text = m_lampTexts[static_cast<std::size_t>(lamp)][shown];
    // An empty text means not yet looked up; a lookup that yields empty is repeated on the next
    // call.
    if (text.isEmpty())
        text = CMonitorPanel::LampText(lamp, static_cast<int>(shown));
    return text;
}

const QString& CMonitorDisplay::StatusText(MonitorState state, const char* key)
{
    // Cached per state only: the key is read on the first lookup for each state.
    QString& text = m_statusTexts[static_cast<std::size_t>(state)];
    if (text.isEmpty())
        text = CResourceDatabase::Instance().GetMessageText(QString::fromLatin1(key));
    return text;
}

const QString& CMonitorDisplay::NoAnswerText(int seconds)
{
    // Composed again only when the whole seconds change, at most once a second while stale.
    if (seconds != m_noAnswerSeconds) {
        m_noAnswerSeconds = seconds;
        m_noAnswerText = CPrivateException::ComposeMessage("mon.noanswer", {seconds});
    }
    return m_noAnswerText;
}

MonitorFrame CMonitorDisplay::Step(const CMonitorPanel& panel, bool commandSwitch, std::chrono::milliseconds silence)
{
    // The first Step yields tick 1, not 0.
    m_tick = (m_tick + 1) % CMonitorPanel::kTicksPerCycle;

    MonitorFrame frame;
    frame.tick = m_tick;
    frame.shownColours = panel.ShownColours(m_tick);
    frame.patternColours = {panel.GetLampColour(3), panel.GetLampColour(4)};
    for (int lamp = 0; lamp < CMonitorPanel::kLampCount; ++lamp)
        frame.lampTexts[static_cast<std::size_t>(lamp)] = LampText(lamp, panel.GetLampColour(lamp));
    if (panel.HasTwoColourFourthLamp()) {
        frame.fourthLampHasTwoLines = true;
        frame.lampTexts[3] += u'\n' + frame.lampTexts[4];
        frame.lampTexts[4].clear();
    }
    frame.buzzerSounding = (panel.EffectiveOutputs(m_tick) >> CMonitorPanel::kLampCount) & 1;
    frame.commandsAllowed = panel.AreCommandsAllowed(commandSwitch);
    for (int lamp = 0; lamp < CMonitorPanel::kLampCount; ++lamp)
        frame.lampRowEnabled[static_cast<std::size_t>(lamp)] = panel.IsLampRowEnabled(lamp, commandSwitch);
    frame.inputPanelEnabled = panel.IsInputPanelEnabled();
    for (int input = 0; input < 16; ++input)
        if (panel.GetInput(input))
            frame.inputs |= static_cast<std::uint16_t>(1u << input);

    frame.state = panel.GetState();
    StepActivity(frame.state);
    frame.stale = frame.state != MonitorFailed && silence >= kStaleAfter;
    if (frame.stale) {
        // Truncates: 2400 ms of silence gives 2 seconds.
        frame.silentSeconds = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(silence).count());
        frame.statusText = NoAnswerText(frame.silentSeconds);
    } else {
        frame.statusText = StatusText(frame.state, panel.StatusMessageKey());
    }
    frame.blinkPhase = m_blinkPhase;
    if (!m_blinkPhase)
        frame.activityColour = kActivityIdle;
    else
        frame.activityColour = frame.state == MonitorFailed ? kActivityError : kActivityOk;
    return frame;
}
