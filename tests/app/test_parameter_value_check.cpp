// ctest-label: unit
// The check of a parameter set against its definitions before a write: every offered model's
// defaults pass in both languages; each kind refuses the stored values its editors would never
// let in and keeps the ones they would; the refusal names every offending parameter with its
// value.

#include "app/ModelChoice.h"
#include "app/ParameterValueCheck.h"
#include "foundation/CPrivateException.h"
#include "foundation/CResourceDatabase.h"
#include "model/CDevInterface.h"
#include "model/CDevType.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>
#include <vector>

namespace {

// Rows of the model registry passed to CDevType::Create; each test relies on these positions
// naming these models.
constexpr int kVK20E = 0;
constexpr int kVK20A = 1;
constexpr int kVK20C = 18;
constexpr int kVK20CF = 21;

std::shared_ptr<CDevInterface> NewSet(int registryRow)
{
    return CDevType::Create(registryRow, 0, ModelUse::Configuration);
}

// Zeroes every word of the value, then copies the given words from the start. A short list leaves
// the remaining words at 0, and an empty list leaves them all zero. The list must not hold more
// words than the value does.
void SetWords(CParInterface& parameter, const std::vector<std::uint16_t>& words)
{
    auto target = parameter.GetValue().GetWords();
    std::fill(target.begin(), target.end(), 0);
    std::copy(words.begin(), words.end(), target.begin());
}

// Clears the words first so no bytes of the default string remain behind a shorter one, then
// stores the bytes from offset 0.
void SetBytes(CParInterface& parameter, const QByteArray& bytes)
{
    auto words = parameter.GetValue().GetWords();
    std::fill(words.begin(), words.end(), 0);
    parameter.GetValue().SetString(0, bytes);
}

void LoadLanguage(const char* file)
{
    // The directory comes from KORVA_PROGRAM_DIR, which the build defines; the file name is joined
    // onto it.
    CResourceDatabase::Instance().LoadLanguageFile(QDir(QStringLiteral(KORVA_PROGRAM_DIR)).filePath(QString::fromLatin1(file)));
}

TEST(ParameterValueCheck, NewSetsOfEveryOfferedModelPassInBothLanguages)
{
    // Every offered model is checked under each of the two language files in turn.
    for (const char* language : {"Japanese.lng", "English.lng"}) {
        LoadLanguage(language);
        for (const ModelChoice& choice : OfferedModelChoices()) {
            SCOPED_TRACE(std::string(language) + " " + choice.displayName.toStdString());
            const auto set = NewSet(choice.registryRow);
            // Both entry points must accept a fresh set: no index is listed and no exception is
            // thrown.
            EXPECT_EQ(FindDisallowedValues(*set), std::vector<int>());
            EXPECT_NO_THROW(CheckParameterValues(*set));
        }
    }
}

TEST(ParameterValueCheck, EachKindRefusesWhatItsEditorWouldNotStore)
{
    // Each row builds a fresh set of one model, stores one value into one named parameter, and
    // states whether the check must accept it.
    struct Row {
        const char* what;
        int model;
        const char16_t* parameter;
        std::function<void(CParInterface&)> store;
        bool allowed;
    };
    // words and bytes turn a literal into a store function; the lambdas capture the literal by
    // value, so each Row owns its data.
    const auto words = [](std::vector<std::uint16_t> w) {
        return [w](CParInterface& p) { SetWords(p, w); };
    };
    const auto bytes = [](const QByteArray& b) { return [b](CParInterface& p) { SetBytes(p, b); }; };
    // Pairs around a limit pin its edge. Node address 247 passes and 248 fails, time-out 32000
    // passes and 32001 fails, and PAN ID FFFE passes while FFFF fails. Channel 28 passes on the
    // 28-channel model and 29 fails.
    const std::vector<Row> rows = {
        {"node address 0, the broadcast", kVK20C, u"nodeadrs", words({0}), false},
        {"node address 247", kVK20C, u"nodeadrs", words({247}), true},
        {"node address 248", kVK20C, u"nodeadrs", words({248}), false},
        {"port 0", kVK20E, u"port", words({0}), false},
        {"time-out at its one-decimal maximum", kVK20E, u"tcptimeout", words({32000}), true},
        {"time-out above it", kVK20E, u"tcptimeout", words({32001}), false},
        {"signed duty time -5", kVK20C, u"dutytm", words({0xFFFB}), false},
        {"hexadecimal PAN ID FFFF", kVK20C, u"panid", words({0xFFFF}), false},
        {"hexadecimal PAN ID FFFE", kVK20C, u"panid", words({0xFFFE}), true},
        {"baud rate list value 77", kVK20C, u"rate", words({77}), false},
        {"baud rate list value 3", kVK20C, u"rate", words({3}), true},
        {"list value below the first entry", kVK20C, u"txpwr", words({0}), false},
        {"security choice 6", kVK20A, u"wlansecurity", words({6}), true},
        {"tag of 32 bytes of UTF-8", kVK20E, u"tag", bytes(QStringLiteral("ää").repeated(8).toUtf8()), true},
        {"tag with a byte that is no UTF-8", kVK20E, u"tag", bytes("pump\xff"), false},
        {"network name with a comma", kVK20C, u"netname", bytes("net,1"), false},
        {"network name empty", kVK20C, u"netname", bytes(""), true},
        {"SSID empty", kVK20A, u"wlanssid", bytes(""), false},
        {"SSID with a blank", kVK20A, u"wlanssid", bytes("my net"), false},
        {"WEP key of 6 characters", kVK20A, u"wlanwepkey", bytes("abcdef"), false},
        {"WEP key of 26 hexadecimal digits", kVK20A, u"wlanwepkey", bytes(QByteArray(26, 'a')), true},
        {"WPA key of 7 characters", kVK20A, u"wlanwpakey", bytes("1234567"), false},
        {"channel 29 of 28", kVK20C, u"ch", words({3, 29}), false},
        {"channel 28 of 28", kVK20C, u"ch", words({3, 28}), true},
        {"a channel twice", kVK20C, u"ch", words({3, 3}), false},
        {"channel 43 of 43", kVK20CF, u"ch", words({1, 43}), true},
        {"no channel", kVK20C, u"ch", words({}), true},
        {"any IPv4 address", kVK20E, u"ipadrs", words({0xFFFF, 0xFFFF}), true},
        {"any 128-bit key", kVK20C, u"enckey", words({0xFFFF, 0x1234}), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto set = NewSet(row.model);
        const int index = set->IndexOf(row.parameter);
        // Confirms the lookup found the intended parameter before its value is judged.
        ASSERT_EQ(set->NameAt(index), QStringView(row.parameter));
        row.store(set->GetAt(index));
        EXPECT_EQ(IsValueAllowed(set->GetAt(index)), row.allowed);
        // Only the changed parameter may be reported, so a refusal anywhere else in the default
        // set also fails the row.
        EXPECT_EQ(FindDisallowedValues(*set), row.allowed ? std::vector<int>() : std::vector<int>{index});
    }
}

TEST(ParameterValueCheck, TheRefusalNamesEveryOffendingParameterWithItsValue)
{
    const auto set = NewSet(kVK20C);
    set->GetParameter(u"nodeadrs").SetValue(0);
    set->GetParameter(u"rate").SetValue(77);
    SetBytes(set->GetParameter(u"netname"), "a,b");
    // Three parameters are broken at once. The expected text has one line each, in this order,
    // giving the shown name, the key in parentheses and the stored value.
    const QString expected = QStringLiteral("%1 (nodeadrs): 0\n%2 (rate): 77\n%3 (netname): a,b")
                                 .arg(set->GetParameter(u"nodeadrs").GetName(), set->GetParameter(u"rate").GetName(),
                                      set->GetParameter(u"netname").GetName());
    try {
        CheckParameterValues(*set);
        ADD_FAILURE() << "passed";
    } catch (const CPrivateException& error) {
        // The comparison is against an exception built from the same key "valueerr" and the same
        // text, not against a fixed sentence.
        EXPECT_EQ(error.ErrorText(), CPrivateException("valueerr", expected).ErrorText());
    }
}

TEST(ParameterValueCheck, ReadOnlyAndCommandRowsOfTheMonitorModelsAreNotJudged)
{
    // The monitor's model holds what the device reports, zero words before the first poll.
    for (const int row : {CDevType::Find(6014, 0x10000), CDevType::Find(6001, 0x10000)}) {
        // The row must be non-negative before it is handed to Create.
        ASSERT_GE(row, 0);
        const auto set = CDevType::Create(row, 0x10000, ModelUse::Monitor);
        ASSERT_TRUE(set);
        // Even with the zero words a fresh monitor set holds, no index is reported.
        EXPECT_EQ(FindDisallowedValues(*set), std::vector<int>());
    }
}

} // namespace
