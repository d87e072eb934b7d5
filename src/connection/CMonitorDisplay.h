#pragma once
// One step of the monitor's display, every 50 ms: from the last poll's panel it works out what
// each control shows now (swatch colours, lamp texts, the buzzer symbol, which buttons may be
// used, the input cells, the status line and the activity lamp). It keeps the three counters
// that make things blink: the tick, and the activity counter with its blink phase. The window
// only puts the frame on screen; tests drive Step directly instead of waiting for real time.
//
// While a poll has waited kStaleAfter or longer for an answer, the last poll's values are stale:
// the frame says so and the status line counts the seconds without an answer, until the poll
// ends. A failed poll's error state stays as it is while the next poll waits.

#include "connection/CMonitorPanel.h"

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>

struct MonitorFrame {
    // The display tick (0 to 7) the frame was made for.
    int tick = 0;
    // Colour index each swatch shows (LampPattern: both colours of the two-colour fourth lamp,
    // which are patternColours).
    std::array<int, CMonitorPanel::kLampCount> shownColours{};
    std::array<int, 2> patternColours{LampNone, LampNone};
    // Descriptions of lamps 1 to 5. With a two-colour fourth lamp, the fourth text has a second
    // line for its second colour and the fifth is empty.
    std::array<QString, CMonitorPanel::kLampCount> lampTexts;
    bool fourthLampHasTwoLines = false;
    bool buzzerSounding = false;
    // Buzzer buttons; lamp rows also need a lamp at their place.
    bool commandsAllowed = false;
    std::array<bool, CMonitorPanel::kLampCount> lampRowEnabled{};
    bool inputPanelEnabled = false;
    // Bit k: input k is on.
    std::uint16_t inputs = 0;
    MonitorState state = MonitorWaiting;
    // The running poll has waited kStaleAfter or longer without an answer: what the last poll
    // showed may no longer hold. Whole seconds waited so far.
    bool stale = false;
    int silentSeconds = 0;
    QString statusText;
    // The status line and the activity lamp are in their highlighted phase.
    bool blinkPhase = false;
    LampRgb activityColour{255, 255, 255};
};

class CMonitorDisplay {
public:
    static constexpr std::chrono::milliseconds kStepInterval{50};
    // A successful poll flashes the activity lamp for this many steps less one.
    static constexpr int kActivityFlash = 8;
    // In the error state the highlight changes every this many steps (200 ms).
    static constexpr int kErrorBlinkSteps = 4;
    // A device that keeps a poll waiting this long is no longer shown as connected.
    static constexpr std::chrono::seconds kStaleAfter{1};

    static constexpr LampRgb kActivityOk{150, 150, 255};
    static constexpr LampRgb kActivityError{255, 0, 0};
    static constexpr LampRgb kActivityIdle{255, 255, 255};

    // A poll's completion has reached the window.
    void OnPollEnded(MonitorState state);

    // Advances the tick and returns what the controls show now; `silence` is how long the
    // running poll has waited without an answer (CMonitorPoll::SilentFor).
    MonitorFrame Step(const CMonitorPanel& panel, bool commandSwitch,
                      std::chrono::milliseconds silence = std::chrono::milliseconds(0));

private:
    void StepActivity(MonitorState state);
    // The texts come from the language file, which does not change while a monitor runs: each
    // is looked up once rather than twenty times a second.
    const QString& LampText(int lamp, int colour);
    const QString& StatusText(MonitorState state, const char* key);
    const QString& NoAnswerText(int seconds);

    int m_tick = 0;
    int m_activityCounter = 0;
    bool m_blinkPhase = false;
    std::array<std::array<QString, LampPattern>, CMonitorPanel::kLampCount> m_lampTexts;
    std::array<QString, 3> m_statusTexts;
    int m_noAnswerSeconds = -1;
    QString m_noAnswerText;
};
