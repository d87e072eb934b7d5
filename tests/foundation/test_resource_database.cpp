// ctest-label: integration
// Language files: the identity test, the load error, and every kind of lookup including both
// list forms and their fallbacks.

#include "foundation/CPrivateException.h"
#include "foundation/CResourceDatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Each load checks the root element, the application, the file type and a non-empty language name;
// the rejection cases change exactly these. The parameter has two kinds of list. "short" uses the
// short form, where a text's name is its value. "items" uses the item form, with a value and a
// text, plus one short-form entry. Item "1" has the value " -5x", which is read as -5.
constexpr char kLanguageFile[] = R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <application>KORVA</application>
  <filetype>language</filetype>
  <language>Test</language>
  <gui name="129"><text name="0">Connect</text><text name="1001">Cable</text></gui>
  <message><text name="greet">Hello %1, you are %2!d!</text><text name="blank"></text></message>
  <parameter name="VK20E">
    <text name="lname">Wired model</text>
    <list name="short"><text name="0">Off</text><text name="1">On</text></list>
    <list name="items">
      <item name="0"><value>9600</value><text>9600 bit/s</text></item>
      <item name="1"><value> -5x</value><text>odd</text></item>
      <text name="3">short-form three</text>
    </list>
  </parameter>
</root>
)";

// Each test gets its own temporary directory and a fresh database, so no loaded document or
// written file carries over between tests.
class ResourceDatabase : public ::testing::Test {
protected:
    // Returns the full path, which the tests later expect to see word for word in error messages.
    // A failed open is only a non-fatal expectation, so the following load still runs and reports
    // the problem itself. The QFile closes when it leaves scope, before the path is handed out.
    QString Write(const char* name, const QByteArray& contents)
    {
        const QString path = QDir(m_dir.path()).filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }
    QTemporaryDir m_dir;
    CResourceDatabase m_db;
};

// A missing control id or message key gives an empty string instead of an exception. Placeholders
// such as %1 and %2!d! come back unexpanded.
TEST_F(ResourceDatabase, LooksUpDialogMessageAndParameterTexts)
{
    m_db.LoadLanguageFile(Write("t.lng", kLanguageFile));
    EXPECT_EQ(m_db.GetLanguageName(), QStringLiteral("Test"));
    EXPECT_EQ(m_db.GetGuiText(129, 0), QStringLiteral("Connect"));
    EXPECT_EQ(m_db.GetGuiText(129, 1001), QStringLiteral("Cable"));
    EXPECT_EQ(m_db.GetGuiText(129, 1002), QString());
    EXPECT_EQ(m_db.GetMessageText(u"greet"), QStringLiteral("Hello %1, you are %2!d!"));
    EXPECT_EQ(m_db.GetMessageText(u"absent"), QString());
    EXPECT_EQ(m_db.GetMessageText(u"it's"), QString()) << "a quote in a key must not break the lookup";
    EXPECT_EQ(m_db.GetParameterText(QStringLiteral("VK20E"), QStringLiteral("lname")), QStringLiteral("Wired model"));
}

TEST_F(ResourceDatabase, ResolvesBothListForms)
{
    m_db.LoadLanguageFile(Write("t.lng", kLanguageFile));
    const QString s = QStringLiteral("VK20E");
    struct TextCase { const char* list; int value; const char* text; };
    // Texts are found by value, not by entry name. In "items", 9600 matches the item whose <value>
    // is 9600, while 0 matches nothing although an item is named "0". The short-form entry named 3
    // is still found inside the item-form list.
    for (const TextCase c : {TextCase{"short", 0, "Off"}, TextCase{"short", 1, "On"}, TextCase{"short", 2, ""},
                             TextCase{"items", 9600, "9600 bit/s"}, TextCase{"items", 0, ""},
                             TextCase{"items", 3, "short-form three"}, TextCase{"missing", 0, ""}}) {
        EXPECT_EQ(m_db.GetListItemText(s, QString::fromUtf8(c.list), c.value), QString::fromUtf8(c.text))
            << c.list << " " << c.value;
    }
    struct ValueCase { const char* list; int index; int value; };
    // The index is matched against the entry's name, not its position. "items" 3 yields the
    // short-form entry's name, 3, even though that entry is third. "items" 2 has no entry so named
    // and gives -1, as does a missing list or short index.
    for (const ValueCase c : {ValueCase{"short", 0, 0}, ValueCase{"short", 1, 1}, ValueCase{"short", 2, -1},
                              ValueCase{"items", 0, 9600}, ValueCase{"items", 1, -5}, ValueCase{"items", 3, 3},
                              ValueCase{"items", 2, -1}, ValueCase{"missing", 0, -1}}) {
        EXPECT_EQ(m_db.GetListItemValue(s, QString::fromUtf8(c.list), c.index), c.value) << c.list << " " << c.index;
    }
}

