// ctest-label: unit
// The monitor's display step driven tick by tick: the status line and the activity lamp in the
// three states, the lamp texts with the two-colour fourth lamp, and the swatches of steady and
// blinking lamps at both blink speeds.

#include "connection/CMonitorDisplay.h"
#include "model/CDevInterface.h"
#include "model/CDevType.h"

#include <gtest/gtest.h>

#include <string>

namespace {

MonitorSnapshot Polled(const QString& modelText, std::uint16_t coils = 0, std::uint16_t status = 0)
{
    MonitorSnapshot snapshot;
    snapshot.state = MonitorOk;
    snapshot.model = CDevType::CreateFor(6014, 0x10000, ModelUse::Monitor);
    snapshot.model->GetParameter(u"model").SetText(modelText);
    snapshot.values.coils = coils;
    snapshot.values.status = status;
    return snapshot;
}

// One character per step for the activity lamp: '.' white, 'o' the flash of a good poll, 'X'
// red.
std::string ActivityOverSteps(CMonitorDisplay& display, const CMonitorPanel& panel, int steps)
{
    std::string lamps;
    for (int i = 0; i < steps; ++i) {
        const LampRgb colour = display.Step(panel, false).activityColour;
        lamps += colour == CMonitorDisplay::kActivityOk ? 'o' : colour == CMonitorDisplay::kActivityError ? 'X' : '.';
    }
    return lamps;
}

} // namespace

TEST(MonitorDisplay, TheActivityLampFlashesAfterEachGoodPollAndBlinksRedAfterAFailedOne)
{
    CMonitorDisplay display;
    const CMonitorPanel waiting{MonitorSnapshot{}};
    EXPECT_EQ(ActivityOverSteps(display, waiting, 4), "....");
    EXPECT_EQ(display.Step(waiting, false).statusText, QStringLiteral("Connecting..."));

    MonitorSnapshot good = Polled(QStringLiteral("VK20C-3RYG"));
    const CMonitorPanel ok(good);
    display.OnPollEnded(MonitorOk);
    EXPECT_EQ(ActivityOverSteps(display, ok, 10), "ooooooo...");
    EXPECT_EQ(display.Step(ok, false).statusText, QStringLiteral("Connected"));

    MonitorSnapshot failedSnapshot = good;
    failedSnapshot.state = MonitorFailed;
    failedSnapshot.values = {};
    const CMonitorPanel failed(failedSnapshot);
    display.OnPollEnded(MonitorFailed);
    const MonitorFrame first = display.Step(failed, false);
    EXPECT_EQ(first.statusText, QStringLiteral("Communication error"));
    EXPECT_EQ(ActivityOverSteps(display, failed, 16), "..XXXX....XXXX..");

    // A failure that comes while the flash of a good poll still runs blinks all the same.
    display.OnPollEnded(MonitorOk);
    display.Step(ok, false);
    display.OnPollEnded(MonitorFailed);
    EXPECT_EQ(ActivityOverSteps(display, failed, 12), "....XXXX....");
}

