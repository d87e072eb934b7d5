// ctest-label: unit
// What the main window runs in the core: its title, the state of the set shown (where it came
// from, whether it was changed), the language toggle and the trace lines of a language load,
// Qt's own texts in the display language, the file dialogs' filters in both forms the language
// file may use, the offered models and the search for the chooser entry that fits a loaded set,
// the lines of the progress window and status strip, and the byte count of the text editor's
// counter.

#include "app/AttemptFailureText.h"
#include "app/CQtTranslation.h"
#include "app/CSetDocument.h"
#include "app/DisplayLanguage.h"
#include "app/FileDialogFilter.h"
#include "app/ModelChoice.h"
#include "app/TransferOutcome.h"
#include "app/Utf8ByteCount.h"
#include "app/WindowTitle.h"
#include "app/WriteState.h"
#include "foundation/CDebugTrace.h"
#include "foundation/CException.h"
#include "foundation/CPrivateException.h"
#include "foundation/CResourceDatabase.h"
#include "model/CDevInterface.h"
#include "model/CDevType.h"

#include "KorvaVersion.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <functional>

namespace {

QString EnglishFile()
{
    return QDir(QStringLiteral(KORVA_PROGRAM_DIR)).filePath(QStringLiteral("English.lng"));
}

TEST(MainWindowCore, TitleFromProductNameAndVersion)
{
    EXPECT_EQ(BuildWindowTitle(QStringLiteral("KORVA"), QStringLiteral("1.5.33")), QStringLiteral("KORVA Version 1.5.33"));
    EXPECT_EQ(BuildWindowTitle(QString(), QStringLiteral("1.5.33")), QString());
    EXPECT_EQ(BuildWindowTitle(QStringLiteral("KORVA"), QString()), QString());
    EXPECT_EQ(BuildWindowTitle(), QStringLiteral("KORVA Version " KORVA_PRODUCT_VERSION));
}

// Where the set came from and whether it changed since decide the questions before it is
// replaced and the title's parts.
TEST(MainWindowCore, TheSetsStateFollowsItsOriginAndItsChanges)
{
    const QString base = QStringLiteral("KORVA Version 1.5.33");
    const std::shared_ptr<CDevInterface> set = CreateChosenModel(18); // VK20C
    CSetDocument document;
    document.StartNew(*set);
    EXPECT_EQ(document.GetOrigin(), CSetDocument::Origin::Defaults);
    EXPECT_FALSE(document.IsModified(*set));
    EXPECT_FALSE(document.HoldsValues(*set)) << "defaults are had again by choosing the model";
    EXPECT_EQ(document.WindowTitle(base), QStringLiteral("KORVA Version 1.5.33[*]"));

    CParInterface& tag = set->GetParameter(u"tag");
    const QString before = tag.GetText();
    tag.SetText(QStringLiteral("pump-7"));
    EXPECT_TRUE(document.IsModified(*set));
    EXPECT_TRUE(document.HoldsValues(*set));
    tag.SetText(before);
    EXPECT_FALSE(document.IsModified(*set)) << "a value put back is no change";

    // Opened, saved, read or written: the set holds what its source holds, and is worth keeping.
    struct Case {
        const char* name;
        std::function<void()> take;
        CSetDocument::Origin origin;
        const char* title;
    };
    const Case cases[] = {
        {"file", [&] { document.TakeFile(*set, QStringLiteral("/tmp/site a/pump.cfg")); }, CSetDocument::Origin::File,
         "pump.cfg[*] - KORVA Version 1.5.33"},
        {"device", [&] { document.TakeDevice(*set, QStringLiteral("127.0.0.1:5020")); }, CSetDocument::Origin::Device,
         "127.0.0.1:5020[*] - KORVA Version 1.5.33"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag.SetText(QStringLiteral("edited"));
        c.take();
        EXPECT_EQ(document.GetOrigin(), c.origin);
        EXPECT_FALSE(document.IsModified(*set));
        EXPECT_TRUE(document.HoldsValues(*set));
        EXPECT_EQ(document.WindowTitle(base), QString::fromUtf8(c.title));
        tag.SetText(QStringLiteral("edited again"));
        EXPECT_TRUE(document.IsModified(*set));
    }

    // Another model's set is a change whatever its words.
    const std::shared_ptr<CDevInterface> other = CreateChosenModel(21); // VK20CF
    document.TakeFile(*set, QStringLiteral("pump.cfg"));
    EXPECT_TRUE(document.IsModified(*other));
}

TEST(MainWindowCore, LanguageToggle)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Japanese.lng", "English.lng"},
        {"English.lng", "Japanese.lng"},
        {"Custom.lng", "Japanese.lng"},
        {"japanese.lng", "Japanese.lng"}, // the name is compared exactly
        {"", "Japanese.lng"},
    };
    for (const auto& [current, next] : cases)
        EXPECT_EQ(NextLanguageFile(QString::fromLatin1(current)), QString::fromLatin1(next)) << current;
}

