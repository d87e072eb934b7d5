// ctest-label: unit
// Input checks of typed text on the real table rows: each refusal carries its message key with
// the arguments in insert order (limits written as the row writes values), and leaves the
// stored words exactly as they were.

#include "ScopedTestLanguage.h"

#include "foundation/CPrivateException.h"
#include "model/CDevVK20A.h"
#include "model/CDevVK20C.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Messages show their arguments separated, so that a test sees each one and its order.
const QString kLanguage = QStringLiteral(
    "<message>"
    "<text name=\"rangeerr\">range:%1|%2|%3</text>"
    "<text name=\"inpierr\">whole:%1</text>"
    "<text name=\"inperr\">number:%1</text>"
    "<text name=\"inpherr\">hex:%1</text>"
    "<text name=\"iperr\">ip:%1</text>"
    "<text name=\"decimalserr\">decimals:%1|%2!d!</text>"
    "<text name=\"toolongerr\">toolong:%1|%2!d!</text>"
    "<text name=\"nwknameerr\">nwkname:%1|%2!d!</text>"
    "<text name=\"ssiderr\">ssid:%1</text>"
    "<text name=\"weperr\">wep:%1</text>"
    "<text name=\"wpaerr\">wpa:%1</text>"
    "<text name=\"enckeyerr\">enckey:%1</text>"
    "</message>"
    "<parameter name=\"VK20A\">"
    "<text name=\"tag\">Tag</text><text name=\"ipadrs\">IP</text><text name=\"port\">Port</text>"
    "<text name=\"tcptimeout\">Timeout</text><text name=\"wlanssid\">SSID</text>"
    "<text name=\"wlanwepkey\">WEP</text><text name=\"wlanwpakey\">WPA</text>"
    "</parameter>"
    "<parameter name=\"VK20C\">"
    "<text name=\"dutytm\">Duty</text><text name=\"panid\">PAN</text>"
    "<text name=\"netname\">Net</text><text name=\"enckey\">Key</text>"
    "</parameter>");

// Reaches any parameter of either device model by name. All cases of a test share these two
// instances, so a parameter keeps what earlier cases stored in it.
class ParValidationTest : public ::testing::Test {
protected:
    CParInterface& Parameter(const char16_t* name)
    {
        // Every name below is unique to one of the two models.
        const int index = m_wireless.IndexOf(name);
        // An index of 0 from the VK20A model sends the name to the VK20C model.
        return index != 0 ? m_wireless.GetAt(index) : m_radio.GetParameter(name);
    }

    // Declared before the models, so it is constructed before both and destroyed after them.
    ScopedTestLanguage m_language{kLanguage};
    CDevVK20A m_wireless;
    CDevVK20C m_radio;
};

// `message` is the expected ErrorText: the message key's text with the parameter's caption and
// limits filled in, so port, ranging from 1 to 65535, gives range:Port|1|65535.
struct Refusal {
    const char16_t* name;
    QString typed;
    QString message;
};

TEST_F(ParValidationTest, RefusedTextsReportTheirMessageAndLeaveTheWordsUntouched)
{
    // One character past the 32 that an SSID accepts below.
    const QString thirtyThree(33, u'a');
    // Numbers beyond 32 bits, trailing blanks and empty input fail as syntax, not range.
    // tcptimeout has one decimal and limits of 0.0 and 3200.0: 1e30 fails the range, while 1e999
    // overflows and is an input error. 17 é characters are 34 UTF-8 bytes, over the tag's 32.
    const std::vector<Refusal> cases = {
        // Whole numbers: syntax first, then the range with the row's limits.
        {u"port", "0", "range:Port|1|65535"},
        {u"port", "65536", "range:Port|1|65535"},
        {u"port", "-1", "range:Port|1|65535"},
        {u"port", "4294967296", "whole:Port"},
        {u"port", "12a", "whole:Port"},
        {u"port", "12 ", "whole:Port"},
        {u"port", "", "whole:Port"},
        {u"port", " ", "whole:Port"},
        {u"dutytm", "-5", "range:Duty|10|3600"},
        // Decimals: limits shown with the decimals; overflow and junk are input errors.
        {u"tcptimeout", "3200.1", "range:Timeout|0.0|3200.0"},
        {u"tcptimeout", "1e30", "range:Timeout|0.0|3200.0"},
        {u"tcptimeout", "-1e30", "range:Timeout|0.0|3200.0"},
        {u"tcptimeout", "1e999", "number:Timeout"},
        {u"tcptimeout", "nan", "number:Timeout"},
        {u"tcptimeout", "1,5", "number:Timeout"},
        {u"tcptimeout", "+-1", "number:Timeout"},
        {u"tcptimeout", "", "number:Timeout"},
        // A digit beyond the stored decimals is refused, never cut off.
        {u"tcptimeout", "12.55", "decimals:Timeout|1"},
        {u"tcptimeout", "3200.04", "decimals:Timeout|1"},
        {u"tcptimeout", "0.05", "decimals:Timeout|1"},
        {u"tcptimeout", "1e-7", "decimals:Timeout|1"},
        {u"tcptimeout", "-0.01", "decimals:Timeout|1"},
        // Hexadecimal: limits in hexadecimal.
        {u"panid", "FFFF", "range:PAN|0000|FFFE"},
        {u"panid", "G1", "hex:PAN"},
        {u"panid", "0x", "hex:PAN"},
        {u"panid", "1FFFFFFFF", "hex:PAN"},
        {u"panid", "", "hex:PAN"},
        // Addresses.
        {u"ipadrs", "192.168.0.256", "ip:IP"},
        {u"ipadrs", "192.168.0", "ip:IP"},
        {u"ipadrs", "10.0.0.1.", "ip:IP"},
        {u"ipadrs", "10.0.0.", "ip:IP"},
        {u"ipadrs", "-1.0.0.0", "ip:IP"},
        {u"ipadrs", "1.2.3.4 ", "ip:IP"},
        {u"ipadrs", "", "ip:IP"},
        // Texts and keys.
        {u"tag", QString(17, QChar(0x00E9)), "toolong:Tag|32"},
        {u"netname", "a,b", "nwkname:Net|16"},
        {u"netname", QString(17, u'a'), "toolong:Net|16"},
        {u"wlanssid", "", "ssid:SSID"},
        {u"wlanssid", "my net", "ssid:SSID"},
        {u"wlanssid", thirtyThree, "ssid:SSID"},
        {u"wlanssid", QStringLiteral("caf\u00e9"), "ssid:SSID"},
        {u"wlanwepkey", "abcdef", "wep:WEP"},
        {u"wlanwepkey", "0123456789abcdeg", "wep:WEP"},
        {u"wlanwepkey", "012345678g", "wep:WEP"},
        {u"wlanwepkey", "abc d", "wep:WEP"},
        {u"wlanwpakey", "abcdefg", "wpa:WPA"},
        {u"wlanwpakey", QString(63, u'a') + "g", "wpa:WPA"},
        {u"wlanwpakey", QString(65, u'a'), "wpa:WPA"},
        {u"enckey", "", "enckey:Key"},
        {u"enckey", QString(33, u'1'), "enckey:Key"},
        {u"enckey", "xyz", "enckey:Key"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 <- \"%2\"").arg(QStringView(c.name), c.typed).toStdString());
        CParInterface& parameter = Parameter(c.name);
        // Copied before SetText so the whole value after a refusal can be compared with it.
        const CParValue before = parameter.GetValue();
        try {
            parameter.SetText(c.typed);
            // Reached only when SetText returns without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const CPrivateException& error) {
            EXPECT_EQ(error.ErrorText(), c.message);
        }
        // Checked whether or not SetText threw, so a refusal that still changed the words fails
        // the test.
        EXPECT_EQ(parameter.GetValue(), before);
    }
}

