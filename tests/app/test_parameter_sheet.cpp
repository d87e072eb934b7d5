// ctest-label: unit
// The parameter list's data side: the rows a set gives, which rows may be edited now and with
// which editor, the choices of a list, how committed edits are stored (and refused ones are
// not), the queue of command values, and the channel set of the channel panel.

#include "../model/ScopedTestLanguage.h"
#include "../ui/ListTestLanguage.h"

#include "app/CParameterSheet.h"
#include "app/ChannelSelection.h"
#include "foundation/CPrivateException.h"
#include "model/CDevM_VKxxC.h"
#include "model/CDevVK20C.h"
#include "model/CDevVK20CF.h"
#include "model/CDevVK20E.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

// Copies the value's words into a vector element by element, so EXPECT_EQ can compare them with a
// literal list and print both sides when they differ.
std::vector<std::uint16_t> Words(const CParValue& value)
{
    const auto words = value.GetWords();
    return {words.begin(), words.end()};
}

// Each test gets a fresh sheet and the test language built by ListTestLanguageBody. Names and
// value texts such as "Information" and "60.0 (s)" come from that language.
class ParameterSheetTest : public ::testing::Test {
protected:
    // Builds a default instance of the model, hands it to the sheet and returns the same pointer.
    // The test can then change parameters on the model directly and watch the effect through the
    // sheet. Calling it again replaces the shown device, as EditorsByKind does with the wider
    // model.
    template <typename Model>
    std::shared_ptr<Model> Show()
    {
        auto device = std::make_shared<Model>();
        sheet.SetDevice(device);
        return device;
    }

    // Declared before sheet, so it is constructed first and destroyed last, and the sheet never
    // outlives the language it takes its texts from.
    ScopedTestLanguage language{ListTestLanguageBody()};
    CParameterSheet sheet;
};