// A poll that has waited a second or more without an answer makes the values stale and the
// status line count the whole seconds; a failed poll's error stays while the next one waits.
TEST(MonitorDisplay, AQuietPollMakesTheValuesStaleAndCountsTheSeconds)
{
    using std::chrono::milliseconds;
    struct Case {
        MonitorState state;
        milliseconds silence;
        bool stale;
        const char* status;
    };
    const Case cases[] = {
        {MonitorOk, milliseconds(0), false, "Connected"},
        {MonitorOk, milliseconds(999), false, "Connected"},
        {MonitorOk, milliseconds(1000), true, "No answer for 1 s"},
        {MonitorOk, milliseconds(1999), true, "No answer for 1 s"},
        {MonitorOk, milliseconds(14200), true, "No answer for 14 s"},
        {MonitorWaiting, milliseconds(2500), true, "No answer for 2 s"},
        {MonitorFailed, milliseconds(5000), false, "Communication error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status + std::to_string(c.silence.count()));
        MonitorSnapshot snapshot = Polled(QStringLiteral("VK20C-3RYG"), 1 << 0);
        snapshot.state = c.state;
        CMonitorDisplay display;
        const MonitorFrame frame = display.Step(CMonitorPanel(snapshot), true, c.silence);
        EXPECT_EQ(frame.stale, c.stale);
        EXPECT_EQ(frame.statusText, QString::fromUtf8(c.status));
    }
}

TEST(MonitorDisplay, LampTextsNameEachColourAndATwoColourFourthLampGetsTwoLines)
{
    struct Case {
        const char* modelText;
        std::array<const char*, 5> texts;
        bool twoLines;
    };
    const Case cases[] = {
        {"VK20C-3RYG",
         {"Lamp 1: Red", "Lamp 2: Amber", "Lamp 3: Green", "Lamp 4: Unknown colour", "Lamp 5: Unknown colour"},
         false},
        {"VK20C-4RYGB",
         {"Lamp 1: Red", "Lamp 2: Amber", "Lamp 3: Green", "Lamp 4: Blue", "Lamp 5: Unknown colour"},
         false},
        {"VK20C-4RYGNB", {"Lamp 1: Red", "Lamp 2: Amber", "Lamp 3: Green", "Lamp 4: None\nLamp 5: Blue", ""}, true},
        {"VK20C-4RYGRB", {"Lamp 1: Red", "Lamp 2: Amber", "Lamp 3: Green", "Lamp 4: Red\nLamp 5: Blue", ""}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelText);
        CMonitorDisplay display;
        const MonitorFrame frame = display.Step(CMonitorPanel(Polled(QString::fromLatin1(c.modelText))), true);
        for (std::size_t lamp = 0; lamp < 5; ++lamp)
            EXPECT_EQ(frame.lampTexts[lamp], QString::fromUtf8(c.texts[lamp])) << lamp;
        EXPECT_EQ(frame.fourthLampHasTwoLines, c.twoLines);
    }
    // Before any poll the lamps are "None" and none of their rows may be used.
    CMonitorDisplay display;
    const MonitorFrame waiting = display.Step(CMonitorPanel(MonitorSnapshot{}), true);
    EXPECT_EQ(waiting.lampTexts[0], QStringLiteral("Lamp 1: None"));
    EXPECT_EQ(waiting.lampRowEnabled, (std::array<bool, 5>{}));
    EXPECT_TRUE(waiting.commandsAllowed);
}

// The swatch colours one step after another, from tick 1 on: lamp 1 steady, lamp 2 blinking,
// fast when bit 0 of register 25502 is set; the buzzer blinking, fast when bit 1 is set.
TEST(MonitorDisplay, SwatchesShowSteadyAndBlinkingLampsStepByStep)
{
    struct Case {
        std::uint16_t status;
        const char* lamp2;
        const char* buzzer;
    };
    const Case cases[] = {
        {0x0000, "...YYYY.", "...####."},
        {0x0001, "Y.Y.Y.Y.", "...####."},
        {0x0002, "...YYYY.", "#.#.#.#."},
    };
    const auto letter = [](int colour) {
        return colour == LampRed ? 'R' : colour == LampAmber ? 'Y' : colour == LampGreen ? 'G' : colour == LampNone ? '.' : '?';
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const CMonitorPanel panel(Polled(QStringLiteral("VK20C-3RYG"), 1 << 0 | 1 << 9 | 1 << 13, c.status));
        CMonitorDisplay display;
        std::string lamp1, lamp2, lamp3, buzzer;
        // Lamp 3 has no coil set: dark throughout.
        for (int step = 0; step < 8; ++step) {
            const MonitorFrame frame = display.Step(panel, false);
            EXPECT_EQ(frame.tick, (step + 1) % 8);
            lamp1 += letter(frame.shownColours[0]);
            lamp2 += letter(frame.shownColours[1]);
            lamp3 += letter(frame.shownColours[2]);
            buzzer += frame.buzzerSounding ? '#' : '.';
        }
        EXPECT_EQ(lamp1, "RRRRRRRR");
        EXPECT_EQ(lamp2, c.lamp2);
        EXPECT_EQ(lamp3, "........");
        EXPECT_EQ(buzzer, c.buzzer);
    }
}
