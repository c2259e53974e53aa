// Switching the language while the program runs: every screen, open or not,
// reads exactly as it would had the program started in that language.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "tests/ui_lang/lang_fixture.h"

namespace rindel::ui::testing {
namespace {

class Switching : public LanguageTest {};

// The screens built in English and the screens built in Japanese and then
// switched must agree on every text; and switching back gives the Japanese
// screens as they were. A caption the switch misses shows up here.
TEST_F(Switching, AnySwitchReadsAsAStartInThatLanguage) {
  setLanguage(Language::English);
  SetUp();
  startTitleNow();
  const auto english = shownTexts();

  setLanguage(Language::Japanese);
  SetUp();
  startTitleNow();
  const auto japanese = shownTexts();
  ASSERT_NE(english, japanese);

  setLanguage(Language::English);
  const auto switched = shownTexts();
  for (const auto& [where, text] : english) {
    const auto it = switched.find(where);
    EXPECT_TRUE(it != switched.end() && it->second == text)
        << where << ": \"" << (it == switched.end() ? std::string("(none)") : it->second) << "\", started in English \""
        << text << "\"";
  }
  EXPECT_EQ(switched.size(), english.size());

  setLanguage(Language::Japanese);
  EXPECT_EQ(shownTexts(), japanese);
}

// The choice made on a play screen during a round, with a dialog open on
// top: the dialog, the message box over it, the menus and the title of the
// screen beneath all change at once; shortcuts and accelerators still work.
TEST_F(Switching, FromThePlayScreenWithDialogsOpen) {
  startTitleNow();
  MenuForm->two1()->click();
  ASSERT_TRUE(MainForm->isVisible());
  QApplication::setActiveWindow(MainForm);
  ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
  QTest::keyClick(MainForm, Qt::Key_F1, Qt::ControlModifier);
  ASSERT_EQ(game().viewOf(Screen::Versus).stage, "1");
  QAction* english = MainForm->item(QStringLiteral("languageEn"));
  ASSERT_NE(english, nullptr);

  struct {
    bool switched = false;
    QString editorTitle, editorHint, editorLabel, message;
  } seen;
  ModalWatch watch([&](QWidget* modal) {
    // OK is pressed from the event loop: the refusal's message box would
    // otherwise open inside this watch's own tick, which then cannot come again.
    auto pressOk = [] {
      QTimer::singleShot(0, St15Form, [] {
        QTest::mouseClick(St15Form->findChild<QPushButton*>(QStringLiteral("return1")), Qt::LeftButton);
      });
    };
    // The game's message box holds nothing up: it stands beside the editor.
    QMessageBox* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr && !openMessages().empty()) box = openMessages().front();
    if (modal == St15Form && box == nullptr && !seen.switched) {
      St15Form->findChild<QComboBox*>(QStringLiteral("pa11"))->setEditText(QStringLiteral("0"));
      pressOk();
    } else if (box != nullptr && !seen.switched) {
      EXPECT_EQ(box->text(), QStringLiteral("範囲ﾁｪｯｸｴﾗｰ."));
      english->trigger();  // as the player would, were the menu in reach
      seen.switched = true;
      seen.message = box->text();
      seen.editorTitle = St15Form->windowTitle();
      seen.editorHint = St15Form->findChild<QPushButton*>(QStringLiteral("return1"))->toolTip();
      seen.editorLabel = caption(St15Form, "Label33");
      box->done(QMessageBox::Ok);
    } else if (modal == St15Form && box == nullptr && seen.switched) {
      St15Form->findChild<QComboBox*>(QStringLiteral("pa11"))->setEditText(QStringLiteral("1"));
      pressOk();
    }
  });
  MainForm->item(QStringLiteral("st15sl"))->trigger();  // returns once the editor is closed

