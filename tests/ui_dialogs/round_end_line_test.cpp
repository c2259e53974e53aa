// The result dialogs' line that says why the round ended.
#include <gtest/gtest.h>

#include <QTest>

#include "core/match/game.h"
#include "ui/forms/result_dialogs.h"

namespace rindel::ui {
namespace {

// Puts one table of round endings through the four result dialogs, all built on a single Game.
// Each case notes its reason on one side's view, shows the dialog and compares the label's caption
// with the expected text, then checks the label's place and width.
TEST(RoundEndLine, EachDialogSaysWhyTheRoundEnded) {
  Frontend frontend;
  Game game{frontend, "."};
  TMw1Form mw1(game);
  TMw2Form mw2(game);
  TSwForm sw(game);
  TSlForm sl(game);
  struct Case {
    GameForm* dialog;
    SideView* side;  // the side the reason is noted on
    RoundEnd end;
    const char* line;
  };
  const Case cases[] = {
      {&mw1, &game.versusView.B, RoundEnd::WhatTimeUp, "PLAYER2：WHAT ? の時間が切れました"},
      {&mw1, &game.versusView.B, RoundEnd::Overflow, "PLAYER2：鏡が OUT ZONE まであふれました"},
      {&mw2, &game.versusView.A, RoundEnd::WhereTimeUp, "PLAYER1：WHERE ? の時間が切れました"},
      {&mw2, &game.versusView.A, RoundEnd::OutZone, "PLAYER1：OUT ZONE にパーツを置きました"},
      {&sl, &game.trainingView.A, RoundEnd::WhatTimeUp, "WHAT ? の時間が切れました"},
      {&sl, &game.trainingView.A, RoundEnd::OutZone, "OUT ZONE にパーツを置きました"},
      {&sl, &game.trainingView.A, RoundEnd::Overflow, "鏡が OUT ZONE まであふれました"},
      {&sw, &game.trainingView.A, RoundEnd::NormReached, "NORM に達しました"},
      {&mw1, &game.versusView.B, RoundEnd::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The cases share these views: without the reset, Overflow from the second case would still
    // stand on versusView.B when mw2 is tested with a reason on A.
    for (SideView* side : {&game.versusView.A, &game.versusView.B, &game.trainingView.A}) {
      side->roundEnd = RoundEnd::None;
    }
    c.side->roundEnd = c.end;
    // No event loop runs before the caption is read, so the text must be in place once show()
    // returns.
    c.dialog->show();
    auto* line = c.dialog->findChild<GameLabel*>(QStringLiteral("roundEnd"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->caption(), QString::fromUtf8(c.line));
    // The new line covers none of the dialog's elements and shows whole.
    for (QWidget* other : c.dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // The label would intersect its own geometry.
      if (other == line) continue;
      EXPECT_FALSE(other->geometry().intersects(line->geometry())) << other->objectName().toStdString();
    }
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->caption()), line->width());
    EXPECT_TRUE(c.dialog->rect().contains(line->geometry()));
    // mw1 serves two cases in a row, and show() on a visible dialog brings no new show event.
    c.dialog->hide();
  }
}

}  // namespace
}  // namespace rindel::ui