TEST_F(ParameterSheetTest, RowsFollowTheTableWithNamesAndValueTexts)
{
    // With no device set, the sheet yields no rows at all.
    EXPECT_TRUE(sheet.Rows().empty());
    Show<CDevVK20E>();
    const std::vector<ParameterRow> rows = sheet.Rows();
    // This model's table has ten entries, and each row's index equals its position, so row i is
    // parameter i.
    ASSERT_EQ(rows.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(rows[static_cast<std::size_t>(i)].index, i);
    EXPECT_TRUE(rows[0].caption);
    EXPECT_EQ(rows[0].name, QStringLiteral("Information"));
    // A caption row carries a name but no value text.
    EXPECT_TRUE(rows[0].value.isEmpty());
    EXPECT_FALSE(rows[1].caption);
    EXPECT_EQ(rows[1].value, QStringLiteral("test-tag"));
    EXPECT_EQ(rows[7].name, QStringLiteral("Port"));
    // Value texts include the unit: this is the same text GetTextWithUnit gives for the time-out
    // in StableTextsDoNotFollowTheShownLanguage.
    EXPECT_EQ(rows[8].value, QStringLiteral("60.0 (s)"));
}

TEST_F(ParameterSheetTest, EditorsByKind)
{
    // Each case names a parameter and gives three expected answers: its editor kind, whether
    // CountsBytes holds, and how many channel boxes ChannelCount reports. Every row that is not a
    // channel row reports 0 boxes.
    struct Case {
        const char* name;
        ParEditor editor;
        bool countsBytes;
        int channels;
    };
    const Case cases[] = {
        {"tag", ParEditor::Text, true, 0},     {"nodeadrs", ParEditor::Text, false, 0},
        {"panid", ParEditor::Text, false, 0},  {"netname", ParEditor::Text, true, 0},
        {"enckey", ParEditor::Text, true, 0},  {"rate", ParEditor::Choice, false, 0},
        {"ch", ParEditor::Channel, false, 28}, {"devinfo", ParEditor::None, false, 0},
    };
    // Indices are looked up by name on the model, so the cases do not depend on the table's order.
    const auto device = Show<CDevVK20C>();
    for (const Case& c : cases) {
        const int index = device->IndexOf(QString::fromLatin1(c.name));
        EXPECT_EQ(sheet.EditorOf(index), c.editor) << c.name;
        EXPECT_EQ(sheet.CountsBytes(index), c.countsBytes) << c.name;
        EXPECT_EQ(sheet.ChannelCount(index), c.channels) << c.name;
    }
    // Showing a second model replaces the first, and the same name "ch" then reports 43 boxes
    // instead of 28.
    const auto wide = Show<CDevVK20CF>();
    EXPECT_EQ(sheet.ChannelCount(wide->IndexOf(u"ch")), 43);
}

TEST_F(ParameterSheetTest, DependentRowsGreyOutAndRefuseEditing)
{
    const auto device = Show<CDevVK20C>();
    const int fixroute = device->IndexOf(u"fixroute");
    const int address = device->IndexOf(u"detoadrs");
    const int kind = device->IndexOf(u"detoflg");
    // Row 0 is a caption, which is greyed and refused at once.
    EXPECT_FALSE(sheet.CanEdit(0)) << "a caption";
    EXPECT_TRUE(sheet.IsGreyed(0));

    // The values are written straight into the model, past the sheet, to see whether the later
    // commits keep them or clear them.
    device->GetAt(address).SetValue(0x1234);
    device->GetAt(kind).SetValue(0);
    // With fixroute at 1 the address row stays editable and its stored word 0x1234 is left
    // untouched.
    sheet.CommitChoice(fixroute, 1);
    EXPECT_FALSE(sheet.IsGreyed(address));
    EXPECT_TRUE(sheet.CanEdit(address));
    EXPECT_EQ(Words(device->GetAt(address).GetValue()), (std::vector<std::uint16_t>{0x1234}));

    // Setting fixroute back to 0 clears the address word to 0, and detoflg then reads
    // "Coordinator". Both dependent rows become greyed and locked.
    sheet.CommitChoice(fixroute, 0);
    EXPECT_EQ(Words(device->GetAt(address).GetValue()), (std::vector<std::uint16_t>{0}));
    EXPECT_EQ(device->GetAt(kind).GetText(), QStringLiteral("Coordinator"));
    for (const int index : {address, kind}) {
        EXPECT_TRUE(sheet.IsGreyed(index));
        EXPECT_FALSE(sheet.CanEdit(index));
    }
    // Choices committed on configuration rows change only the model; none of them reaches the
    // command queue.
    EXPECT_EQ(sheet.GetCommandCount(), 0) << "configuration rows are no commands";
}

TEST_F(ParameterSheetTest, EditLockRefusesEveryRow)
{
    const auto device = Show<CDevVK20E>();
    // While the lock is on, every index from 0 to GetCount()-1 is greyed and refused, including
    // rows that are editable otherwise.
    sheet.SetEditLock(true);
    for (int index = 0; index < device->GetCount(); ++index) {
        EXPECT_TRUE(sheet.IsGreyed(index));
        EXPECT_FALSE(sheet.CanEdit(index));
    }
    // Lifting the lock restores editing; port serves as a row known to be editable on this model.
    sheet.SetEditLock(false);
    EXPECT_TRUE(sheet.CanEdit(device->IndexOf(u"port")));
}

TEST_F(ParameterSheetTest, CommandRowsWaitForCommandsAndQueueTheirValue)
{
    const auto monitor = Show<CDevM_VKxxC>();
    const int reset = monitor->IndexOf(u"resetcmd");
    const int rssi = monitor->IndexOf(u"rssi");
    // Status rows are read-only: never edited, yet not greyed.
    EXPECT_FALSE(sheet.IsGreyed(rssi));
    EXPECT_FALSE(sheet.CanEdit(rssi));
    // A command row starts greyed and refused, and stays so until EnableCommands(true) is called.
    EXPECT_TRUE(sheet.IsGreyed(reset));
    EXPECT_FALSE(sheet.CanEdit(reset));

    sheet.EnableCommands(true);
    EXPECT_TRUE(sheet.CanEdit(reset));
    // Committing a choice on a command row stores it in the model and also queues a value equal to
    // the row's value.
    sheet.CommitChoice(reset, 1);
    ASSERT_EQ(sheet.GetCommandCount(), 1);
    // PopCommand removes the entry it returns, so the count drops back to 0. Popping an empty
    // queue throws std::out_of_range instead of returning a value.
    const CParValue command = sheet.PopCommand();
    EXPECT_EQ(command, monitor->GetAt(reset).GetValue());
    EXPECT_EQ(command.GetAddress(), 9000);
    // The queued value carries the row's address and both of its words: the chosen 1, followed by
    // 0.
    EXPECT_EQ(Words(command), (std::vector<std::uint16_t>{1, 0}));
    EXPECT_EQ(sheet.GetCommandCount(), 0);
    EXPECT_THROW(sheet.PopCommand(), std::out_of_range);
}

TEST_F(ParameterSheetTest, ChoicesEndAtTheFirstEntryWithoutText)
{
    const auto device = Show<CDevVK20C>();
    const int rate = device->IndexOf(u"rate");
    // Value 2 has an entry in the list, so it is reported as the selected one.
    device->GetAt(rate).SetValue(2);
    int selected = -1;
    // selected is an output argument that receives the entry matching the row's current value,
    // next to the returned list.
    const std::vector<ParChoice> choices = sheet.Choices(rate, selected);
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[1].text, QStringLiteral("19200"));
    EXPECT_EQ(choices[1].value, 1);
    EXPECT_EQ(selected, 2);

    // A value the list has no entry for selects the first entry.
    device->GetAt(rate).SetValue(3);
    // Value 3 has no entry among the three offered, so selected falls back to 0, the first entry.
    sheet.Choices(rate, selected);
    EXPECT_EQ(selected, 0);
    // A text row such as tag has no choices, and the list comes back empty.
    EXPECT_TRUE(sheet.Choices(device->IndexOf(u"tag"), selected).empty());
}

