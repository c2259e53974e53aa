// Pictures of the dialogs for a look by eye. Not run by default: run
//   ui_dialog_tests --gtest_also_run_disabled_tests --gtest_filter='*Screenshots*'
// with RINDEL_SHOT_DIR naming the folder for the PNG files (on a real or
// virtual X display the pictures are what the player sees).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>

#include "core/match/game.h"
#include "ui/forms/result_dialogs.h"
#include "ui/forms/st15_form.h"

namespace rindel::ui {
namespace {

void shoot(QWidget& form, const QString& dir, const QString& file) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTest::qWait(200);
  EXPECT_TRUE(form.grab().save(QDir(dir).filePath(file)));
  // RINDEL_SHOT_HOLD_MS keeps each window up a while, for a shot of the
  // whole display from outside.
  QTest::qWait(qEnvironmentVariableIntValue("RINDEL_SHOT_HOLD_MS"));
  form.hide();
}

TEST(DialogPictures, DISABLED_Screenshots) {
  const QString dir = qEnvironmentVariable("RINDEL_SHOT_DIR", QStringLiteral("."));
  Frontend frontend;
  Game game{frontend, "."};
  TMw1Form mw1(game);
  TMw2Form mw2(game);
  TSwForm sw(game);
  TSlForm sl(game);
  TSt15Form editor(game);
  shoot(mw1, dir, "mw1.png");
  shoot(mw2, dir, "mw2.png");
  shoot(sw, dir, "sw_tova.png");
  game.chooseSecondCharacter();
  shoot(sl, dir, "sl_lirra.png");
  shoot(sw, dir, "sw_lirra.png");
  shoot(editor, dir, "st15_training.png");
  game.chooseVersus();
  shoot(editor, dir, "st15_versus.png");
  // The widest texts each box can hold.
  game.chooseTraining();
  for (const char* name : {"pa11", "pa38", "pa64"}) game.custom.edit(name, "8");
  game.custom.edit("psc", "88888");
  game.custom.edit("ptm", "88");
  shoot(editor, dir, "st15_wide.png");
}

}  // namespace
}  // namespace rindel::ui
