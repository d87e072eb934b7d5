// ctest-label: integration
// korva-cli on configuration files, run as a process: the model list, new files, show as text
// and JSON, set with the editors' checks and messages, and the refusals that must leave the
// file untouched, with their exit codes.

#include "CliProcess.h"
#include "StableJson.h"
#include "TestProfile.h"

#include "app/ConfigurationFile.h"
#include "app/ModelChoice.h"
#include "foundation/CPrivateException.h"
#include "model/CDevInterface.h"
#include "model/CDevType.h"

#include "KorvaVersion.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <unistd.h>

using cli_test::CliEnvironment;
using cli_test::CliResult;
using cli_test::RunCli;

namespace {

// Each test gets its own profile, a CLI environment built from that profile's path, and an empty
// temporary directory for its files. The environment's initializer reads profile.Path(), so
// profile must stay declared before environment, because members are initialized in declaration
// order.
class CliFiles : public ::testing::Test {
protected:
    // Only joins the name onto the temporary directory and creates nothing, so a name like
    // "no/such/dir/x.cfg" points into directories that do not exist.
    QString Path(const QString& name) const { return QDir(files.path()).filePath(name); }

    // A new file of the registry row's model, as the program would save it.
    QString NewFile(const QString& name, int registryRow)
    {
        // Saved in this process, not through the CLI, so tests can compare what the CLI writes
        // against these bytes. The registry rows used here: 18 gives a VK20C, 1 a VK20A, 0 a VK20E
        // and 15 a VK20B_2.
        const QString path = Path(name);
        SaveConfigurationFile(*CreateChosenModel(registryRow), path);
        return path;
    }

