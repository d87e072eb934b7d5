// ctest-label: unit
// The device operations of the monitor's command rows: which values are operations, the
// question that names the device, the operation and what it does, and the row a refused
// operation puts back.

#include "connection/CMonitorOperations.h"
#include "foundation/CResourceDatabase.h"
#include "model/CDevInterface.h"
#include "model/CDevType.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<CDevInterface> MonitorModel()
{
    return CDevType::CreateFor(6014, 0x10000, ModelUse::Monitor);
}

CParValue Reset(std::uint16_t operation)
{
    const std::uint16_t words[] = {operation, 0};
    return CParValue(9000, 2, words, false);
}

QString Message(const char* key)
{
    return CResourceDatabase::Instance().GetMessageText(QString::fromLatin1(key));
}

} // namespace

TEST(MonitorOperations, EachOperationIsAskedAboutWithWhatItDoes)
{
    struct Case {
        CParValue value;
        bool operation;
        const char* text;
        const char* effectKey;
    };
    const Case cases[] = {
        {Reset(0), false, "Device reset: No action", "mon.op.other"},
        {Reset(1), true, "Device reset: Restart", "mon.op.resetcmd.1"},
        {Reset(2), true, "Device reset: Restore factory settings", "mon.op.resetcmd.2"},
        {CParValue(1400, std::uint16_t{1}), true, "Transmission time record: Clear", "mon.op.clr10duty.1"},
        // A value the lists do not name still acts on the device, and says so.
        {Reset(7), true, "Device reset: 7", "mon.op.other"},
    };
    const auto model = MonitorModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CMonitorOperations::IsOperation(c.value), c.operation);
        EXPECT_EQ(CMonitorOperations::OperationText(*model, c.value), QString::fromUtf8(c.text));
        EXPECT_EQ(CMonitorOperations::Question(*model, c.value, QStringLiteral("VK20C-4RYGB (tag \"pump-7\") at 10.0.0.5:502")),
                  QStringLiteral("Send \"%1\" to VK20C-4RYGB (tag \"pump-7\") at 10.0.0.5:502?\n\n%2")
                      .arg(QString::fromUtf8(c.text), Message(c.effectKey)));
    }
    // The factory reset warns that the device may be cut off the network.
    EXPECT_TRUE(Message("mon.op.resetcmd.2").contains(QStringLiteral("no longer be reachable")));
}

TEST(MonitorOperations, ARefusedOperationPutsBackWhatTheDeviceHeld)
{
    const auto polled = MonitorModel();
    polled->GetParameter(u"resetcmd").SetValue(1);
    CMonitorOperations operations;
    operations.TakePolledValues(*polled);

    // The list has stored the choice in the model it shows.
    polled->GetParameter(u"resetcmd").SetValue(2);
    polled->GetParameter(u"clr10duty").SetValue(1);
    operations.PutBack(*polled, Reset(2));
    EXPECT_EQ(polled->GetParameter(u"resetcmd").GetText(), QStringLiteral("Restart"));
    // Only the refused row.
    EXPECT_EQ(polled->GetParameter(u"clr10duty").GetText(), QStringLiteral("Clear"));

    // Before any poll nothing is known: the row goes back to no action.
    const auto unpolled = MonitorModel();
    unpolled->GetParameter(u"resetcmd").SetValue(2);
    CMonitorOperations().PutBack(*unpolled, Reset(2));
    EXPECT_EQ(unpolled->GetParameter(u"resetcmd").GetText(), QStringLiteral("No action"));
}