TEST(MainWindowCore, LanguageLoadWritesOneTraceLine)
{
    QStringList lines;
    const CTraceListenerScope listener([&lines](const QString& line) { lines << line; });
    const QString english = QDir(QStringLiteral(KORVA_PROGRAM_DIR)).filePath(QStringLiteral("English.lng"));

    LoadDisplayLanguage(english);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("Language file loaded: %1 (English)\n").arg(english));

    lines.clear();
    EXPECT_THROW(LoadDisplayLanguage(QStringLiteral("/nonexistent/Missing.lng")), CException);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Language file not loaded: "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Missing.lng")));
    // The failed load kept the previous document.
    EXPECT_EQ(CResourceDatabase::Instance().GetLanguageName(), QStringLiteral("English"));
}

// Without Qt's translations a Japanese window would ask its questions with English buttons.
TEST(MainWindowCore, QtsOwnTextsFollowTheDisplayLanguage)
{
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    struct Case {
        const char* file;
        const char* locale;
        const char* cancelText;
    };
    const Case cases[] = {
        {"Japanese.lng", "ja", "キャンセル"},
        {"English.lng", "en", "Cancel"},
    };
    CQtTranslation translation;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LoadDisplayLanguage(QDir(QStringLiteral(KORVA_PROGRAM_DIR)).filePath(QString::fromLatin1(c.file)));
        EXPECT_EQ(DisplayLanguageLocale(), QString::fromLatin1(c.locale));
        translation.Apply(DisplayLanguageLocale());
        EXPECT_EQ(cancel(), QString::fromUtf8(c.cancelText));
    }
    {
        CQtTranslation japanese;
        ASSERT_TRUE(japanese.Apply(QStringLiteral("ja")));
        EXPECT_EQ(cancel(), QStringLiteral("キャンセル"));
    }
    EXPECT_EQ(cancel(), QStringLiteral("Cancel")) << "the translations leave with their owner";
    EXPECT_FALSE(translation.Apply(QString()));
    LoadDisplayLanguage(EnglishFile());
}

TEST(MainWindowCore, FileDialogFiltersFromEitherForm)
{
    const std::pair<const char*, QStringList> cases[] = {
        {"Configuration files (*.cfg);;All files (*)", {"Configuration files (*.cfg)", "All files (*)"}},
        {"Configuration files (*.cfg)|*.cfg|All files (*.*)|*.*|", {"Configuration files (*.cfg)", "All files (*)"}},
        {"Configuration files|*.cfg;*.xml|", {"Configuration files (*.cfg *.xml)"}},
        {"Configuration files (*.txt)|*.cfg", {"Configuration files (*.cfg)"}},
        {"|*.cfg|", {"(*.cfg)"}},
        {"Only a description|", {"Only a description"}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(FileDialogFilters(QString::fromUtf8(text)), expected) << text;
}

TEST(MainWindowCore, OfferedModelsInChooserOrder)
{
    const std::vector<ModelChoice> choices = OfferedModelChoices();
    std::vector<int> rows;
    for (const ModelChoice& choice : choices) {
        rows.push_back(choice.registryRow);
        EXPECT_EQ(choice.displayName, CDevType::GetModelName(choice.registryRow));
    }
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 15, 18, 21}));

    // A new set of each is at the lowest firmware of its row, and is found again at its place.
    for (std::size_t position = 0; position < choices.size(); ++position) {
        const auto device = CreateChosenModel(choices[position].registryRow);
        const DevTypeEntry& entry = CDevType::Entries()[static_cast<std::size_t>(choices[position].registryRow)];
        EXPECT_EQ(device->GetModelCode(), entry.modelCode);
        EXPECT_EQ(device->GetFirmware(), entry.firmwareMinimum);
        EXPECT_EQ(FindModelChoice(*device), static_cast<int>(position));
    }
}