    static QByteArray Contents(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as an empty array, so a missing file compares equal
        // before and after a run; the missing.cfg row of RefusedValuesLeaveTheFileUntouched relies
        // on this.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TestProfile profile;
    CliEnvironment environment{profile.Path()};
    QTemporaryDir files;
};

// Formats the exit code, stdout and stderr of a run for failure messages; the two-argument arg
// fills %2 and %3 in one call.
std::string Describe(const CliResult& result)
{
    return QStringLiteral("exit %1\nout: %2\nerr: %3").arg(result.exitCode).arg(result.out, result.err).toStdString();
}

} // namespace

TEST_F(CliFiles, ModelsListsTheOfferedModelsInOrder)
{
    const CliResult result = RunCli({"models"});
    ASSERT_EQ(result.exitCode, 0) << Describe(result);
    // SkipEmptyParts drops the empty piece after the last newline, so the count equals the number
    // of printed models.
    const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    // Each pattern is anchored to a whole line: name, description, product code and firmware
    // range, separated by runs of blanks. Lines are compared by position, so the order of the
    // models is part of the check.
    const QStringList expected = {
        "^VK20E +VK20E \\(wired LAN\\) +6001 +0\\.0\\+$",
        "^VK20A +.* +6002 +0\\.0\\+$",
        "^VK20B +.* +6003 +0\\.0-1\\.0$",
        "^VK20B_2 +.* +6013 +1\\.1\\+$",
        "^VK20C +VK20C \\(920 MHz wireless\\) +6014 +0\\.0\\+$",
        "^VK20CF +.* +6114 +0\\.0\\+$",
    };
    // Asserting the count first keeps expected[i] in range inside the loop.
    ASSERT_EQ(lines.size(), expected.size()) << Describe(result);
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(QRegularExpression(expected[i]).match(lines[i]).hasMatch()) << lines[i].toStdString();
    // Listing the models writes nothing to stderr.
    EXPECT_TRUE(result.err.isEmpty());
}

// The file new writes is the program's own: it loads as the model at its defaults.
TEST_F(CliFiles, NewWritesTheModelAtItsDefaultsAndShowListsIt)
{
    const QString path = Path("pump.cfg");
    // new takes a model name and writes only to the file given with -o.
    const CliResult made = RunCli({"new", "VK20B_2", "-o", path});
    ASSERT_EQ(made.exitCode, 0) << Describe(made);
    const auto loaded = LoadConfigurationFile(path);
    // Registry row 15 is the same VK20B_2 built in process; every parameter value the CLI wrote
    // must equal its default.
    const auto defaults = CreateChosenModel(15);
    EXPECT_EQ(QString::fromUtf16(loaded->GetSection()), QStringLiteral("VK20B_2"));
    // The firmware number 0x10001 is the one the JSON below also shows as firmwareVersion "1.1".
    EXPECT_EQ(loaded->GetFirmware(), 0x10001u);
    for (int i = 0; i < defaults->GetCount(); ++i)
        EXPECT_EQ(loaded->GetAt(i).GetValue(), defaults->GetAt(i).GetValue()) << i;

    const CliResult shown = RunCli({"show", path});
    ASSERT_EQ(shown.exitCode, 0) << Describe(shown);
    // Split without skipping empty pieces, so indexes match printed lines; value() gives an empty
    // string for a missing line instead of failing.
    const QStringList lines = shown.out.split(u'\n');
    // First line: model name, description, product code and firmware, separated by two blanks.
    EXPECT_EQ(lines.value(0), QStringLiteral("VK20B_2  VK20B (wireless LAN, firmware 1.1 or later)  code 6013  firmware 1.1"));
    // A caption, then its parameters: name, display name, value with unit.
    EXPECT_EQ(lines.value(1), QStringLiteral("Device information"));
    EXPECT_TRUE(lines.value(2).startsWith(QStringLiteral("  tag "))) << Describe(shown);
    // With a newline on each side, each pattern must match one whole parameter line with its
    // two-blank indent; the tcptimeout value carries its unit in parentheses.
    EXPECT_TRUE(shown.out.contains(QRegularExpression(QStringLiteral("\n  ipadrs +IP address +192\\.168\\.0\\.1\n"))));
    EXPECT_TRUE(shown.out.contains(QRegularExpression(QStringLiteral("\n  tcptimeout +\\S.* +60\\.0 \\(s\\)\n"))));
    EXPECT_TRUE(shown.out.contains(QRegularExpression(QStringLiteral("\n  wlansecurity +Security +None\n"))));

    // --json gives one object with model, code, firmware, firmwareVersion and a parameters array.
    const CliResult json = RunCli({"show", path, "--json"});
    ASSERT_EQ(json.exitCode, 0) << Describe(json);
    const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(object.value("model").toString(), QStringLiteral("VK20B_2"));
    EXPECT_EQ(object.value("code").toInt(), 6013);
    EXPECT_EQ(object.value("firmware").toInteger(), 0x10001);
    EXPECT_EQ(object.value("firmwareVersion").toString(), QStringLiteral("1.1"));
    const QJsonArray parameters = object.value("parameters").toArray();
    // Captions have no registers and get no JSON entry, so the array's size is the number of
    // non-caption parameters in the defaults.
    int withRegisters = 0;
    for (int i = 0; i < defaults->GetCount(); ++i)
        withRegisters += defaults->GetAt(i).GetDefinition().kind != PK_CAPTION;
    ASSERT_EQ(parameters.size(), withRegisters);
    for (const QJsonValue& entry : parameters) {
        const QJsonObject parameter = entry.toObject();
        // Entries are matched to parameters by their index field, not by position in the array, so
        // the captions left out do not shift the comparison.
        const int index = parameter.value("index").toInt();
        const CParInterface& expected = defaults->GetAt(index);
        EXPECT_EQ(parameter.value("name").toString(), defaults->NameAt(index).toString());
        EXPECT_EQ(parameter.value("display").toString(), expected.GetName());
        EXPECT_EQ(parameter.value("text").toString(), defaults->GetDisplayText(index, expected.GetTextWithUnit()));
        // A list parameter's value is an object of its number and English label; every other
        // parameter gives its stable text as a string, while "text" keeps the display text with
        // unit.
        if (const auto number = expected.GetListNumber())
            EXPECT_EQ(parameter.value("value").toObject(),
                      (QJsonObject{{"number", *number}, {"label", expected.GetEnglishListText(*number)}}));
        else
            EXPECT_EQ(parameter.value("value").toString(), defaults->GetStableText(index));
        // address and words expose the registers: the start address and each register word in
        // order, compared one by one below.
        EXPECT_EQ(parameter.value("address").toInt(), expected.GetValue().GetAddress());
        const QJsonArray words = parameter.value("words").toArray();
        ASSERT_EQ(words.size(), expected.GetValue().GetCount());
        for (qsizetype w = 0; w < words.size(); ++w)
            EXPECT_EQ(words[w].toInt(), expected.GetValue().GetWords()[static_cast<std::size_t>(w)]);
    }
}

TEST_F(CliFiles, NewAndShowRefuseWhatTheyCannotUse)
{
    // Each row: arguments, expected exit code and a text that stderr must contain.
    struct Row {
        QStringList arguments;
        int exitCode;
        QString message;
    };
    // broken.cfg is well-formed XML that show still refuses as an illegal file, with exit 3 like a
    // missing file.
    QFile broken(Path("broken.cfg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<root><application>korva</application></root>");
    broken.close();
    // Exit 2 marks command-line errors and 3 file errors. The no/such/dir row has an empty
    // message, which any stderr contains, so it checks only the exit code and that something was
    // reported. The --xml row exits 2 although broken.cfg alone gives 3, so the option is refused
    // before the file is read; the Klingon row exits 3 from the broken file, while stderr still
    // names the language.
    const std::vector<Row> rows = {
        {{"new", "VK99", "-o", Path("x.cfg")}, 2,
         CPrivateException("cli.nomodel", "VK99", "VK20E, VK20A, VK20B, VK20B_2, VK20C, VK20CF").ErrorText()},
        {{"new", "VK20C"}, 2, "new needs -o FILE"},
        {{"new", "VK20C", "-o", Path("no/such/dir/x.cfg")}, 3, {}},
        {{"show", Path("missing.cfg")}, 3, CPrivateException("illfileerr").ErrorText()},
        {{"show", Path("broken.cfg")}, 3, CPrivateException("illfileerr").ErrorText()},
        {{"show"}, 2, "show needs FILE"},
        {{"show", Path("broken.cfg"), "--xml"}, 2, "show does not take the option --xml"},
        {{"frobnicate"}, 2, "unknown command frobnicate"},
        {{}, 2, "no command given"},
        {{"--lang", "English.lng"}, 2, "no command given"},
        {{"--lang=Japanese.lng"}, 2, "no command given"},
        {{"show", Path("broken.cfg"), "--lang", "Klingon.lng"}, 3, "Klingon.lng"},
    };
    for (const Row& row : rows) {
        // Failures are tagged with the row's arguments.
        SCOPED_TRACE(row.arguments.join(u' ').toStdString());
        const CliResult result = RunCli(row.arguments);
        EXPECT_EQ(result.exitCode, row.exitCode) << Describe(result);
        // Every refusal says something on stderr and prints nothing on stdout.
        EXPECT_FALSE(result.err.isEmpty());
        EXPECT_TRUE(result.err.contains(row.message)) << Describe(result);
        EXPECT_TRUE(result.out.isEmpty());
    }
    // The unknown model VK99 must not have left x.cfg behind; the no/such/dir row aims at another
    // path.
    EXPECT_FALSE(QFile::exists(Path("x.cfg")));
}

// Each kind goes through its editor's path: typed text checked and stored, choices by text or
// value, channel lists, and the model's own follow-up changes.
TEST_F(CliFiles, SetChangesParametersAsTheEditorsDo)
{
    // The edited copy goes to out, so path can be checked unchanged afterwards.
    const QString path = NewFile("node.cfg", 18); // VK20C
    const QString out = Path("changed.cfg");
    // The assignments cover a typed text, a choice by its label (parity=Even), a choice by its
    // number (rate=2), a channel list with blanks and a repeat, a number with one decimal, a
    // hexadecimal identifier, and a choice whose editor changes other parameters.
    const CliResult result = RunCli({"set", path, "tag=Tank 3", "parity=Even", "rate=2", "ch=17, 3,3",
                                     "runtimeout=12.5", "panid=beef", "slowmoving=On", "-o", out});
    ASSERT_EQ(result.exitCode, 0) << Describe(result);
    // A successful set prints nothing.
    EXPECT_TRUE(result.out.isEmpty());
    // With -o the input must stay byte for byte equal to a fresh save of the same model.
    EXPECT_EQ(Contents(path), Contents(NewFile("fresh.cfg", 18))) << "the input stays as it was";

    const auto set = LoadConfigurationFile(out);
    EXPECT_EQ(set->GetParameter(u"tag").GetText(), QStringLiteral("Tank 3"));
    EXPECT_EQ(set->FirstWordOf(u"parity"), 2);
    EXPECT_EQ(set->FirstWordOf(u"rate"), 2);
    // "17, 3,3" is stored as "3, 17": sorted, the repeat dropped, and written back joined with ",
    // ".
    EXPECT_EQ(set->GetParameter(u"ch").GetText(), QStringLiteral("3, 17"));
    // 12.5 is stored as the word 125, one decimal kept as a scaled integer.
    EXPECT_EQ(set->FirstWordOf(u"runtimeout"), 125);
    // "beef" is read as hexadecimal and stored as 0xBEEF.
    EXPECT_EQ(set->FirstWordOf(u"panid"), 0xBEEF);
    // Slow-moving nodes force a very large network, which joins automatically.
    EXPECT_EQ(set->FirstWordOf(u"slowmoving"), 2);
    EXPECT_EQ(set->FirstWordOf(u"netscale"), 3);
    EXPECT_EQ(set->FirstWordOf(u"joining"), 1);

    // Without -o the file itself is replaced.
    ASSERT_EQ(RunCli({"set", path, "fixroute=On", "detoadrs=00A1"}).exitCode, 0);
    EXPECT_EQ(LoadConfigurationFile(path)->FirstWordOf(u"detoadrs"), 0x00A1);
}

// A refused assignment, at any place in the list, or a failed consistency check changes nothing.
TEST_F(CliFiles, RefusedValuesLeaveTheFileUntouched)
{
    const QString node = NewFile("node.cfg", 18);   // VK20C
    const QString lan = NewFile("lan.cfg", 1);      // VK20A
    const QString out = Path("out.cfg");
    // The expected texts come from the same CPrivateException messages the CLI uses, so the check
    // follows their wording without copying it.
    const auto rangeMessage = [](const char* name, const char* low, const char* high) {
        return CPrivateException("rangeerr", name, low, high).ErrorText();
    };
    // Each row: the file, the assignments in order, the expected exit code and a text stderr must
    // contain. Exit 4 marks a refused value, 2 an assignment without "=", 3 an unreadable file.
    struct Row {
        QString file;
        QStringList assignments;
        int exitCode;
        QString message;
    };
    // Rows that put tag=fine before the refused assignment check that an earlier accepted change
    // is dropped as well. Limits read off the rows: Slave address 1 to 247, the timeout 0.0 to
    // 3200.0 with one decimal, Tag name up to 32 characters, and channel lists refused for 0, 29
    // or eleven channels at once. The fixroute=On, fixroute=Off row shows the disabled state
    // follows the last assignment.
    const std::vector<Row> rows = {
        {node, {"tag=fine", "nosuch=1"}, 4, CPrivateException("cli.noparam", "nosuch", "VK20C (920 MHz wireless)").ErrorText()},
        {node, {"nodeadrs=248"}, 4, rangeMessage("Slave address", "1", "247")},
        {node, {"tag=fine", "runtimeout=3200.1"}, 4, rangeMessage("Communication loss timeout", "0.0", "3200.0")},
        // Never stored as 12.5 without a word.
        {node, {"runtimeout=12.55"}, 4, CPrivateException("decimalserr", "Communication loss timeout", 1).ErrorText()},
        {node, {"runtimeout=twelve"}, 4, CPrivateException("inperr", "Communication loss timeout").ErrorText()},
        {node, {"nodeadrs=1.5"}, 4, CPrivateException("inpierr", "Slave address").ErrorText()},
        {node, {"tag=" + QString(33, u'x')}, 4, CPrivateException("toolongerr", "Tag name", 32).ErrorText()},
        {node, {"parity=Sideways"}, 4,
         CPrivateException("cli.nochoice", "Parity", "Sideways", "None (0), Odd (1), Even (2)").ErrorText()},
        {node, {"ch=0"}, 4, CPrivateException("cli.channels", "Channels", 28).ErrorText()},
        {node, {"ch=29"}, 4, CPrivateException("cli.channels", "Channels", 28).ErrorText()},
        {node, {"ch=1,2,3,4,5,6,7,8,9,10,11"}, 4, CPrivateException("cli.channels", "Channels", 28).ErrorText()},
        // Greyed out while the fixed route is off (the default).
        {node, {"detoadrs=12"}, 4, CPrivateException("cli.disabled", "Destination address").ErrorText()},
        {node, {"fixroute=On", "fixroute=Off", "detoflg=0"}, 4, CPrivateException("cli.disabled", "Destination").ErrorText()},
        {node, {"devinfo=x"}, 4, CPrivateException("cli.readonly", "Device information").ErrorText()},
        {lan, {"wlanmode=Ad hoc", "wlansecurity=3"}, 4, CPrivateException("wlan.adhocerr").ErrorText()},
        // The default key has 13 characters: right for 128-bit WEP only.
        {lan, {"wlansecurity=1"}, 4, CPrivateException("wlan.wep64err").ErrorText()},
        {node, {"tag"}, 2, "set takes assignments NAME=VALUE, not tag"},
        {Path("missing.cfg"), {"tag=x"}, 3, CPrivateException("illfileerr").ErrorText()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.assignments.join(u' ').toStdString());
        const QByteArray before = Contents(row.file);
        // Each row runs twice, in place and with -o out; neither run may change the input or
        // create out, so a refusal ends the command before anything is saved.
        for (const QStringList& target : {QStringList{}, QStringList{"-o", out}}) {
            const CliResult result = RunCli(QStringList{"set", row.file} + row.assignments + target);
            EXPECT_EQ(result.exitCode, row.exitCode) << Describe(result);
            EXPECT_TRUE(result.err.contains(row.message)) << Describe(result) << "\nexpected: " << row.message.toStdString();
            // For missing.cfg both sides are the empty array Contents gives for an unreadable
            // file.
            EXPECT_EQ(Contents(row.file), before);
            EXPECT_FALSE(QFile::exists(out));
        }
    }
}

// The texts and messages follow --lang, else the display language the program stored.
TEST_F(CliFiles, TextsFollowTheChosenOrStoredLanguage)
{
    const QString path = NewFile("node.cfg", 18);
    // With no --lang and nothing stored in the profile, messages are English.
    const CliResult english = RunCli({"set", path, "devinfo=x"});
    EXPECT_TRUE(english.err.contains(QStringLiteral("cannot be changed"))) << Describe(english);

    // --lang picks Japanese for this run only; the refusal still exits 4.
    const CliResult chosen = RunCli({"set", path, "devinfo=x", "--lang", "Japanese.lng"});
    EXPECT_EQ(chosen.exitCode, 4);
    EXPECT_TRUE(chosen.err.contains(QStringLiteral("は変更できません"))) << Describe(chosen);

    // Writes the display language into the profile file the CLI reads; the temporary QSettings
    // writes its change when it is destroyed at the end of the statement, before the next run
    // starts.
    QSettings(environment.ProfileFile(), QSettings::IniFormat).setValue("Settings/DisplayLanguage", "Japanese.lng");
    const CliResult stored = RunCli({"show", path});
    EXPECT_EQ(stored.exitCode, 0);
    EXPECT_TRUE(stored.out.contains(QStringLiteral("タグ名"))) << Describe(stored);
    // --lang takes precedence over the stored language.
    EXPECT_TRUE(RunCli({"show", path, "--lang", "English.lng"}).out.contains(QStringLiteral("Tag name")));
}

// A user who picked Japanese in the window gets the same results from the same script: the
// README's values are taken, a choice by its English text as well as by its shown one, and the
// JSON for programs is the same in both languages but for the texts meant for people.
TEST_F(CliFiles, ScriptsDoNotDependOnTheStoredDisplayLanguage)
{
    const QString path = NewFile("node.cfg", 18); // VK20C
    const QString other = NewFile("other.cfg", 18);
    // From here on every run without --lang sees Japanese as the stored display language.
    QSettings(environment.ProfileFile(), QSettings::IniFormat).setValue("Settings/DisplayLanguage", "Japanese.lng");

    // The English labels and "19200 bit/s" are accepted although Japanese is stored; the rate text
    // selects choice 1.
    const CliResult set = RunCli({"set", path, "tag=pump-7", "parity=Even", "ch=3,17", "runtimeout=12.5", "rate=19200 bit/s"});
    ASSERT_EQ(set.exitCode, 0) << Describe(set);
    auto loaded = LoadConfigurationFile(path);
    EXPECT_EQ(loaded->FirstWordOf(u"parity"), 2);
    EXPECT_EQ(loaded->FirstWordOf(u"rate"), 1);
    // The shown Japanese label is accepted as well and selects choice 1, which the JSON below
    // labels Odd.
    ASSERT_EQ(RunCli({"set", path, "parity=奇数"}).exitCode, 0);
    EXPECT_EQ(LoadConfigurationFile(path)->FirstWordOf(u"parity"), 1);
    const CliResult refused = RunCli({"set", path, "parity=Sideways"});
    EXPECT_EQ(refused.exitCode, 4);
    // With Japanese stored, a refusal lists each choice as its shown text, then its English text
    // and its number.
    EXPECT_TRUE(refused.err.contains(QStringLiteral("なし (None, 0), 奇数 (Odd, 1), 偶数 (Even, 2)"))) << Describe(refused);

    const CliResult japanese = RunCli({"show", path, "--json"});
    const CliResult english = RunCli({"show", path, "--json", "--lang", "English.lng"});
    ASSERT_EQ(japanese.exitCode, 0) << Describe(japanese);
    EXPECT_TRUE(japanese.out.contains(QStringLiteral("パリティ"))) << "the texts for people follow the language";
    // The raw outputs differ in the texts for people, but once passed through StableJsonOf the
    // Japanese and English JSON must be equal.
    EXPECT_EQ(cli_test::StableJsonOf(japanese.out), cli_test::StableJsonOf(english.out));
    QJsonObject values;
    // Collects each parameter's value by name for the checks below.
    for (const QJsonValue& entry : QJsonDocument::fromJson(japanese.out.toUtf8()).object().value("parameters").toArray())
        values.insert(entry.toObject().value("name").toString(), entry.toObject().value("value"));
    EXPECT_EQ(values.value("parity").toObject(), (QJsonObject{{"number", 1}, {"label", "Odd"}}));
    EXPECT_EQ(values.value("runtimeout").toString(), QStringLiteral("12.5"));
    EXPECT_EQ(values.value("ch").toString(), QStringLiteral("3, 17"));

    // diff of two files that differ exits 5; its JSON is the same under either language and labels
    // choices in English.
    const CliResult diff = RunCli({"diff", other, path, "--json"});
    EXPECT_EQ(diff.exitCode, 5) << Describe(diff);
    EXPECT_EQ(diff.out, RunCli({"diff", other, path, "--json", "--lang", "English.lng"}).out);
    EXPECT_TRUE(diff.out.contains(QStringLiteral(R"("label": "Odd")"))) << Describe(diff);
}

// A save goes where the name leads: through a link into the file it names, and "-" to
// standard output; the link and the file beside it stay as they were.
TEST_F(CliFiles, SavesFollowLinksAndMinusIsStandardOutput)
{
    const QString real = NewFile("real.cfg", 18);
    const QString link = Path("link.cfg");
    // The link holds the relative target "real.cfg", which resolves inside the temporary directory
    // where the link lives.
    ASSERT_EQ(::symlink("real.cfg", QFile::encodeName(link).constData()), 0);
    const CliResult set = RunCli({"set", link, "tag=through-link"});
    ASSERT_EQ(set.exitCode, 0) << Describe(set);
    // After the save through it, the link still points at real.cfg instead of having a file put in
    // its place.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(real).absoluteFilePath());
    EXPECT_EQ(LoadConfigurationFile(real)->GetParameter(u"tag").GetText(), QStringLiteral("through-link"));

    // "-o -" sends the new file to standard output instead of to a file.
    const CliResult made = RunCli({"new", "VK20E", "-o", "-"});
    ASSERT_EQ(made.exitCode, 0) << Describe(made);
    QFile copy(Path("copy.cfg"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    // The captured output, written out as UTF-8, must load as a VK20E and equal byte for byte a
    // file saved in process from registry row 0.
    copy.write(made.out.toUtf8());
    copy.close();
    EXPECT_EQ(QString::fromUtf16(LoadConfigurationFile(Path("copy.cfg"))->GetSection()), QStringLiteral("VK20E"));
    EXPECT_EQ(Contents(Path("copy.cfg")), Contents(NewFile("fresh.cfg", 0)));
}

// Whatever a file or a device put into a text reaches the terminal escaped, and values that
// their parameters do not allow are flagged, while the file still shows.
TEST_F(CliFiles, ShowEscapesControlCharactersAndFlagsDisallowedValues)
{
    // Built and saved in process, so values that set would refuse still reach the file.
    const std::shared_ptr<CDevInterface> set = CreateChosenModel(18); // VK20C
    // A terminal title sequence, a colour, and a line break inside the tag.
    set->GetParameter(u"tag").GetValue().SetString(0, QByteArray("\x1b]0;owned\x07\x1b[31mred\n"));
    // 0 lies below the slave address range 1 to 247 and 77 is not one of the rate choices, so both
    // must be flagged.
    set->GetParameter(u"nodeadrs").SetValue(0);
    set->GetParameter(u"rate").SetValue(77);
    const QString path = Path("hostile.cfg");
    SaveConfigurationFile(*set, path);

    // show still succeeds with exit 0 despite the flagged values.
    const CliResult shown = RunCli({"show", path});
    ASSERT_EQ(shown.exitCode, 0) << Describe(shown);
    // No character below a blank may reach stdout apart from the newlines that end lines.
    for (const QChar character : shown.out)
        EXPECT_TRUE(character >= u' ' || character == u'\n') << "control character " << int(character.unicode());
    // Control characters come out as \x and two upper-case hex digits, the line break included, so
    // the tag stays on one line.
    EXPECT_TRUE(shown.out.contains(QStringLiteral(R"(\x1B]0;owned\x07\x1B[31mred\x0A)"))) << Describe(shown);
    const QStringList lines = shown.out.split(u'\n');
    QStringList flagged;
    // A flagged parameter line starts with "! " instead of the two-blank indent; its first word
    // after that is the name, and flags follow table order.
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("! ")))
            flagged << line.mid(2).section(u' ', 0, 0);
    EXPECT_EQ(flagged, (QStringList{"nodeadrs", "rate"})) << Describe(shown);
    EXPECT_TRUE(shown.out.contains(QRegularExpression(QStringLiteral("\n! rate +Baud rate\n")))) << Describe(shown);
    const QString named = QStringLiteral("%1 (nodeadrs): 0\n%2 (rate): 77")
                              .arg(set->GetParameter(u"nodeadrs").GetName(), set->GetParameter(u"rate").GetName());
    // stderr is exactly one valueerr message naming each flagged parameter as "display name
    // (name): value", one per line.
    EXPECT_EQ(shown.err, CPrivateException("valueerr", named).ErrorText() + u'\n');

    const CliResult json = RunCli({"show", path, "--json"});
    ASSERT_EQ(json.exitCode, 0) << Describe(json);
    QStringList refused;
    for (const QJsonValue& entry : QJsonDocument::fromJson(json.out.toUtf8()).object().value("parameters").toArray())
        if (!entry.toObject().value("allowed").toBool(true))
            refused << entry.toObject().value("name").toString();
    EXPECT_EQ(refused, (QStringList{"nodeadrs", "rate"}));
}

// A language file that cannot be read costs a warning, not the command; --lang goes before or
// after the command.
TEST_F(CliFiles, AnUnreadableLanguageFallsBackToEnglishWithAWarning)
{
    const QString path = NewFile("node.cfg", 18);
    // A language file that cannot be read still lets the command exit 0.
    const CliResult missing = RunCli({"show", path, "--lang", "Missing.lng"});
    EXPECT_EQ(missing.exitCode, 0) << Describe(missing);
    // The warning begins with the read error for the named file and ends with the fallback to
    // English.lng, and the output is in English.
    EXPECT_TRUE(missing.err.startsWith(QStringLiteral("Can't read resource file \"Missing.lng\"."))) << Describe(missing);
    EXPECT_TRUE(missing.err.endsWith(CPrivateException("cli.langfallback", "English.lng").ErrorText() + u'\n')) << Describe(missing);
    EXPECT_TRUE(missing.out.contains(QStringLiteral("Tag name"))) << Describe(missing);

    // A stored language that is gone falls back the same way, with the stored name in the warning.
    QSettings(environment.ProfileFile(), QSettings::IniFormat).setValue("Settings/DisplayLanguage", "Gone.lng");
    const CliResult stored = RunCli({"models"});
    EXPECT_EQ(stored.exitCode, 0) << Describe(stored);
    EXPECT_TRUE(stored.err.contains(QStringLiteral("Gone.lng"))) << Describe(stored);
    EXPECT_TRUE(stored.out.contains(QStringLiteral("VK20E (wired LAN)"))) << Describe(stored);

    // --lang before the command, as two words or as --lang=, applies as it does after it.
    const CliResult before = RunCli({"--lang", "Japanese.lng", "show", path});
    EXPECT_EQ(before.exitCode, 0) << Describe(before);
    EXPECT_TRUE(before.out.contains(QStringLiteral("タグ名"))) << Describe(before);
    EXPECT_TRUE(RunCli({"--lang=Japanese.lng", "show", path}).out.contains(QStringLiteral("タグ名")));
}

// The smaller things a script runs into: the version, arguments that are no UTF-8, file
// errors that name their file.
TEST_F(CliFiles, VersionNonUtf8ArgumentsAndFileErrorsNamingTheFile)
{
    const CliResult version = RunCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The version macro is pasted into the literal, so the whole output is "korva-cli", a blank,
    // the version and a newline.
    EXPECT_EQ(version.out, QStringLiteral("korva-cli " KORVA_PRODUCT_VERSION "\n"));

    // "caf\xe9.cfg" is Latin-1: decoded, it would name another file, "caf\uFFFD.cfg".
    const CliResult latin = cli_test::RunCliWords({"new", "VK20E", "-o", Path("caf").toStdString() + "\xe9.cfg"});
    EXPECT_EQ(latin.exitCode, 2) << Describe(latin);
    EXPECT_TRUE(latin.err.contains(QStringLiteral("argument 4 is not valid UTF-8"))) << Describe(latin);
    // The refusal comes before any file is created: the directory stays empty.
    EXPECT_EQ(QDir(files.path()).entryList(QDir::Files), QStringList());

    const QString missing = Path("missing.cfg");
    const CliResult shown = RunCli({"show", missing});
    EXPECT_EQ(shown.exitCode, 3);
    // File errors are prefixed with the path and ": ", and this message is the whole of stderr.
    EXPECT_EQ(shown.err, missing + QStringLiteral(": ") + CPrivateException("illfileerr").ErrorText() + u'\n');
    const CliResult saved = RunCli({"new", "VK20C", "-o", Path("no/such/dir/x.cfg")});
    EXPECT_EQ(saved.exitCode, 3);
    // A save that fails names its output path the same way.
    EXPECT_TRUE(saved.err.startsWith(Path("no/such/dir/x.cfg") + QStringLiteral(": "))) << Describe(saved);
}

// --help alone is the manual; after a command, or as "help COMMAND", that command's usage and
// what it does, with the connection options where it takes them.
TEST_F(CliFiles, HelpDocumentsTheInterfaceAndTheExitCodes)
{
    // --help prints the manual with exit 0; each listed text must appear in it.
    const CliResult help = RunCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* text : {"korva-cli set FILE NAME=VALUE [NAME=VALUE ...] [-o OUT]", "korva-cli discover [--timeout SECONDS] [--json]",
                             "--serial DEVICE", "Exit codes:", "4  rejected value", "Output for programs"})
        EXPECT_TRUE(help.out.contains(QString::fromUtf8(text))) << text;
    // help without a command prints the same manual.
    EXPECT_EQ(RunCli({"help"}).out, help.out);

    // After a command, --help gives that command's usage, what it does, and the connection options
    // it takes.
    const CliResult read = RunCli({"read", "--help"});
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_TRUE(read.out.startsWith(QStringLiteral("Usage:\n  korva-cli read CONNECTION -o FILE\n\nReads every parameter"))) << read.out.toStdString();
    EXPECT_TRUE(read.out.contains(QStringLiteral("--serial DEVICE")));
    EXPECT_EQ(RunCli({"help", "read"}).out, read.out);
    // -h after a connection option still gives only the usage text, identical to read --help.
    EXPECT_EQ(RunCli({"read", "--tcp", "127.0.0.1:1", "-h"}).out, read.out);

    const CliResult show = RunCli({"show", "--help"});
    EXPECT_EQ(show.exitCode, 0);
    EXPECT_TRUE(show.out.startsWith(QStringLiteral("Usage:\n  korva-cli show FILE [--json]\n"))) << show.out.toStdString();
    // show's help holds none of the other commands, the connection options or the manual's
    // exit-code list.
    for (const char* other : {"korva-cli read", "--serial DEVICE", "Exit codes:"})
        EXPECT_FALSE(show.out.contains(QString::fromUtf8(other))) << other;
    const CliResult discover = RunCli({"discover", "--help"});
    // discover's help mentions exit code 1.
    EXPECT_TRUE(discover.out.contains(QStringLiteral("exit code 1"))) << discover.out.toStdString();
}
