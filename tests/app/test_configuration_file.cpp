// ctest-label: integration
// Configuration files on disk: every offered model survives a save and a load word for word;
// the written document has the expected elements in order; each kind of unusable file is
// refused with its message; lenient reading of numbers, extra and repeated elements, and the
// firmware key of version 1.0 files.

#include "app/ConfigurationFile.h"
#include "foundation/CMessageFormatter.h"
#include "foundation/CPrivateException.h"
#include "foundation/CResourceDatabase.h"
#include "model/CDevType.h"
#include "model/CDevVK20B.h"
#include "model/CDevVK20B_2.h"
#include "model/CDevVK20E.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <typeinfo>
#include <vector>

namespace {

// Each test gets its own temporary folder. Write and Read move whole files in and out of it, and
// WiredFile gives the bytes saved for the model made from row 0.
class ConfigurationFileTest : public ::testing::Test {
protected:
    QString PathOf(const QString& name) const { return m_dir.filePath(name); }

    // Returns the path so that callers can pass it straight to LoadConfigurationFile. A failed
    // open is reported without stopping the test.
    QString Write(const QString& name, const QByteArray& content) const
    {
        const QString path = PathOf(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // A file of a new VK20E set, as the program writes it.
    QByteArray WiredFile() const
    {
        const QString path = PathOf(QStringLiteral("wired.cfg"));
        const auto model = CDevType::Create(0, 0, ModelUse::Configuration);
        SaveConfigurationFile(*model, path);
        return Read(path);
    }

    QTemporaryDir m_dir;
};

TEST_F(ConfigurationFileTest, EveryOfferedModelSurvivesSaveAndLoadWordForWord)
{
    for (const int row : CDevType::OfferedRows()) {
        SCOPED_TRACE(row);
        const auto saved = CDevType::Create(row, 0, ModelUse::Configuration);
        // Words that differ from the defaults and from each other, 0xFFFF included.
        std::uint16_t next = 0xFFFF;
        // Each word gets the previous value minus 97, so the first is 65438 and the next 65341,
        // wrapping through zero as 16-bit words.
        for (int i = 0; i < saved->GetCount(); ++i) {
            for (std::uint16_t& word : saved->GetAt(i).GetValue().GetWords())
                word = next -= 97;
        }
        // The descending series starts one step below 0xFFFF, so the first word of parameter 1 is
        // set to 0xFFFF to cover that value too.
        saved->GetAt(1).GetValue().GetWords()[0] = 0xFFFF;
        const QString path = PathOf(QStringLiteral("row%1.cfg").arg(row));
        SaveConfigurationFile(*saved, path);

        const auto loaded = LoadConfigurationFile(path);
        ASSERT_NE(loaded, nullptr);
        // typeid of the dereferenced pointers compares dynamic types, so the loader must choose
        // the same class and not just any model with equal words.
        EXPECT_EQ(typeid(*loaded), typeid(*saved));
        EXPECT_EQ(loaded->GetModelCode(), saved->GetModelCode());
        EXPECT_EQ(loaded->GetFirmware(), saved->GetFirmware());
        EXPECT_EQ(loaded->AllWords(), saved->AllWords());
    }
}

TEST_F(ConfigurationFileTest, FirmwareKeysAboveTheSignedRangeAreWrittenNegativeAndReadBack)
{
    // 0x80010002 is 2147549186, above the signed 32-bit maximum; written signed it is 2147549186 −
    // 4294967296 = −2147418110.
    const auto saved = CDevType::CreateFor(6013, 0x80010002, ModelUse::Configuration);
    ASSERT_NE(saved, nullptr);
    const QString path = PathOf(QStringLiteral("high.cfg"));
    SaveConfigurationFile(*saved, path);
    EXPECT_TRUE(Read(path).contains("<devver>-2147418110</devver>"));
    const auto loaded = LoadConfigurationFile(path);
    EXPECT_EQ(typeid(*loaded), typeid(CDevVK20B_2));
    EXPECT_EQ(loaded->GetFirmware(), 0x80010002u);
}

TEST_F(ConfigurationFileTest, SavedDocumentListsIdentityThenEveryWordInParameterOrder)
{
    const QByteArray content = WiredFile();
    // A newline before a tag would mean the saver indents; the file must carry no whitespace
    // between elements.
    EXPECT_FALSE(content.contains("\n<")) << "no whitespace between elements";

    pugi::xml_document document;
    ASSERT_TRUE(document.load_buffer(content.constData(), static_cast<std::size_t>(content.size())));
    const pugi::xml_node root = document.child("root");
    ASSERT_TRUE(root);

    std::vector<std::string> identity;
    pugi::xml_node node = root.first_child();
    // The first five children are the identity elements, compared in this fixed order.
    for (int i = 0; i < 5; ++i, node = node.next_sibling())
        identity.push_back(std::string(node.name()) + "=" + node.child_value());
    EXPECT_EQ(identity, (std::vector<std::string>{"application=KORVA", "filetype=configuration", "version=1.5",
                                                  "device=6001", "devver=0"}));

    // tag (16 words from 9628), ipadrs, subnetmask, defaultgateway, port, tcptimeout, runtimeout
    std::vector<std::pair<int, int>> parameters;
    for (; node; node = node.next_sibling()) {
        EXPECT_STREQ(node.name(), "parameter");
        parameters.emplace_back(node.attribute("adrs").as_int(), std::atoi(node.child_value()));
    }
    // 25 elements: the 16 tag words, then two words for each of the three address parameters and
    // one each for the remaining three.
    ASSERT_EQ(parameters.size(), 16u + 2 + 2 + 2 + 1 + 1 + 1);
    EXPECT_EQ(parameters[0], std::make_pair(9628, 0x6574)); // "te"
    EXPECT_EQ(parameters[15], std::make_pair(9643, 0));
    // Index 16 starts the parameters after the tag, whose 16 words run from 9628 to 9628 + 15 =
    // 9643.
    EXPECT_EQ(parameters[16], std::make_pair(1004, 0xC0A8));
    EXPECT_EQ(parameters[17], std::make_pair(1005, 0x0001));
    EXPECT_EQ(parameters[19], std::make_pair(1007, 0xFF00));
    EXPECT_EQ(parameters[22], std::make_pair(1010, 502));
    EXPECT_EQ(parameters[23], std::make_pair(1011, 600));
    EXPECT_EQ(parameters[24], std::make_pair(1012, 50));
}

// The text the loaded language gives for `key`, built the same way the loader's exception builds
// it, so no wording is written into the test.
QString MessageOf(const char* key)
{
    return CPrivateException(key).ErrorText();
}

// The text for a required element that is absent from the document.
QString NoMatchError()
{
    return CPrivateException(CMessageFormatter(CMessageFormatter::XmlResult::NoMatch)).ErrorText();
}

struct RefusedFile {
    const char* what;
    QByteArray from; // replaced in the wired file; empty: the whole file is `to`
    QByteArray to;
    QString message;
};

TEST_F(ConfigurationFileTest, UnusableFilesAreRefusedWithTheirMessage)
{
    const QByteArray wired = WiredFile();
    // Version errors come from any version text other than the exact "1.5" here, blanks and empty
    // included. Model errors come from an unknown code, a firmware no row takes, or a missing
    // word. A missing device or firmware element gives the no-match text.
    const std::vector<RefusedFile> cases = {
        {"not XML", "", "this is not a configuration", MessageOf("illfileerr")},
        {"cut short", "</root>", "", MessageOf("illfileerr")},
        {"root of another name", "", QByteArray(wired).replace("root>", "rut>"), MessageOf("illfileerr")},
        {"application in another case", "<application>KORVA", "<application>Korva", MessageOf("illfileerr")},
        {"application longer", "<application>KORVA", "<application>KORVAX", MessageOf("illfileerr")},
        {"another file type", "<filetype>configuration", "<filetype>language", MessageOf("illfileerr")},
        {"no version", "<version>1.5</version>", "", MessageOf("illfileerr")},
        {"newer version", "<version>1.5", "<version>1.6", MessageOf("verfileerr")},
        {"blank before the version", "<version>1.5", "<version> 1.5", MessageOf("verfileerr")},
        {"empty version", "<version>1.5", "<version>", MessageOf("verfileerr")},
        {"unknown model", "<device>6001", "<device>6005", MessageOf("desfileerr")},
        {"firmware outside every row", "<device>6001</device><devver>0", "<device>6003</device><devver>65537",
         MessageOf("desfileerr")},
        {"a word of the model missing", "<parameter adrs=\"1012\">50</parameter>", "", MessageOf("desfileerr")},
        {"no device element", "<device>6001</device>", "", NoMatchError()},
        {"no firmware element in version 1.5", "<devver>0</devver>", "", NoMatchError()},
    };
    for (const RefusedFile& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray content = wired;
        // An empty `from` means the file is `to` alone. Otherwise `from` must be found first, so
        // that a case whose text the saver no longer writes fails loudly instead of testing the
        // unchanged file.
        if (c.from.isEmpty())
            content = c.to;
        else {
            ASSERT_TRUE(content.contains(c.from));
            content.replace(c.from, c.to);
        }
        const QString path = Write(QStringLiteral("refused.cfg"), content);
        try {
            LoadConfigurationFile(path);
            // Reaching this line means the load did not throw.
            ADD_FAILURE() << "loaded";
        } catch (const CPrivateException& error) {
            EXPECT_FALSE(error.ErrorText().isEmpty()) << "an empty text would read as a cancellation";
            EXPECT_EQ(error.ErrorText(), c.message);
        }
    }
    // A path with no file behind it is refused as well.
    EXPECT_THROW(LoadConfigurationFile(PathOf(QStringLiteral("missing.cfg"))), CPrivateException);
}

TEST_F(ConfigurationFileTest, AFileBeyondSixteenMegabytesIsRefusedUnread)
{
    // A real file padded to exactly the limit still loads; one byte more is refused by its size.
    constexpr qint64 kLimit = 16 * 1024 * 1024;
    // kLimit is 16 × 1024 × 1024 = 16777216 bytes. The padding goes after the closing root tag,
    // where XML allows whitespace.
    const QByteArray wired = WiredFile();
    const QString path = Write(QStringLiteral("padded.cfg"), wired + QByteArray(kLimit - wired.size(), ' '));
    ASSERT_EQ(QFileInfo(path).size(), kLimit);
    EXPECT_NO_THROW(LoadConfigurationFile(path));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // One more byte makes 16777217, which must be refused by size before the contents are parsed.
    file.write(" ");
    file.close();
    try {
        LoadConfigurationFile(path);
        ADD_FAILURE() << "loaded";
    } catch (const CPrivateException& error) {
        // The size message takes 16 as its insert, and the text must show it as "16 MB".
        EXPECT_EQ(error.ErrorText(), CPrivateException("bigfileerr", 16).ErrorText());
        EXPECT_TRUE(error.ErrorText().contains(QStringLiteral("16 MB"))) << error.ErrorText().toStdString();
    }
}

TEST_F(ConfigurationFileTest, RefusalsCarryTheKeyWhenTheLanguageLacksTheMessage)
{
    // An empty error text would read as a cancellation and the failed load would go unnoticed.
    const QString path = Write(QStringLiteral("bad.cfg"), "<root/>");
    // Empties the shared language database, so that no message text exists for the refusal.
    CResourceDatabase::Instance().ResetDatabase();
    QString text;
    try {
        LoadConfigurationFile(path);
    } catch (const CPrivateException& error) {
        text = error.ErrorText();
    }
    // Restores English before checking, so that later tests find their texts even if this
    // expectation fails.
    CResourceDatabase::Instance().LoadLanguageFile(
        QDir(QStringLiteral(KORVA_PROGRAM_DIR)).filePath(QStringLiteral("English.lng")));
    // With no text in the language, the refusal carries its bare key.
    EXPECT_EQ(text, "illfileerr");
}

TEST_F(ConfigurationFileTest, WordsAreReadLeniently)
{
    QByteArray content = WiredFile();
    content.replace("<parameter adrs=\"1010\">502</parameter>",
                    "<parameter adrs=\"1010\">70000</parameter>");           // low 16 bits: 4464
    content.replace("<parameter adrs=\"1011\">600</parameter>",
                    "<parameter adrs=\"1011\">timeout</parameter>");         // no digits: 0
    content.replace("<parameter adrs=\"1012\">50</parameter>",
                    "<parameter adrs=\"1012\"> -1x</parameter>"              // blanks, sign: 65535
                    "<parameter adrs=\"1012\">7</parameter>");               // a repeat is ignored
    content.replace("<parameter adrs=\"1004\">49320</parameter>",
                    "<parameter adrs=\"1004\">99999999999</parameter>");     // saturates, then 0xFFFF
    // An address the model does not have and an unknown element are both skipped.
    content.replace("</root>", "<parameter adrs=\"4000\">1</parameter><other/></root>");
    const auto loaded = LoadConfigurationFile(Write(QStringLiteral("lenient.cfg"), content));
    EXPECT_EQ(loaded->GetParameter(u"port").GetValue().GetWords()[0], 4464);
    EXPECT_EQ(loaded->GetParameter(u"tcptimeout").GetValue().GetWords()[0], 0);
    EXPECT_EQ(loaded->GetParameter(u"runtimeout").GetValue().GetWords()[0], 0xFFFF);
    EXPECT_EQ(loaded->GetParameter(u"ipadrs").GetValue().GetWords()[0], 0xFFFF);
}

// A word's element is the first whose address attribute is the address written as the program
// writes it, and its value is the element's whole text, however the file splits it.
TEST_F(ConfigurationFileTest, AWordIsTheWholeTextOfTheFirstElementWithItsExactAddress)
{
    const QByteArray wired = WiredFile();
    const QByteArray original = "<parameter adrs=\"1012\">50</parameter>";
    struct Case {
        const char* what;
        QByteArray replacement;
        int word; // -1: the file is refused
    };
    // "01012", "+1012" and " 1012" do not match "1012" as text, so the word counts as missing and
    // the file is refused. When such an element comes before the exact one, the exact one is read.
    // Text on both sides of a comment joins up: "5" and "1" give 51.
    const std::vector<Case> cases = {
        {"leading zero names no register", "<parameter adrs=\"01012\">50</parameter>", -1},
        {"sign names no register", "<parameter adrs=\"+1012\">50</parameter>", -1},
        {"blank names no register", "<parameter adrs=\" 1012\">50</parameter>", -1},
        {"another spelling before the real one", "<parameter adrs=\"01012\">9</parameter>" + original, 50},
        {"text around a comment", "<parameter adrs=\"1012\">5<!-- x -->1</parameter>", 51},
        {"CDATA", "<parameter adrs=\"1012\"><![CDATA[52]]></parameter>", 52},
        {"text of a child element", "<parameter adrs=\"1012\"><b>53</b></parameter>", 53},
        {"no text", "<parameter adrs=\"1012\"/>", 0},
        {"full-width digits", "<parameter adrs=\"1012\">\xef\xbc\x95</parameter>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray content = wired;
        ASSERT_TRUE(content.contains(original));
        content.replace(original, c.replacement);
        const QString path = Write(QStringLiteral("word.cfg"), content);
        // −1 marks a case in which the file must be refused.
        if (c.word < 0) {
            EXPECT_THROW(LoadConfigurationFile(path), CPrivateException);
            continue;
        }
        const auto loaded = LoadConfigurationFile(path);
        // runtimeout is the parameter at address 1012, the element each case replaces.
        EXPECT_EQ(loaded->GetParameter(u"runtimeout").GetValue().GetWords()[0], c.word);
    }
}

TEST_F(ConfigurationFileTest, VersionOneZeroFilesAreFirmwareOneZero)
{
    const auto saved = CDevType::Create(12, 0, ModelUse::Configuration); // VK20B, code 6013
    QByteArray content;
    {
        const QString path = PathOf(QStringLiteral("old.cfg"));
        SaveConfigurationFile(*saved, path);
        content = Read(path);
    }
    // Version 1.0 had no firmware element; one that is there anyway is not read.
    content.replace("<version>1.5</version>", "<version>1.0</version>");
    // A firmware value is put in only to show that version 1.0 ignores it.
    content.replace("<devver>0</devver>", "<devver>65537</devver>");
    const auto loaded = LoadConfigurationFile(Write(QStringLiteral("old.cfg"), content));
    EXPECT_EQ(typeid(*loaded), typeid(CDevVK20B));
    // A version 1.0 file is read as firmware 0x10000 whatever devver holds, and so loads as
    // CDevVK20B.
    EXPECT_EQ(loaded->GetFirmware(), 0x10000u);
    EXPECT_EQ(loaded->GetModelCode(), 6013);

    // Without any devver element the file still loads as the same class.
    content.replace("<devver>65537</devver>", "");
    EXPECT_EQ(typeid(*LoadConfigurationFile(Write(QStringLiteral("old2.cfg"), content))), typeid(CDevVK20B));
}

TEST_F(ConfigurationFileTest, SavingWhereNoFileCanBeWrittenThrows)
{
    const CDevVK20E device;
    // The folders in the path do not exist, so the file cannot be opened for writing, and saving
    // must throw.
    EXPECT_THROW(SaveConfigurationFile(device, PathOf(QStringLiteral("no/such/dir/x.cfg"))), CPrivateException);
}

} // namespace