TEST(MainWindowCore, ChooserEntryOfASetReadFromADeviceOrFile)
{
    struct Case {
        std::uint32_t code;
        std::uint32_t firmware;
        int position;
    };
    const Case cases[] = {
        {4011, 0x10000, 0},  // an older VK20E code of the same family
        {5012, 0x20003, 1},  // VK20A
        {4013, 0x10000, 2},  // VK20B up to firmware 1.0
        {4013, 0x10001, 3},  // VK20B_2 from firmware 1.1
        {6004, 0, 4},        // the first VK20C code
        {5114, 0x10000, 5},  // VK20CF
    };
    for (const Case& c : cases) {
        const auto device = CDevType::CreateFor(c.code, c.firmware, ModelUse::Configuration);
        ASSERT_TRUE(device) << c.code;
        EXPECT_EQ(FindModelChoice(*device), c.position) << c.code << " " << c.firmware;
    }
    // A code of no offered family keeps the chooser as it is.
    auto stranger = CreateChosenModel(0);
    stranger->SetModelCode(6009);
    EXPECT_EQ(FindModelChoice(*stranger), -1);
}

// A request tried again is told while the next attempt runs; after the last one the error
// speaks for itself.
TEST(MainWindowCore, AttemptFailureLines)
{
    struct Case {
        CModbusInterface::AttemptFailure failure;
        const char* text;
    };
    const Case cases[] = {
        {{1, 3, true}, "No answer from the device, trying again (attempt 2 of 3)"},
        {{2, 3, true}, "No answer from the device, trying again (attempt 3 of 3)"},
        {{4, 10, false}, "The device's answer could not be used, trying again (attempt 5 of 10)"},
        {{3, 3, true}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AttemptFailureText(c.failure), QString::fromUtf8(c.text)) << c.text;
}

// After a write that stopped early the user learns what the device holds and what to do, in
// the status line as after korva-cli's write.
TEST(MainWindowCore, AnUnfinishedWriteTellsWhatTheDeviceHolds)
{
    const WriteState inWriteMode{3, 24, true};
    EXPECT_TRUE(inWriteMode.ChangedTheDevice());
    EXPECT_EQ(inWriteMode.Report(), QStringLiteral("3 of 24 parameters were written to the device.\n")
                                          + CPrivateException::ComposeMessage("cli.writemode", {}));
    EXPECT_EQ((WriteState{0, 24, false}).Report(), QStringLiteral("0 of 24 parameters were written to the device."));
    EXPECT_FALSE((WriteState{0, 24, false}).ChangedTheDevice());
    EXPECT_TRUE((WriteState{0, 24, true}).ChangedTheDevice());

    TransferOutcome outcome{true, CDeviceTask::Outcome::Cancelled, 24, QStringLiteral("127.0.0.1:5020"), std::chrono::milliseconds(4200), {}};
    EXPECT_EQ(outcome.Text(), QStringLiteral("Cancelled after 4.2 s (127.0.0.1:5020)"));
    outcome.unfinishedWrite = inWriteMode;
    EXPECT_EQ(outcome.Text(), QStringLiteral("Cancelled after 4.2 s (127.0.0.1:5020): 3 of 24 parameters were written to the device. ")
                                  + CPrivateException::ComposeMessage("cli.writemode", {}));
    outcome.outcome = CDeviceTask::Outcome::Failed;
    EXPECT_TRUE(outcome.Text().startsWith(QStringLiteral("Write to 127.0.0.1:5020 failed after 4.2 s: 3 of 24 ")));
}

TEST(MainWindowCore, ByteCountIsTheUtf8Length)
{
    EXPECT_EQ(Utf8ByteCount(QString()), 0);
    EXPECT_EQ(Utf8ByteCount(QStringLiteral("abc")), 3);
    EXPECT_EQ(Utf8ByteCount(QString::fromUtf8("é")), 2);
    EXPECT_EQ(Utf8ByteCount(QString::fromUtf8("設定")), 6);
    EXPECT_EQ(Utf8ByteCount(QString::fromUtf8("😀")), 4);
    EXPECT_EQ(Utf8ByteCount(QString(2000, u'x')), 1023);
}

} // namespace