// The list shows this file's texts ("19200"); English.lng says "19200 bit/s". A choice is
// named by either text or by its value, and only among the entries the list offers.
TEST_F(ParameterSheetTest, AChoiceIsNamedByItsShownTextItsEnglishTextOrItsValue)
{
    const auto device = Show<CDevVK20C>();
    const int rate = device->IndexOf(u"rate");
    struct Case {
        QString typed;
        std::optional<std::int32_t> value;
    };
    // Matching on text is exact and case-sensitive, so "Bit/s" fails. A number is accepted even
    // with a leading blank, as " 2" shows, but only if it is one of the offered values. So 3 fails
    // just like the English-only "115200 bit/s", and an empty string matches nothing.
    const std::vector<Case> cases = {
        {"19200", 1},
        {"38400 bit/s", 2},
        {"9600 bit/s", 0},
        {"1", 1},
        {" 2", 2},
        // English has a fourth entry that this list does not offer.
        {"115200 bit/s", std::nullopt},
        {"3", std::nullopt},
        {"19200 Bit/s", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sheet.FindChoice(rate, c.typed), c.value) << c.typed.toStdString();
    // A row without a list never matches, even when the typed text is a number.
    EXPECT_EQ(sheet.FindChoice(device->IndexOf(u"tag"), QStringLiteral("1")), std::nullopt);
}

// What programs read: a list value in English whatever the list shows, its number where English
// has no text for it; every other value as its own text, without unit.
TEST_F(ParameterSheetTest, StableTextsDoNotFollowTheShownLanguage)
{
    const auto radio = Show<CDevVK20C>();
    CParInterface& rate = radio->GetParameter(u"rate");
    rate.SetValue(1);
    // GetText follows the shown test language, while GetStableText gives the English text and
    // GetListNumber the list value.
    EXPECT_EQ(rate.GetText(), QStringLiteral("19200"));
    EXPECT_EQ(rate.GetStableText(), QStringLiteral("19200 bit/s"));
    EXPECT_EQ(rate.GetListNumber(), 1);
    // 77 has no English entry, so the stable text falls back to the plain number.
    rate.SetValue(77);
    EXPECT_EQ(rate.GetStableText(), QStringLiteral("77"));
    // A parameter that is not a list has no list number at all.
    EXPECT_EQ(radio->GetParameter(u"tag").GetListNumber(), std::nullopt);

    // This model is never handed to the sheet; stable texts are read from the model alone.
    const auto wired = std::make_shared<CDevVK20E>();
    const int timeout = wired->IndexOf(u"tcptimeout");
    EXPECT_EQ(wired->GetAt(timeout).GetTextWithUnit(), QStringLiteral("60.0 (s)"));
    // The stable text drops the " (s)" unit but keeps the one-decimal formatting.
    EXPECT_EQ(wired->GetStableText(timeout), QStringLiteral("60.0"));
    EXPECT_EQ(wired->GetStableText(wired->IndexOf(u"ipadrs")), QStringLiteral("192.168.0.1"));
}

TEST_F(ParameterSheetTest, RefusedTextStoresNothing)
{
    const auto device = Show<CDevVK20E>();
    const int port = device->IndexOf(u"port");
    try {
        // A port above 65535 makes CommitText throw a CException carrying the user-facing message.
        sheet.CommitText(port, QStringLiteral("70000"));
        FAIL() << "70000 is no port";
    } catch (const CException& error) {
        EXPECT_EQ(error.ErrorText(), QStringLiteral("Port must be between 1 and 65535."));
    }
    // The stored text is still 502, as before the refused commit.
    EXPECT_EQ(device->GetAt(port).GetText(), QStringLiteral("502"));
    sheet.CommitText(port, QStringLiteral("8080"));
    EXPECT_EQ(device->GetAt(port).GetText(), QStringLiteral("8080"));

    // The list's editor keeps the rule korva-cli keeps: a digit the value cannot hold is refused.
    const int timeout = device->IndexOf(u"runtimeout");
    // The text is captured first so the check holds whatever the default is. The refused commit
    // throws the narrower CPrivateException and leaves that text as it was.
    const QString before = device->GetAt(timeout).GetText();
    EXPECT_THROW(sheet.CommitText(timeout, QStringLiteral("12.55")), CPrivateException);
    EXPECT_EQ(device->GetAt(timeout).GetText(), before);
}

TEST_F(ParameterSheetTest, CommittedChannelsReplaceTheImage)
{
    const auto device = Show<CDevVK20C>();
    const int channels = device->IndexOf(u"ch");
    // The image is taken from the row itself, so its address and word layout match what the model
    // holds.
    CParValue image = device->GetAt(channels).GetValue();
    ChannelChecks checks{};
    // Boxes are zero-based here: checks[1] and checks[4] stand for channels 2 and 5, which is what
    // the committed text lists.
    checks[4] = checks[1] = true;
    StoreChannels(checks, image);
    // The model's value is replaced by the image as a whole; the address stays 1201 because the
    // image came from that same row.
    sheet.CommitChannels(channels, image);
    EXPECT_EQ(device->GetAt(channels).GetText(), QStringLiteral("2, 5"));
    EXPECT_EQ(device->GetAt(channels).GetValue().GetAddress(), 1201);
}

TEST(ChannelSelection, BoxesFromWordsAndWordsInBoxOrder)
{
    // The image holds one channel number per word: 17 and 3 are channels, the zero words are
    // empty, and 44 lies past the 43 boxes.
    CParValue image(1201, 10, std::vector<std::uint16_t>{17, 3, 0, 0, 44, 0, 0, 0, 0, 0}, false);
    // Channel n sets box index n-1, so channels 3 and 17 set checks[2] and checks[16].
    const ChannelChecks checks = ChannelsOfImage(image);
    EXPECT_EQ(CheckedChannelCount(checks), 2) << "0 and numbers past 43 check nothing";
    EXPECT_TRUE(checks[2]);
    EXPECT_TRUE(checks[16]);

    // Storing writes the checked channels in ascending box order and fills the remaining words
    // with 0, so the original order 17, 3 becomes 3, 17.
    StoreChannels(checks, image);
    EXPECT_EQ(Words(image), (std::vector<std::uint16_t>{3, 17, 0, 0, 0, 0, 0, 0, 0, 0}));

    // More than ten checked boxes keep the first ten in box order.
    ChannelChecks many{};
    // Fourteen boxes, channels 30 to 43, are checked; only ten words fit, so channels 40 to 43 are
    // dropped.
    for (int box = 30; box <= 43; ++box)
        many[static_cast<std::size_t>(box - 1)] = true;
    StoreChannels(many, image);
    EXPECT_EQ(Words(image), (std::vector<std::uint16_t>{30, 31, 32, 33, 34, 35, 36, 37, 38, 39}));
}

TEST(ChannelSelection, TenCheckedBoxesLeaveOnlyThemSelectable)
{
    ChannelChecks checks{};
    for (int box = 1; box <= 9; ++box)
        checks[static_cast<std::size_t>(box - 1)] = true;
    // Nine checked boxes still leave room, so an unchecked box such as 20 can be chosen.
    EXPECT_TRUE(IsChannelBoxSelectable(checks, 20));
    // checks[9] is box 10, the tenth check; from then on box 20 is refused while the already
    // checked box 10 stays selectable.
    checks[9] = true;
    EXPECT_FALSE(IsChannelBoxSelectable(checks, 20));
    EXPECT_TRUE(IsChannelBoxSelectable(checks, 10));
    // IsChannelBoxSelectable takes one-based box numbers: 0 and 44 lie outside 1 to 43 and are
    // refused.
    EXPECT_FALSE(IsChannelBoxSelectable(checks, 0));
    EXPECT_FALSE(IsChannelBoxSelectable(checks, 44));
}

} // namespace