struct Acceptance {
    const char16_t* name;
    QString typed;
    QString text;
};

TEST_F(ParValidationTest, AcceptedTextsAreShownAsStored)
{
    // 26 hex digits of mixed case, one of the WEP key forms.
    const QString hex26 = QStringLiteral("0123456789abcdefABCDEF0123");
    // 12.50 is accepted because its extra digit is zero, and 0x1A is read as hexadecimal for panid
    // and shown padded. WEP keys take 5 or 13 characters, or 10 or 26 hex digits. WPA keys take 8
    // to 63 characters, or 64 hex digits.
    const std::vector<Acceptance> cases = {
        {u"port", "65535", "65535"},
        {u"tcptimeout", "1e2", "100.0"},
        {u"tcptimeout", "3200.0", "3200.0"},
        {u"tcptimeout", "12.50", "12.5"},
        {u"tcptimeout", " 0.1", "0.1"},
        {u"tcptimeout", "1.5e1", "15.0"},
        {u"dutytm", "600", "600"},
        {u"panid", "0x1A", "001A"},
        {u"ipadrs", "192.168.000.001", "192.168.0.1"},
        {u"tag", QString(16, QChar(0x00E9)), QString(16, QChar(0x00E9))},
        {u"netname", "", ""},
        {u"netname", "Plant-1 A_b.c@x", "Plant-1 A_b.c@x"},
        {u"wlanssid", QString(32, u'z'), QString(32, u'z')},
        {u"wlanssid", "a!~", "a!~"},
        {u"wlanwepkey", "abcde", "abcde"},
        {u"wlanwepkey", "!\"#$%&'()*+,-", "!\"#$%&'()*+,-"},
        {u"wlanwepkey", "0123456789", "0123456789"},
        {u"wlanwepkey", hex26, hex26},
        {u"wlanwpakey", "abcdefgh", "abcdefgh"},
        {u"wlanwpakey", QString(63, u'~'), QString(63, u'~')},
        {u"wlanwpakey", QString(64, u'F'), QString(64, u'F')},
        {u"enckey", "1F", QString(30, u'0') + "1F"},
    };
    for (const Acceptance& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 <- \"%2\"").arg(QStringView(c.name), c.typed).toStdString());
        CParInterface& parameter = Parameter(c.name);
        // Cases run in order on shared parameters, so each GetText reads what this SetText stored.
        EXPECT_NO_THROW(parameter.SetText(c.typed));
        EXPECT_EQ(parameter.GetText(), c.text);
    }
}

TEST_F(ParValidationTest, AShorterTextEndsAtItsTerminatorButKeepsTheOldBytesBehindIt)
{
    CParInterface& tag = Parameter(u"tag");
    tag.SetText("abcdefgh");
    // "abc" and its terminator fill only the first two registers; registers 2 and 3 keep "efgh"
    // from the longer text.
    tag.SetText("abc");
    EXPECT_EQ(tag.GetText(), "abc");
    // GetString(2) starts reading at register 2, past the terminator, and finds the old bytes.
    EXPECT_EQ(tag.GetValue().GetString(2), "efgh");
}

} // namespace
