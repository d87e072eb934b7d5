// ctest-label: unit
// What the monitor knows of the lamps and the buzzer when it closes: the last reading of the
// device, with the commands it sent since that reading's poll was posted laid over it, and the
// question that names what is still on.

#include "connection/CMonitorOutputs.h"
#include "model/CDevInterface.h"
#include "model/CDevType.h"

#include <gtest/gtest.h>

namespace {

// Builds a panel for a 6014 monitor model with model text VK20C-3RYG. Any state other than
// MonitorOk gets coils of 0, so a failed poll reads every output as off.
CMonitorPanel Polled(std::uint16_t coils, MonitorState state = MonitorOk)
{
    MonitorSnapshot snapshot;
    snapshot.state = state;
    snapshot.model = CDevType::CreateFor(6014, 0x10000, ModelUse::Monitor);
    snapshot.model->GetParameter(u"model").SetText(QStringLiteral("VK20C-3RYG"));
    snapshot.values.coils = state == MonitorOk ? coils : 0;
    return CMonitorPanel(snapshot);
}

} // namespace

TEST(MonitorOutputs, CommandsSentAfterAPollWasPostedOutweighItsReading)
{
    // One event in the order the window meets it. Command uses output and mode, PollEnded uses
    // coils only, and PollPosted and PollFailed use neither.
    struct Step {
        enum { Command, PollPosted, PollEnded, PollFailed } kind;
        int output = 0;
        OutputMode mode = OutputMode::Off;
        std::uint16_t coils = 0;
    };
    // on is compared as a whole vector with OutputsOn(), so it lists output indexes in the order
    // they come back, with CMonitorOutputs::kBuzzer for the buzzer.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> on;
    };
    // In the last case, coil 9 reads output 1 as blinking and the command blinks output 4. The
    // second poll then fails with all coils 0, yet the expectation is still {1, 4}.
    const Case cases[] = {
        {"nothing read, nothing sent", {}, {}},
        {"the device reports lamp 1 on and the buzzer blinking",
         {{Step::PollPosted}, {Step::PollEnded, 0, {}, 1 << 0 | 1 << 13}}, {0, CMonitorOutputs::kBuzzer}},
        {"a lamp switched on after the poll was posted is on, whatever that poll read",
         {{Step::PollPosted}, {Step::Command, 2, OutputMode::On}, {Step::PollEnded, 0, {}, 0}}, {2}},
        {"a poll posted after the command reads what the device made of it",
         {{Step::Command, 2, OutputMode::On}, {Step::PollPosted}, {Step::PollEnded, 0, {}, 0}}, {}},
        {"switched off by this window before the next poll",
         {{Step::PollPosted}, {Step::PollEnded, 0, {}, 1 << 1}, {Step::Command, 1, OutputMode::Off}}, {}},
        {"a failed poll leaves what was known",
         {{Step::PollPosted}, {Step::PollEnded, 0, {}, 1 << 9}, {Step::Command, 4, OutputMode::Blink}, {Step::PollPosted},
          {Step::PollFailed}},
         {1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each case, so no command or reading carries over from the case
        // before.
        CMonitorOutputs outputs;
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::Command: outputs.OnCommand(step.output, step.mode); break;
            case Step::PollPosted: outputs.OnPollPosted(); break;
            case Step::PollEnded: outputs.OnPollEnded(Polled(step.coils)); break;
            case Step::PollFailed: outputs.OnPollEnded(Polled(0, MonitorFailed)); break;
            }
        }
        EXPECT_EQ(outputs.OutputsOn(), c.on);
    }
}

TEST(MonitorOutputs, TheCloseQuestionNamesEachOutputThatIsOnWithItsMode)
{
    CMonitorOutputs outputs;
    // Coils 0, 10 and 13 give lamp 1 steady, lamp 3 blinking and the buzzer blinking. The question
    // names these as On, Blink and Sound 2, in lamp order with the buzzer last.
    const CMonitorPanel panel = Polled(1 << 0 | 1 << 10 | 1 << 13);
    outputs.OnPollPosted();
    outputs.OnPollEnded(panel);
    const QString question = outputs.CloseQuestion(panel, QStringLiteral("VK20C-3RYG at 127.0.0.1:502"));
    EXPECT_EQ(question, QStringLiteral("Outputs of VK20C-3RYG at 127.0.0.1:502 are still on:\n"
                                       "Lamp 1: Red (On)\nLamp 3: Green (Blink)\nBuzzer (Sound 2)\n\n"
                                       "Switch them off before the monitor closes? Yes switches them off, No leaves them on, "
                                       "Cancel keeps the monitor open."));
}
