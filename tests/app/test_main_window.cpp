// ctest-label: gui
// The main window with real widgets: the first start in the locale's language, the model
// chooser and the questions before it replaces values, saving and opening configuration files
// through the real file dialogs (answered by the test), the title's origin and modified mark,
// the questions before unsaved changes are dropped, the language switch with Qt's own texts,
// and the keys that must never close the window.

#include "../ui/ModalAnswer.h"

#include "TestProfile.h"

#include "app/ConfigurationFile.h"
#include "app/ModelChoice.h"
#include "app/widgets/CKORVADlg.h"
#include "connection/widgets/CStatusStrip.h"
#include "foundation/CPrivateException.h"
#include "foundation/CResourceDatabase.h"
#include "model/CDevInterface.h"
#include "model/CDevType.h"
#include "ui/CEditText.h"
#include "ui/CParameterListCtrl.h"
#include "widgets/ProgramIcon.h"

#include "KorvaVersion.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <memory>
#include <optional>
#include <vector>

namespace {

QString Message(const char* key)
{
    return CResourceDatabase::Instance().GetMessageText(QString::fromLatin1(key));
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_locale = qgetenv("LC_ALL");
        qputenv("LC_ALL", "C");
    }

    void TearDown() override
    {
        window.reset();
        qputenv("LC_ALL", m_locale);
        CResourceDatabase::Instance().LoadLanguageFile(
            QDir(QStringLiteral(KORVA_PROGRAM_DIR)).filePath(QStringLiteral("English.lng")));
    }