TEST_F(ResourceDatabase, RefusesFilesThatAreNotLanguageFiles)
{
    struct Case { const char* what; QByteArray contents; const char* cause; };
    const Case cases[] = {
        {"other root", QByteArray(kLanguageFile).replace("<root>", "<lang>").replace("</root>", "</lang>"), "Illegal format"},
        {"other application", QByteArray(kLanguageFile).replace(">KORVA<", ">OTHER<"), "Illegal format"},
        {"other file type", QByteArray(kLanguageFile).replace(">language<", ">config<"), "Illegal format"},
        {"empty language", QByteArray(kLanguageFile).replace("<language>Test</language>", "<language></language>"), "Illegal format"},
        {"not XML", "<root><application>", "line: "},
    };
    for (const Case& c : cases) {
        // A rejected document can stay loaded (see the next test), so each case starts from an
        // empty database.
        m_db.ResetDatabase();
        try {
            m_db.LoadLanguageFile(Write("bad.lng", c.contents));
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const CPrivateException& error) {
            // Every failure is reported as this fixed first line followed by the cause. "Illegal
            // format" is the cause for identity failures; "line: " starts the cause for parse
            // errors.
            const QString expectedStart = QStringLiteral("Can't read resource file \"%1\".\n").arg(QDir(m_dir.path()).filePath(QStringLiteral("bad.lng")));
            EXPECT_TRUE(error.ErrorText().startsWith(expectedStart)) << c.what << ": " << error.ErrorText().toStdString();
            EXPECT_TRUE(error.ErrorText().mid(expectedStart.size()).startsWith(QString::fromUtf8(c.cause))) << c.what;
        }
    }
}

// A file that cannot be parsed leaves the old document untouched. A file that parses but fails
// identity replaces the document, as QueryText shows by reading "OTHER". Even so, GetLanguageName
// still returns the last accepted name.
TEST_F(ResourceDatabase, KeepsTheOldDocumentWhenAFileCannotBeParsedButNotWhenItFailsIdentity)
{
    m_db.LoadLanguageFile(Write("good.lng", kLanguageFile));
    EXPECT_THROW(m_db.LoadLanguageFile(Write("broken.lng", "<root")), CPrivateException);
    EXPECT_EQ(m_db.GetLanguageName(), QStringLiteral("Test"));

    EXPECT_THROW(m_db.LoadLanguageFile(Write("other.lng", QByteArray(kLanguageFile).replace(">KORVA<", ">OTHER<"))),
                 CPrivateException);
    EXPECT_EQ(m_db.GetLanguageName(), QStringLiteral("Test")) << "the rejected document stays loaded";
    EXPECT_EQ(m_db.QueryText(QStringLiteral("/root/application")), QStringLiteral("OTHER"));
}

// The relative name is reported as given, not resolved. A missing file fails with a parse-style
// cause that starts with "line: ".
TEST_F(ResourceDatabase, NamesTheFileAsTheCallerGaveIt)
{
    try {
        m_db.LoadLanguageFile(QStringLiteral("NoSuchLanguage.lng"));
        FAIL();
    } catch (const CPrivateException& error) {
        EXPECT_TRUE(error.ErrorText().startsWith(QStringLiteral("Can't read resource file \"NoSuchLanguage.lng\".\nline: ")))
            << error.ErrorText().toStdString();
    }
}

} // namespace