  ASSERT_TRUE(seen.switched);
  EXPECT_EQ(seen.message, QStringLiteral("Out of range."));
  EXPECT_EQ(seen.editorTitle, QStringLiteral("Rindel Ver1.0 - Original stage settings"));
  EXPECT_EQ(seen.editorHint, QStringLiteral("Back to the game"));
  EXPECT_EQ(seen.editorLabel, QStringLiteral("Enter digits from 1 to 9"));
  EXPECT_EQ(language(), Language::English);
  EXPECT_EQ(MainForm->windowTitle(), QStringLiteral("Rindel Ver1.0 - Versus"));
  EXPECT_EQ(MainForm->item(QStringLiteral("game1"))->text(), QStringLiteral("&Game"));
  EXPECT_EQ(MainForm->item(QStringLiteral("option1"))->text(), QStringLiteral("&Options"));
  EXPECT_EQ(MainForm->item(QStringLiteral("help1"))->text(), QStringLiteral("&Help"));
  EXPECT_EQ(MainForm->item(QStringLiteral("stage14"))->text(), QStringLiteral("Stage 14"));
  EXPECT_EQ(MainForm->item(QStringLiteral("stage14"))->shortcut(), QKeySequence(QStringLiteral("Shift+F4")));
  EXPECT_EQ(SubForm->item(QStringLiteral("playsl"))->text(), QStringLiteral("Choose player"));
  EXPECT_EQ(MenuForm->one1()->text(), QStringLiteral("&Training"));
  EXPECT_EQ(caption(Mw1Form, "Labell6"), QStringLiteral("and choose a stage."));
  // The round went on beneath, and the keys still reach it.
  EXPECT_EQ(game().viewOf(Screen::Versus).stage, "1");
  QApplication::setActiveWindow(MainForm);
  ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
  QTest::keyClick(MainForm, Qt::Key_F2, Qt::ControlModifier);
  EXPECT_EQ(game().viewOf(Screen::Versus).stage, "2");
  // The English accelerator opens the game menu.
  QTest::keyClick(MainForm, Qt::Key_G, Qt::AltModifier);
  QMenu* gameMenu = MainForm->findChild<QMenu*>(QStringLiteral("game1"));
  EXPECT_TRUE(QTest::qWaitFor([gameMenu] { return gameMenu->isVisible(); }, 2000));
  gameMenu->close();
  // The check marks of every language menu follow the language shown.
  QMenu* titleLanguages = MenuForm->popupMenu()->findChild<QMenu*>(QStringLiteral("languagesl"));
  ASSERT_NE(titleLanguages, nullptr);
  emit titleLanguages->aboutToShow();
  EXPECT_TRUE(titleLanguages->findChild<QAction*>(QStringLiteral("languageEn"))->isChecked());
  EXPECT_FALSE(titleLanguages->findChild<QAction*>(QStringLiteral("languageJa"))->isChecked());
}

// The how-to-play text has an English twin; typing into either text
// survives switching away and back.
TEST_F(Switching, HowToPlayTextFollowsTheLanguage) {
  writeFile("Velmo.en.txt", "How to play\n");
  startTitleNow();
  QPlainTextEdit* memo = HelpForm->memo();
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("遊び方"));
  memo->appendPlainText(QStringLiteral("メモ"));
  setLanguage(Language::English);
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("How to play"));
  memo->appendPlainText(QStringLiteral("a note"));
  setLanguage(Language::Japanese);
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("遊び方\nメモ"));
  setLanguage(Language::English);
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("How to play\na note"));
}

// The how-to-play screen is built only when first needed: a switch of
// language before that shows it as it would have followed the switch.
TEST_F(Switching, HowToPlayTextReadBeforeItsScreenFollowsASwitchMadeMeanwhile) {
  writeFile("Velmo.en.txt", "How to play\n");
  startTitleNow();
  ASSERT_FALSE(HelpForm.built());
  setLanguage(Language::English);
  QPlainTextEdit* memo = HelpForm->memo();
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("How to play"));
  setLanguage(Language::Japanese);
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("遊び方"));
}

// The shipped twin tells the same: section for section, in the same order.
TEST(HowToPlayTwin, HasEverySectionOfTheJapaneseText) {
  auto headings = [](const char* name) {
    QFile file(QStringLiteral(RINDEL_MEDIA_DIR "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << name;
    int count = 0;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
      if (line.startsWith(QStringLiteral("■"))) ++count;
    return count;
  };
  const int japanese = headings("Velmo.txt");
  EXPECT_GT(japanese, 0);
  EXPECT_EQ(headings("Velmo.en.txt"), japanese);
}

// Started in English, the twin is read when it is there and the Japanese
// text otherwise; a missing text is reported in English.
TEST_F(Switching, EnglishStartReadsTheTwinOrTheJapaneseText) {
  setLanguage(Language::English);
  writeFile("Velmo.en.txt", "How to play\n");
  SetUp();
  startTitleNow();
  EXPECT_EQ(HelpForm->memo()->toPlainText(), QStringLiteral("How to play"));

  QFile::remove(dir_.filePath(QStringLiteral("Velmo.en.txt")));
  SetUp();
  startTitleNow();
  EXPECT_EQ(HelpForm->memo()->toPlainText(), QStringLiteral("遊び方"));

  QFile::remove(dir_.filePath(QStringLiteral("Velmo.txt")));
  SetUpWithout({"Velmo.txt"});
  screens_->clock().useManualTime();
  screens_->showTitle();
  screens_->clock().advanceBy(600);  // the message holds nothing up
  ASSERT_EQ(openMessages().size(), 1u);
  EXPECT_EQ(openMessages().front()->text(),
            QStringLiteral("The folder %1 has no file %2.")
                .arg(QDir::toNativeSeparators(QDir(dir_.path()).absolutePath()), QStringLiteral("Velmo.txt")));
  EXPECT_FALSE(MenuForm->one1()->isEnabled());
}

}  // namespace
}  // namespace rindel::ui::testing