    void Open()
    {
        window = std::make_unique<CKORVADlg>();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QString StoredLanguage() const
    {
        QSettings stored(profile.FilePath(), QSettings::NativeFormat);
        return stored.value(QStringLiteral("Settings/DisplayLanguage")).toString();
    }

    void Command(int id) { QTest::mouseClick(&window->GetCommandButton(id), Qt::LeftButton); }

    void ChooseModel(int position)
    {
        window->GetModelCombo().setCurrentIndex(position);
        emit window->GetModelCombo().activated(position);
    }

    // Edits a parameter the way a user does: Enter on its row, the text, Enter.
    void EditInTheList(const char16_t* parameter, const QString& text)
    {
        CParameterListCtrl& list = window->GetList();
        list.setFocus();
        list.SelectRow(list.RowOfParameter(window->GetCurrentSet()->IndexOf(parameter)));
        QTest::keyClick(&list, Qt::Key_Return);
        CEditText& editor = list.GetEditor().GetTextEditor();
        ASSERT_TRUE(editor.isVisible());
        QTest::keyClicks(&editor, text);
        QTest::keyClick(&editor, Qt::Key_Return);
        ASSERT_EQ(window->GetCurrentSet()->GetParameter(parameter).GetText(), text);
    }

    // A configuration file of model `registryRow` whose tag is `tag`.
    QString MakeFile(const QTemporaryDir& folder, int registryRow, const QString& tag)
    {
        const auto set = CreateChosenModel(registryRow);
        set->GetParameter(u"tag").SetText(tag);
        const QString path = folder.filePath(tag + QStringLiteral(".cfg"));
        SaveConfigurationFile(*set, path);
        return path;
    }

    // Saves or opens `path` through the real file dialog of the command.
    QFileDialog::AcceptMode RunFileCommand(int command, const QString& path, QString* offeredDirectory = nullptr)
    {
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        ModalAnswer<QFileDialog> answer([&](QFileDialog& dialog) {
            mode = dialog.acceptMode();
            EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("cfg"));
            EXPECT_EQ(dialog.nameFilters(), (QStringList{"Configuration files (*.cfg)", "All files (*)"}));
            EXPECT_EQ(dialog.windowTitle(), Message(command == CKORVADlg::kSaveFile ? "tb2" : "tb3"));
            if (offeredDirectory)
                *offeredDirectory = dialog.directory().absolutePath();
            // The dialog lists its directory in the background; a file it has not listed yet
            // cannot be selected in the list, but it can always be typed, as a user would.
            dialog.selectFile(path);
            if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        Command(command);
        EXPECT_EQ(answer.Count(), 1);
        return mode;
    }

    TestProfile profile;
    std::unique_ptr<CKORVADlg> window;

private:
    QByteArray m_locale;
};

TEST_F(MainWindowTest, FirstStartShowsVK20EInTheLocalesLanguage)
{
    struct Case {
        const char* locale;
        const char* file;
        const char* readText;
        const char* modelLabel;
    };
    const Case cases[] = {
        {"C", "English.lng", "Read from Device", "Model"},
        {"ja_JP.UTF-8", "Japanese.lng", "機器から読み込み", "機種"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        qputenv("LC_ALL", c.locale);
        Open();
        EXPECT_EQ(window->GetSettings().GetLanguageFile(), QString::fromLatin1(c.file));
        // A new set: the title has no name of a file or device, only the place of the modified
        // mark.
        EXPECT_EQ(window->windowTitle(), QStringLiteral("KORVA Version " KORVA_PRODUCT_VERSION "[*]"));
        EXPECT_FALSE(window->isWindowModified());
        EXPECT_EQ(window->GetCommandButton(CKORVADlg::kReadDevice).text(), QString::fromUtf8(c.readText));
        EXPECT_EQ(window->findChild<QLabel*>()->text(), QString::fromUtf8(c.modelLabel));
        for (int i = 0; i < CKORVADlg::kCommandCount; ++i) {
            const QToolButton& button = window->GetCommandButton(CKORVADlg::kReadDevice + i);
            EXPECT_EQ(button.text(), Message(QStringLiteral("tb%1").arg(i).toLatin1().constData()));
            EXPECT_EQ(button.property("ctrlId").toInt(), CKORVADlg::kReadDevice + i);
        }

        const QComboBox& models = window->GetModelCombo();
        ASSERT_EQ(models.count(), 6);
        const int rows[] = {0, 1, 2, 15, 18, 21};
        for (int position = 0; position < 6; ++position) {
            EXPECT_EQ(models.itemData(position).toInt(), rows[position]);
            EXPECT_EQ(models.itemText(position), CDevType::GetModelName(rows[position]));
        }
        EXPECT_EQ(models.currentIndex(), 0);
        ASSERT_TRUE(window->GetCurrentSet());
        EXPECT_EQ(window->GetCurrentSet()->GetModelCode(), 6001);
        EXPECT_EQ(window->GetList().GetDevice(), window->GetCurrentSet());
        EXPECT_EQ(window->GetList().GetRowCount(), 7);
        EXPECT_TRUE(window->GetList().hasFocus());
        EXPECT_TRUE(StoredLanguage().isEmpty()) << "nothing is stored before a switch";
        window.reset();
    }
}

TEST_F(MainWindowTest, ChoosingAModelStartsItOverEvenWhenItIsShownAlready)
{
    Open();
    QComboBox& models = window->GetModelCombo();
    models.setFocus();
    QTest::keyClick(&models, Qt::Key_Down);
    EXPECT_EQ(models.currentIndex(), 1);
    EXPECT_EQ(window->GetCurrentSet()->GetModelCode(), 6002);
    EXPECT_EQ(window->GetList().GetDevice(), window->GetCurrentSet());

    // The edit is given up when asked.
    const std::shared_ptr<CDevInterface> edited = window->GetCurrentSet();
    edited->GetParameter(u"port").SetValue(8080);
    ModalAnswer<QMessageBox> discard([](QMessageBox& box) { box.button(QMessageBox::Discard)->click(); });
    models.showPopup();
    QTest::keyClick(models.view(), Qt::Key_Return);
    EXPECT_EQ(discard.Count(), 1);
    EXPECT_NE(window->GetCurrentSet(), edited);
    EXPECT_EQ(window->GetCurrentSet()->GetModelCode(), 6002);
    EXPECT_EQ(window->GetCurrentSet()->GetParameter(u"port").GetText(), QStringLiteral("502"));
    const int portRow = window->GetList().RowOfParameter(window->GetCurrentSet()->IndexOf(u"port"));
    EXPECT_EQ(window->GetList().GetRowText(portRow, CParameterListCtrl::kValueColumn), QStringLiteral("502"));
}

// A wheel turned over the window on its way somewhere else must not replace the set.
TEST_F(MainWindowTest, TheWheelChangesTheModelOnlyWhenTheChooserHasTheFocus)
{
    Open();
    QComboBox& models = window->GetModelCombo();
    const auto turn = [&] {
        QWheelEvent wheel(QPointF(5, 5), models.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&models, &wheel);
    };
    const std::shared_ptr<CDevInterface> before = window->GetCurrentSet();
    ASSERT_TRUE(window->GetList().hasFocus());
    turn();
    EXPECT_EQ(models.currentIndex(), 0);
    EXPECT_EQ(window->GetCurrentSet(), before);
    EXPECT_FALSE(models.hasFocus()) << "the wheel gives the chooser no focus";

    models.setFocus();
    turn();
    EXPECT_EQ(models.currentIndex(), 1);
    EXPECT_EQ(window->GetCurrentSet()->GetModelCode(), 6002);
}

// Values from a file (or a device) and edits are not replaced by a model's defaults without a
// question that names both models; Cancel keeps everything, the chooser included.
TEST_F(MainWindowTest, ChoosingAnotherModelAsksBeforeItDropsValues)
{
    Open();
    QTemporaryDir files;
    const QString path = MakeFile(files, 18, QStringLiteral("site-1")); // VK20C
    RunFileCommand(CKORVADlg::kOpenFile, path);
    const QString vk20c = CDevType::GetModelName(18);
    const QString vk20a = CDevType::GetModelName(1);
    ASSERT_EQ(window->GetModelCombo().currentIndex(), 4);
    const std::shared_ptr<CDevInterface> opened = window->GetCurrentSet();
    const QString status = window->GetStatusStrip().GetMessage();
    EXPECT_EQ(status, QStringLiteral("Opened ") + path);

    struct Case {
        const char* name;
        bool edit;
        QMessageBox::StandardButton answer;
        QString question;
        bool replaced;
    };
    const QString unsaved = CPrivateException::ComposeMessage("ask.unsavedmodel", {vk20c, vk20a});
    const Case cases[] = {
        {"from a file, cancelled", false, QMessageBox::Cancel, CPrivateException::ComposeMessage("ask.model", {vk20c, vk20a, path}), false},
        {"edited, cancelled", true, QMessageBox::Cancel, unsaved, false},
        {"edited, discarded", true, QMessageBox::Discard, unsaved, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.edit)
            window->GetCurrentSet()->GetParameter(u"tag").SetText(QStringLiteral("edited"));
        QStringList questions;
        ModalAnswer<QMessageBox> answer([&](QMessageBox& box) {
            questions << box.text();
            box.button(c.answer)->click();
        });
        ChooseModel(1);
        EXPECT_EQ(questions, QStringList{c.question});
        if (c.replaced) {
            EXPECT_EQ(window->GetCurrentSet()->GetModelCode(), 6002);
            EXPECT_EQ(window->GetModelCombo().currentIndex(), 1);
            EXPECT_TRUE(window->GetStatusStrip().GetMessage().isEmpty()) << "the line told of a set that is gone";
            EXPECT_EQ(window->windowTitle(), QStringLiteral("KORVA Version " KORVA_PRODUCT_VERSION "[*]"));
        } else {
            EXPECT_EQ(window->GetCurrentSet(), opened);
            EXPECT_EQ(window->GetModelCombo().currentIndex(), 4);
            EXPECT_EQ(window->GetStatusStrip().GetMessage(), status);
        }
    }

    // Defaults need no question; Save saves the edits under the name chosen, then goes on.
    {
        MessageBoxAnswer none;
        ChooseModel(4);
        EXPECT_TRUE(none.Texts().isEmpty());
    }
    window->GetCurrentSet()->GetParameter(u"tag").SetText(QStringLiteral("keep-me"));
    const QString saved = files.filePath(QStringLiteral("kept.cfg"));
    ModalAnswer<QMessageBox> save([](QMessageBox& box) { box.button(QMessageBox::Save)->click(); });
    ModalAnswer<QFileDialog> name([&](QFileDialog& dialog) {
        dialog.selectFile(saved);
        if (auto* line = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            line->setText(saved);
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    ChooseModel(1);
    EXPECT_EQ(save.Count(), 1);
    EXPECT_EQ(LoadConfigurationFile(saved)->GetParameter(u"tag").GetText(), QStringLiteral("keep-me"));
    EXPECT_EQ(window->GetCurrentSet()->GetModelCode(), 6002);
}

TEST_F(MainWindowTest, SaveThenOpenRoundTripsEveryOfferedModel)
{
    Open();
    QTemporaryDir files;
    for (int position = 0; position < 6; ++position) {
        SCOPED_TRACE(position);
        {
            // After the first round the set shown came from a file: confirmed.
            MessageBoxAnswer confirm;
            ChooseModel(position);
        }
        CDevInterface& saved = *window->GetCurrentSet();
        saved.GetParameter(u"tag").SetText(QStringLiteral("rt-%1").arg(position));
        const std::vector<std::uint16_t> words = saved.AllWords();
        const std::uint16_t code = saved.GetModelCode();
        const std::uint32_t firmware = saved.GetFirmware();

        // Without a suffix the dialog adds "cfg".
        EXPECT_EQ(RunFileCommand(CKORVADlg::kSaveFile, files.filePath(QStringLiteral("model-%1").arg(position))),
                  QFileDialog::AcceptSave);
        const QString path = files.filePath(QStringLiteral("model-%1.cfg").arg(position));
        ASSERT_TRUE(QFile::exists(path));

        // The set now holds what the file holds: the next model is chosen only when confirmed.
        {
            MessageBoxAnswer confirm;
            ChooseModel((position + 1) % 6);
            ASSERT_EQ(confirm.Texts().size(), 1);
            EXPECT_TRUE(confirm.Texts()[0].contains(path));
        }
        QString offered;
        EXPECT_EQ(RunFileCommand(CKORVADlg::kOpenFile, path, &offered), QFileDialog::AcceptOpen);
        EXPECT_EQ(offered, QDir(files.path()).absolutePath()) << "the last directory is offered";
        EXPECT_EQ(window->GetModelCombo().currentIndex(), position);
        const CDevInterface& loaded = *window->GetCurrentSet();
        EXPECT_EQ(loaded.GetModelCode(), code);
        EXPECT_EQ(loaded.GetFirmware(), firmware);
        EXPECT_EQ(loaded.AllWords(), words);
        EXPECT_EQ(window->GetList().GetDevice(), window->GetCurrentSet());
        EXPECT_EQ(window->GetList().GetRowText(0, CParameterListCtrl::kValueColumn),
                  QStringLiteral("rt-%1").arg(position));
    }
}

TEST_F(MainWindowTest, SaveChecksTheSetBeforeAskingForAFile)
{
    Open();
    ChooseModel(1); // VK20A
    window->GetCurrentSet()->GetParameter(u"wlansecurity").SetValue(1); // a 13-character key
    MessageBoxAnswer boxes;
    ModalAnswer<QFileDialog> files([](QFileDialog& dialog) { dialog.reject(); });
    Command(CKORVADlg::kSaveFile);
    EXPECT_EQ(boxes.Texts(), QStringList{CPrivateException("wlan.wep64err").ErrorText()});
    EXPECT_EQ(boxes.Icons(), QList<QMessageBox::Icon>{QMessageBox::Warning});
    EXPECT_EQ(files.Count(), 0);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, ABrokenFileChangesNothing)
{
    Open();
    ChooseModel(4);
    const std::shared_ptr<CDevInterface> before = window->GetCurrentSet();
    QTemporaryDir files;
    const std::pair<const char*, const char*> broken[] = {
        {"garbage.cfg", "this is no XML"},
        {"language.cfg", "<root><application>KORVA</application><filetype>language</filetype></root>"},
        {"unknown.cfg", "<root><application>KORVA</application><filetype>configuration</filetype>"
                        "<version>1.5</version><device>6009</device><devver>0</devver></root>"},
    };
    for (const auto& [name, content] : broken) {
        SCOPED_TRACE(name);
        QFile file(files.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        MessageBoxAnswer boxes;
        RunFileCommand(CKORVADlg::kOpenFile, file.fileName());
        ASSERT_EQ(boxes.Texts().size(), 1);
        // Which file could not be opened, and why.
        EXPECT_TRUE(boxes.Texts()[0].startsWith(CPrivateException("openerr", file.fileName(), QString()).ErrorText()))
            << boxes.Texts()[0].toStdString();
        EXPECT_GT(boxes.Texts()[0].size(), CPrivateException("openerr", file.fileName(), QString()).ErrorText().size());
        EXPECT_EQ(window->GetCurrentSet(), before);
        EXPECT_EQ(window->GetList().GetDevice(), before);
        EXPECT_EQ(window->GetModelCombo().currentIndex(), 4);
    }
}

// A save that fails says so, with the reason and the file; nothing is taken as saved.
TEST_F(MainWindowTest, ASaveThatFailsSaysTheFileCouldNotBeSaved)
{
    Open();
    QTemporaryDir files;
    // A folder that cannot be made: its parent is a plain file.
    QFile plain(files.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString path = files.filePath(QStringLiteral("plain/settings.cfg"));
    window->GetCurrentSet()->GetParameter(u"tag").SetText(QStringLiteral("edited"));
    MessageBoxAnswer boxes;
    RunFileCommand(CKORVADlg::kSaveFile, path);
    ASSERT_EQ(boxes.Texts().size(), 1);
    const QString text = boxes.Texts()[0];
    EXPECT_TRUE(text.startsWith(QStringLiteral("The file could not be saved."))) << text.toStdString();
    EXPECT_TRUE(text.contains(path)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Not a directory"))) << text.toStdString();
    EXPECT_TRUE(window->GetDocument().IsModified(*window->GetCurrentSet()));
    EXPECT_EQ(window->GetDocument().GetOrigin(), CSetDocument::Origin::Defaults);
    EXPECT_TRUE(window->GetStatusStrip().GetMessage().isEmpty());
}

// The title names the file the set came from, and marks changes made since it was opened or
// saved; a save confirms itself in the status line.
TEST_F(MainWindowTest, TheTitleShowsTheFileAndWhetherTheSetWasChanged)
{
    Open();
    const QString base = QStringLiteral("KORVA Version " KORVA_PRODUCT_VERSION);
    EXPECT_EQ(window->windowTitle(), base + QStringLiteral("[*]"));
    EXPECT_FALSE(window->isWindowModified());

    EditInTheList(u"port", QStringLiteral("8080"));
    EXPECT_TRUE(window->isWindowModified());
    EditInTheList(u"port", QStringLiteral("502"));
    EXPECT_FALSE(window->isWindowModified()) << "the value is back to what it was";
    EditInTheList(u"port", QStringLiteral("8080"));

    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("pump.cfg"));
    RunFileCommand(CKORVADlg::kSaveFile, path);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("pump.cfg[*] - ") + base);
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(window->GetStatusStrip().GetMessage(), QStringLiteral("Saved to ") + path);

    EditInTheList(u"port", QStringLiteral("8081"));
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("pump.cfg[*] - ") + base);
}

// Closing the window, opening a file and reading a device would drop changes that were neither
// saved nor written: each asks first. Cancel, or a save that does not happen, stops the action.
TEST_F(MainWindowTest, UnsavedChangesAreNotDroppedWithoutAQuestion)
{
    Open();
    const QString question = CPrivateException::ComposeMessage("ask.unsaved", {});
    // What each action opens once it goes on.
    struct Action {
        const char* name;
        std::function<void()> start;
        std::function<bool()> wentOn;
    };
    int saveDialogs = 0;
    int openDialogs = 0;
    int connectDialogs = 0;
    ModalAnswer<QDialog> others([&](QDialog& dialog) {
        if (qobject_cast<QMessageBox*>(&dialog))
            return;
        if (auto* file = qobject_cast<QFileDialog*>(&dialog))
            ++(file->acceptMode() == QFileDialog::AcceptSave ? saveDialogs : openDialogs);
        connectDialogs += dialog.inherits("CConnectDialog") ? 1 : 0;
        dialog.reject();
    });
    const Action actions[] = {
        {"open", [&] { Command(CKORVADlg::kOpenFile); }, [&] { return openDialogs == 1; }},
        {"read", [&] { Command(CKORVADlg::kReadDevice); }, [&] { return connectDialogs == 1; }},
        {"close", [&] { window->close(); }, [&] { return !window->isVisible(); }},
    };
    for (const Action& action : actions) {
        SCOPED_TRACE(action.name);
        window->GetCurrentSet()->GetParameter(u"tag").SetText(QStringLiteral("unsaved"));
        for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Save, QMessageBox::Discard}) {
            saveDialogs = openDialogs = connectDialogs = 0;
            QStringList asked;
            ModalAnswer<QMessageBox> box([&](QMessageBox& shown) {
                asked << shown.text();
                shown.button(answer)->click();
            });
            action.start();
            EXPECT_EQ(asked, QStringList{question});
            // Save opens the save dialog, which is cancelled: the action stops as on Cancel.
            EXPECT_EQ(saveDialogs, answer == QMessageBox::Save ? 1 : 0);
            EXPECT_EQ(action.wentOn(), answer == QMessageBox::Discard);
            EXPECT_EQ(window->GetCurrentSet()->GetParameter(u"tag").GetText(), QStringLiteral("unsaved"));
        }
    }
}

// The language button, the only toolbar button without a key of its own, is reached with Tab
// and names itself; after a switch Qt's own texts (the buttons of a question) follow.
TEST_F(MainWindowTest, TheLanguageButtonIsReachedByTabAndQtsTextsFollowTheLanguage)
{
    Open();
    QToolButton& language = window->GetCommandButton(CKORVADlg::kSwitchLanguage);
    window->GetModelCombo().setFocus();
    QTest::keyClick(&window->GetModelCombo(), Qt::Key_Tab);
    EXPECT_TRUE(language.hasFocus());
    EXPECT_EQ(language.accessibleName(), Message("tb5.name"));
    QTest::keyClick(&language, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!window->IsLanguageSwitchPending(), 2000);
    ASSERT_EQ(window->GetCommandButton(CKORVADlg::kReadDevice).text(), QStringLiteral("機器から読み込み"));
    EXPECT_EQ(language.accessibleName(), QStringLiteral("表示言語を英語に切り替える"));

    const auto cancelText = [&] {
        QString text;
        ModalAnswer<QMessageBox> box([&](QMessageBox& shown) {
            text = shown.button(QMessageBox::Cancel)->text();
            shown.button(QMessageBox::Cancel)->click();
        });
        window->GetCurrentSet()->GetParameter(u"tag").SetText(QStringLiteral("unsaved"));
        window->close();
        return text;
    };
    EXPECT_EQ(cancelText(), QStringLiteral("キャンセル"));
    Command(CKORVADlg::kSwitchLanguage);
    QTRY_VERIFY_WITH_TIMEOUT(!window->IsLanguageSwitchPending(), 2000);
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

TEST_F(MainWindowTest, LanguageSwitchesAfterAShortDelayAndIsRemembered)
{
    Open();
    const QToolButton& read = window->GetCommandButton(CKORVADlg::kReadDevice);
    QElapsedTimer clock;
    clock.start();
    Command(CKORVADlg::kSwitchLanguage);
    EXPECT_EQ(read.text(), QStringLiteral("Read from Device")) << "not at once";
    EXPECT_TRUE(window->IsLanguageSwitchPending());
    QTRY_COMPARE_WITH_TIMEOUT(read.text(), QStringLiteral("機器から読み込み"), 2000);
    EXPECT_GE(clock.elapsed(), 90);
    EXPECT_EQ(StoredLanguage(), QStringLiteral("Japanese.lng"));

    // Every text of the window follows.
    const CResourceDatabase& japanese = CResourceDatabase::Instance();
    EXPECT_EQ(japanese.GetLanguageName(), QStringLiteral("日本語"));
    for (int i = 0; i < CKORVADlg::kCommandCount; ++i)
        EXPECT_EQ(window->GetCommandButton(CKORVADlg::kReadDevice + i).text(),
                  japanese.GetMessageText(QStringLiteral("tb%1").arg(i)));
    EXPECT_EQ(window->findChild<QLabel*>()->text(), japanese.GetGuiText(CKORVADlg::kDialogId, CKORVADlg::kModelLabelId));
    for (int position = 0; position < 6; ++position)
        EXPECT_EQ(window->GetModelCombo().itemText(position),
                  CDevType::GetModelName(window->GetModelCombo().itemData(position).toInt()));
    const CDevInterface& shown = *window->GetCurrentSet();
    EXPECT_EQ(window->GetList().GetRowText(0, CParameterListCtrl::kNameColumn),
              shown.GetAt(1).GetName());

    // Two clicks in quick succession come back to where they started.
    Command(CKORVADlg::kSwitchLanguage);
    Command(CKORVADlg::kSwitchLanguage);
    QTRY_VERIFY_WITH_TIMEOUT(!window->IsLanguageSwitchPending(), 2000);
    EXPECT_EQ(read.text(), QStringLiteral("機器から読み込み"));
    EXPECT_EQ(StoredLanguage(), QStringLiteral("Japanese.lng"));

    // The next start uses the stored language.
    window.reset();
    Open();
    EXPECT_EQ(window->GetCommandButton(CKORVADlg::kReadDevice).text(), QStringLiteral("機器から読み込み"));
}

TEST_F(MainWindowTest, AnUnknownStoredLanguageIsReportedAndTheSwitchGoesToJapanese)
{
    QSettings(profile.FilePath(), QSettings::NativeFormat).setValue(QStringLiteral("Settings/DisplayLanguage"),
                                                                     QStringLiteral("Custom.lng"));
    {
        MessageBoxAnswer boxes;
        Open();
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts()[0].contains(QStringLiteral("Custom.lng")));
        EXPECT_EQ(boxes.Icons()[0], QMessageBox::Critical);
    }
    EXPECT_TRUE(window->isVisible()) << "the program goes on";
    Command(CKORVADlg::kSwitchLanguage);
    QTRY_COMPARE_WITH_TIMEOUT(StoredLanguage(), QStringLiteral("Japanese.lng"), 2000);
    EXPECT_EQ(window->GetCommandButton(CKORVADlg::kReadDevice).text(), QStringLiteral("機器から読み込み"));
}

// A language file that cannot be loaded must not leave a window without texts, which could
// not even be switched back: the error shows over English texts, and the switch goes on from
// English.
TEST_F(MainWindowTest, ALanguageThatCannotBeLoadedFallsBackToEnglish)
{
    QSettings(profile.FilePath(), QSettings::NativeFormat).setValue(QStringLiteral("Settings/DisplayLanguage"),
                                                                     QStringLiteral("Missing.lng"));
    QStringList languageBehindTheBox;
    {
        ModalAnswer<QMessageBox> box([&](QMessageBox& shown) {
            languageBehindTheBox << CResourceDatabase::Instance().GetLanguageName() + u':' + shown.text().section(u'\n', 0, 0);
            shown.accept();
        });
        Open();
    }
    EXPECT_EQ(languageBehindTheBox, QStringList{QStringLiteral("English:Can't read resource file \"Missing.lng\".")});
    for (int command = CKORVADlg::kReadDevice; command < CKORVADlg::kReadDevice + CKORVADlg::kCommandCount; ++command)
        EXPECT_EQ(window->GetCommandButton(command).text(), Message(("tb" + std::to_string(command - CKORVADlg::kReadDevice)).c_str()));
    EXPECT_EQ(window->GetModelCombo().itemText(0), QStringLiteral("VK20E (wired LAN)"));
    EXPECT_FALSE(window->GetList().GetRowText(0, CParameterListCtrl::kNameColumn).isEmpty());
    EXPECT_EQ(window->GetSettings().GetLanguageFile(), QStringLiteral("English.lng"));
    EXPECT_EQ(StoredLanguage(), QStringLiteral("Missing.lng")) << "only the language command stores the setting";

    Command(CKORVADlg::kSwitchLanguage);
    QTRY_COMPARE_WITH_TIMEOUT(StoredLanguage(), QStringLiteral("Japanese.lng"), 2000);
    Command(CKORVADlg::kSwitchLanguage);
    QTRY_COMPARE_WITH_TIMEOUT(StoredLanguage(), QStringLiteral("English.lng"), 2000);
}

// The window starts within the room the screen leaves free, however wide its toolbar's texts
// are; the buttons span it evenly where a sixth of it holds every text, else each keeps the room
// its text needs and the band scrolls. Made as small as it goes, nothing overlaps.
TEST_F(MainWindowTest, TheWindowFitsTheScreenAndNothingOverlapsAtItsLeastSize)
{
    Open();
    const QRect room = window->screen()->availableGeometry();
    const auto checkToolbar = [&] {
        int widest = 0;
        int total = 0;
        for (int command = CKORVADlg::kReadDevice; command < CKORVADlg::kReadDevice + CKORVADlg::kCommandCount; ++command) {
            const QToolButton& button = window->GetCommandButton(command);
            EXPECT_GE(button.width(), button.sizeHint().width()) << "a text is cut: " << button.text().toStdString();
            widest = std::max(widest, button.sizeHint().width());
            total += button.width();
        }
        if (widest * CKORVADlg::kCommandCount <= window->width()) {
            for (int command = CKORVADlg::kReadDevice; command < CKORVADlg::kReadDevice + CKORVADlg::kCommandCount; ++command)
                EXPECT_EQ(window->GetCommandButton(command).width(), window->width() / CKORVADlg::kCommandCount);
        }
        auto* band = window->findChild<QScrollArea*>();
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(band->horizontalScrollBar()->isVisible(), total > window->width());
    };
    for (const char* language : {"English", "Japanese"}) {
        SCOPED_TRACE(language);
        EXPECT_LE(window->width(), room.width());
        EXPECT_LE(window->height(), room.height());
        checkToolbar();

        window->resize(window->minimumSize());
        QTest::qWait(0);
        checkToolbar();
        const QList<QWidget*> parts{window->findChild<QScrollArea*>(), window->findChild<QLabel*>(), &window->GetModelCombo(),
                                    &window->GetList(), &window->GetStatusStrip()};
        for (int i = 0; i < parts.size(); ++i) {
            const QRect place(parts[i]->mapTo(window.get(), QPoint(0, 0)), parts[i]->size());
            EXPECT_TRUE(window->rect().contains(place)) << i;
            EXPECT_FALSE(place.isEmpty()) << i;
            for (int j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(place.intersects(QRect(parts[j]->mapTo(window.get(), QPoint(0, 0)), parts[j]->size()))) << i << " " << j;
        }
        EXPECT_GE(window->GetModelCombo().width(), window->GetModelCombo().minimumSizeHint().width());
        EXPECT_LE(window->minimumWidth(), room.width());

        Command(CKORVADlg::kSwitchLanguage);
        QTRY_VERIFY_WITH_TIMEOUT(!window->IsLanguageSwitchPending(), 2000);
        window->resize(room.size());
    }
}

// The title bar and the task bar show the program's icon, not a generic one.
TEST_F(MainWindowTest, TheWindowShowsTheProgramsIcon)
{
    Open();
    EXPECT_FALSE(ProgramIcon().pixmap(32, 32).isNull());
    // Set once the window has been painted.
    QTRY_VERIFY_WITH_TIMEOUT(!window->windowIcon().pixmap(32, 32).isNull(), 2000);
}

TEST_F(MainWindowTest, EnterAndEscapeNeverCloseTheWindow)
{
    Open();
    CParameterListCtrl& list = window->GetList();
    QComboBox& models = window->GetModelCombo();
    models.setFocus();
    QTest::keyClick(&models, Qt::Key_Return);
    QTest::keyClick(&models, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(list.IsEditing());

    // Enter on the list edits the selected row; Escape drops the edit.
    list.setFocus();
    list.SelectRow(list.RowOfParameter(window->GetCurrentSet()->IndexOf(u"port")));
    QTest::keyClick(&list, Qt::Key_Return);
    CEditText& editor = list.GetEditor().GetTextEditor();
    ASSERT_TRUE(editor.isVisible());
    QTest::keyClicks(&editor, QStringLiteral("9"));
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(window->GetCurrentSet()->GetParameter(u"port").GetText(), QStringLiteral("502"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(list.hasFocus());

    // Only a close request ends it, with the result 0 and no question.
    ModalAnswer<QDialog> questions([](QDialog& dialog) { dialog.reject(); });
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), 0);
    EXPECT_EQ(questions.Count(), 0);
}

// Read, write and monitor start with the connect step; cancelling it ends the command with
// nothing changed, no progress window and no message.
TEST_F(MainWindowTest, CancellingTheConnectStepEndsTheDeviceCommand)
{
    Open();
    const std::shared_ptr<CDevInterface> before = window->GetCurrentSet();
    int connectDialogs = 0;
    ModalAnswer<QDialog> anything([&](QDialog& dialog) {
        connectDialogs += dialog.inherits("CConnectDialog") ? 1 : 0;
        dialog.reject();
    });
    for (const int command : {CKORVADlg::kReadDevice, CKORVADlg::kWriteDevice, CKORVADlg::kMonitor}) {
        Command(command);
        QTest::qWait(30);
    }
    EXPECT_EQ(anything.Count(), 3);
    EXPECT_EQ(connectDialogs, 3);
    EXPECT_EQ(window->GetCurrentSet(), before);
    EXPECT_FALSE(QSettings(profile.FilePath(), QSettings::NativeFormat).contains(QStringLiteral("ComSettings/Mode")));
    EXPECT_TRUE(window->isVisible());
}

} // namespace
