// ctest-label: unit
// Insert formatting of message templates, including hostile templates from hand-edited
// language files, and the composition of error messages from message keys.

#include "foundation/CMessageFormatter.h"
#include "foundation/CPrivateException.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <vector>

namespace {

// Every case below goes through this helper, which views the template as a QStringView and hands
// the problem list through, so a test that passes no list gets no reports.
QString Format(const char16_t* pattern, std::vector<CMessageArgument> args, QStringList* problems = nullptr)
{
    return CMessageFormatter::FormatInserts(QStringView(pattern), args, problems);
}

// One row of a table: the template, its arguments in insert order (%1 is args[0]), and the text it
// must expand to.
struct InsertCase {
    const char* what;
    const char16_t* pattern;
    std::vector<CMessageArgument> args;
    const char16_t* expected;
};

TEST(MessageFormatter, ExpandsInsertsLikeTheMessageTableSyntax)
{
    // Each of these rows must expand exactly and report nothing. In the unsigned row, -1 comes out
    // as 4294967295, so integers are read as 32 bits unless a size such as I64 is given.
    const std::vector<InsertCase> cases = {
        {"text then integer", u"%1 at %2!d!", {"ReadHoldingRegister", 9601}, u"ReadHoldingRegister at 9601"},
        {"explicit text format", u"[%1!s!]", {"abc"}, u"[abc]"},
        {"reordered", u"%2 before %1", {"a", "b"}, u"b before a"},
        {"reused", u"%1%1", {"x"}, u"xx"},
        {"two-digit insert", u"%10!d!", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, u"10"},
        {"percent escape", u"100%%", {}, u"100%"},
        {"line break", u"a%nb", {}, u"a\nb"},
        {"tab, dot and bang", u"%t%.%!", {}, u"\t.!"},
        {"end of text", u"kept%0dropped", {}, u"kept"},
        {"unsigned", u"%1!u!", {-1}, u"4294967295"},
        {"hex lower and upper", u"%1!x! %1!X! %1!#x!", {255}, u"ff FF 0xff"},
        {"64-bit integer", u"%1!I64d!", {std::int64_t{1} << 40}, u"1099511627776"},
        {"long integer", u"%1!ld!", {-42}, u"-42"},
        {"width and zero padding", u"[%1!5d!][%1!-5d!][%1!05d!]", {42}, u"[   42][42   ][00042]"},
        {"precision cuts a text", u"%1!.3s!", {"abcdef"}, u"abc"},
        {"character", u"%1!c!", {65}, u"A"},
        {"trailing percent", u"50%", {}, u"50%"},
        {"empty format is a text", u"%1!!", {"t"}, u"t"},
    };
    // Problems are collected per case, so a report from one row cannot leak into the next.
    for (const auto& c : cases) {
        QStringList problems;
        EXPECT_EQ(Format(c.pattern, c.args, &problems), QString::fromUtf16(c.expected)) << c.what;
        EXPECT_TRUE(problems.isEmpty()) << c.what << ": " << problems.join(u"; ").toStdString();
    }
}

TEST(MessageFormatter, RendersHostileTemplatesSafelyAndReportsThem)
{
    // Each hostile row must still give readable text and report at least one problem. An insert
    // with no argument is copied literally: "%1 and %3" with one argument gives "a and %3". A
    // format it does not accept falls back to the plain value: "%1!n!" gives "7" and writes
    // nothing back.
    const std::vector<InsertCase> cases = {
        {"insert without argument", u"%1 and %3", {"a"}, u"a and %3"},
        {"formatted insert without argument", u"%2!d!", {}, u"%2!d!"},
        {"text with an integer format", u"%1!d!", {"abc"}, u"abc"},
        {"integer with a text format", u"%1!s!", {7}, u"7"},
        {"pointer format", u"%1!p!", {7}, u"7"},
        {"printf's write-back format", u"%1!n!", {7}, u"7"},
        {"floating point format", u"%1!f!", {7}, u"7"},
        {"star width", u"%1!*d!", {7}, u"7"},
        {"huge width", u"%1!999999999d!", {7}, u"7"},
        {"unterminated format", u"x%1!d", {7}, u"x%1!d"},
    };
    for (const auto& c : cases) {
        QStringList problems;
        EXPECT_EQ(Format(c.pattern, c.args, &problems), QString::fromUtf16(c.expected)) << c.what;
        EXPECT_FALSE(problems.isEmpty()) << c.what;
    }
}

// A template cut off inside an insert, as a half-edited language file may hold it: the inserts
// before the cut are still replaced, and what is left of the cut one is copied as it stands,
// never completed from beyond the end of the template. Each cut is a view of the whole text, so
// that a look past its end would find the closing mark.
TEST(MessageFormatter, AnInsertCutOffAnywhereIsCopiedAsItStands)
{
    // The %2 insert expands to "t" before the cut insert, so every result starts with "t = ".
    const QString whole = QStringLiteral("%2!s! = %1!-08.3I64X!|");
    // insertAt is two characters past the '=', on the '%' of "%1!-08.3I64X!". insertEnd is the
    // closing '|', so the last cut holds the whole insert without the bar.
    const qsizetype insertAt = whole.indexOf(u'=') + 2;
    const qsizetype insertEnd = whole.size() - 1;
    // %1 is 255 and %2 is "t", which also checks reordering.
    const std::array args{CMessageArgument(255), CMessageArgument("t")};
    for (qsizetype end = insertAt; end <= insertEnd; ++end) {
        const QString leftOfInsert = whole.mid(insertAt, end - insertAt);
        SCOPED_TRACE(leftOfInsert.toStdString());
        QStringList problems;
        // Cutting the view with left(end) leaves the rest of the insert in memory right after the
        // view's end.
        const QString text = CMessageFormatter::FormatInserts(QStringView(whole).left(end), args, &problems);
        // The full insert gives 255 as upper hex with precision 3, "0FF", left-aligned in width 8.
        // The '-' makes the result "0FF" plus five spaces, with no zero padding.
        if (end == insertEnd) {
            EXPECT_EQ(text, QStringLiteral("t = 0FF     "));
            EXPECT_TRUE(problems.isEmpty());
        } else if (leftOfInsert == QStringLiteral("%1")) {
            // A whole insert, without a format.
            EXPECT_EQ(text, QStringLiteral("t = 255"));
        } else {
            EXPECT_EQ(text, QStringLiteral("t = ") + leftOfInsert);
            // A lone percent sign at the end is plain text; from "%1!" on, the format is open.
            EXPECT_EQ(problems.isEmpty(), leftOfInsert.size() < 3) << problems.join(u"; ").toStdString();
        }
    }
}

TEST(MessageFormatter, GivesSystemTextsForErrorCodes)
{
    // errno values get the system's text for that code.
    EXPECT_EQ(CMessageFormatter(ENOENT).GetText(), QStringLiteral("No such file or directory"));
    EXPECT_FALSE(CMessageFormatter(CMessageFormatter::XmlResult::NoMatch).GetText().isEmpty());
}

TEST(PrivateException, ComposesTheMessageOfAKeyFromTheLanguageFile)
{
    // "mbio.message" takes the operation, address, count and a detail text.
    const CPrivateException error("mbio.message", "ReadHoldingRegisters", 9601, 2, "detail");
    // The key's template must have taken all four inserts: the operation, the address, and the
    // detail appear in the text, and no '%' is left unfilled.
    EXPECT_TRUE(error.ErrorText().contains(QStringLiteral("ReadHoldingRegisters")));
    EXPECT_TRUE(error.ErrorText().contains(QStringLiteral("9601")));
    EXPECT_TRUE(error.ErrorText().contains(QStringLiteral("detail")));
    EXPECT_FALSE(error.ErrorText().contains(u'%'));
}

TEST(PrivateException, ShowsAKeyWithoutTextAsTheKeyItself)
{
    // An unknown key shows as the key itself. A QString is taken literally, so its "%1" stays. A
    // formatter contributes its system text.
    EXPECT_EQ(CPrivateException("no.such.key", 1, "x").ErrorText(), QStringLiteral("no.such.key"));
    EXPECT_EQ(CPrivateException(QStringLiteral("literal %1")).ErrorText(), QStringLiteral("literal %1"));
    EXPECT_EQ(CPrivateException(CMessageFormatter(ENOENT)).ErrorText(), QStringLiteral("No such file or directory"));
}

TEST(PrivateException, OnlyTheNamedCancellationCountsAsOne)
{
    // Only the object from Cancellation() counts as a cancellation, and it has no error text. A
    // default object, an empty text, and an ordinary key do not count.
    EXPECT_TRUE(CPrivateException::Cancellation().IsCancellation());
    EXPECT_TRUE(CPrivateException::Cancellation().ErrorText().isEmpty());
    // Caught through the base, as every catcher does.
    const CException& caught = CPrivateException::Cancellation();
    EXPECT_TRUE(caught.IsCancellation());
    EXPECT_FALSE(CPrivateException().IsCancellation());
    EXPECT_FALSE(CPrivateException(QString()).IsCancellation());
    EXPECT_FALSE(CPrivateException("mbio.timeout").IsCancellation());
}

TEST(PrivateException, GetErrorMessageCutsToTheBufferAndTerminates)
{
    const CPrivateException error(QStringLiteral("Timeout"));
    // A buffer of four holds three characters and the terminator, so "Timeout" is cut to "Tim".
    // The help value stays 77 when no help id is given.
    std::array<char16_t, 4> small{u'x', u'x', u'x', u'x'};
    unsigned help = 77;
    EXPECT_TRUE(error.GetErrorMessage(small, &help));
    EXPECT_EQ(std::u16string(small.data()), u"Tim");
    EXPECT_EQ(small[3], u'\0');
    EXPECT_EQ(help, 77u);

    std::array<char16_t, 1> one{u'x'};
    // A one-element buffer only gets the terminator, and this still counts as success. An empty
    // span returns false.
    EXPECT_TRUE(error.GetErrorMessage(one));
    EXPECT_EQ(one[0], u'\0');
    EXPECT_FALSE(error.GetErrorMessage(std::span<char16_t>()));

    std::array<char16_t, 16> base{u'x'};
    // A base exception with no text returns false but still terminates the buffer, so a caller
    // never reads the old 'x'.
    EXPECT_FALSE(CException().GetErrorMessage(base));
    EXPECT_EQ(base[0], u'\0');
}

TEST(PrivateException, IsCaughtThroughTheCommonBase)
{
    try {
        throw CPrivateException(QStringLiteral("boom"));
    } catch (const CException& error) {
        EXPECT_EQ(error.ErrorText(), QStringLiteral("boom"));
        // what() gives the same text as a narrow C string.
        EXPECT_STREQ(error.what(), "boom");
    }
}

} // namespace
