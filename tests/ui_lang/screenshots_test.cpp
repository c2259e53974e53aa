// Pictures of every screen in the language of the desktop, for a look by
// eye. Not run by default: under a real or virtual X display run
//   LANG=en_US.UTF-8 ui_lang_tests --gtest_also_run_disabled_tests --gtest_filter='*Screenshots*'
// with RINDEL_SHOT_DIR naming the folder for the PNG files.
#include <QDir>
#include <QMenuBar>

#include "tests/ui_lang/lang_fixture.h"

namespace rindel::ui::testing {
namespace {

// Walks the running program from screen to screen and saves what each widget draws as a PNG. The
// test sets the language and the help texts first, then builds the screens, and goes from the
// title through the pop-up forms to versus play, back to the title and on to training. The helpers
// show a form or menu, wait until it is exposed, grab it and hide it again, so the next picture
// starts from the same screen.
class ScreenPictures : public LanguageTest {
 protected:
  // The language shown picks the prefix: "title" in English becomes en_title.png. The folder must
  // exist, as save() does not create it; a failed save is reported and the run goes on.
  void shoot(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("RINDEL_SHOT_DIR", QStringLiteral("."));
    const QString prefix = language() == Language::English ? QStringLiteral("en_") : QStringLiteral("ja_");
    EXPECT_TRUE(widget->grab().save(QDir(dir).filePath(prefix + name + QStringLiteral(".png")))) << name.toStdString();
  }
  // A failed ASSERT leaves only this helper, so the test carries on with the next picture.
  void shootModal(GameForm* form, const QString& name) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    shoot(form, name);
    form->hide();
  }
  void shootMenu(QMenu* menu, const QString& name) {
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    shoot(menu, name);
    menu->hide();
  }
};

TEST_F(ScreenPictures, DISABLED_Screenshots) {
  setLanguage(startLanguage());
  // QFile::copy refuses to overwrite, so an existing text has to go first.
  for (const char* name : {"Velmo.txt", "Velmo.en.txt"}) {
    QFile::remove(dir_.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(QFile::copy(QStringLiteral(RINDEL_MEDIA_DIR "/") + QString::fromLatin1(name),
                            dir_.filePath(QString::fromLatin1(name))));
  }
  SetUp();
  startTitleNow();
  shoot(MenuForm, QStringLiteral("title"));
  shootMenu(MenuForm->popupMenu(), QStringLiteral("title_popup"));
  shootMenu(MenuForm->popupMenu()->findChild<QMenu*>(QStringLiteral("languagesl")), QStringLiteral("language_menu"));
  // The first pair spells out its type because the bare braces after it give auto nothing to
  // deduce from.
  for (auto [form, name] : {std::pair<GameForm*, const char*>{SousaForm, "controls"}, {HelpForm, "how_to_play"},
                            {VhelpForm, "visual_help"}, {TekuForm, "techniques"}, {ChForm, "characters"},
                            {AboutBox, "about"}, {Mw1Form, "result_p1"}, {Mw2Form, "result_p2"}, {SwForm, "result_won"},
                            {SlForm, "result_lost"}})
    shootModal(form, QString::fromLatin1(name));

  MenuForm->two1()->click();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
  shoot(MainForm, QStringLiteral("versus"));
  for (const char* menu : {"game1", "option1", "help1"})
    shootMenu(MainForm->findChild<QMenu*>(QString::fromLatin1(menu)), QStringLiteral("versus_") + QLatin1String(menu));
  MainForm->item(QStringLiteral("stage1"))->trigger();
  screens_->clock().advanceBy(3000);
  shoot(MainForm, QStringLiteral("versus_round"));
  shootModal(St15Form, QStringLiteral("editor_versus"));
  MainForm->item(QStringLiteral("title1"))->trigger();

  MenuForm->one1()->click();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(SubForm));
  shoot(SubForm, QStringLiteral("training"));
  shootMenu(SubForm->findChild<QMenu*>(QStringLiteral("option1")), QStringLiteral("training_option1"));
  // Second picture of the same form, under its own name so it does not replace editor_versus.
  shootModal(St15Form, QStringLiteral("editor_training"));
}

}  // namespace
}  // namespace rindel::ui::testing
