// What the play screens show of the rules' moments: a clear's cells flash and
// its points appear for a moment, a refused key marks its slot or column. All
// drawn on the game's clock, none of it changing the game.
#include <tuple>
#include <vector>

#include "ui_fixture.h"

namespace rindel::ui::testing {
namespace {

class Feedback : public ScreensTest {
 protected:
  void startVersusRound() {
    openVersus();
    screens_->clock().useManualTime();
    MainForm->stageClick(1);
    MainForm->sync();
  }
  QWidget* cue(const char* name) { return child(MainForm->clientArea(), name); }

  // Everything of a side the rules keep.
  static auto rulesState(const SideState& st) {
    return std::make_tuple(st.board.cells, st.landingRow, st.supply.slotCount, st.supply.slotPiece, st.slotCursor,
                           st.columnCursor, st.phase, st.heldPiece, st.whatTime, st.whereTime, st.whatRunning,
                           st.whereRunning, st.score, st.pendingDrops, st.lost);
  }
};

TEST_F(Feedback, ClearedCellsFlashAndThePointsShowForAMoment) {
  startVersusRound();
  SideState& a = game().match.sideA;
  for (int r = 1; r <= 4; ++r) a.board.at(2, r) = Eye;
  a.landing(2) = 5;
  screens_->clock().advanceBy(100);  // the column pass finds and clears the run
  ASSERT_EQ(a.score, 100);
  ASSERT_EQ(a.board.at(2, 1), Empty);

  QWidget* flash = cue("flashA");
  EXPECT_TRUE(flash->isVisible());
  // The flash lies over the cleared cells, which now show their empty tile
  // beneath it: the cell is far lighter than the tile's green.
  const QImage screen = shot(MainForm);
  const QPoint inside = child(MainForm->clientArea(), "a22")->geometry().topLeft() + QPoint(4, 4);
  const QImage tile = picture(emptyTile(2));
  EXPECT_GT(QColor(screen.pixel(inside)).lightness(), QColor(tile.pixel(4, 4)).lightness() + 60);
  EXPECT_FALSE(cue("flashB")->isVisible());

  auto* points = child<GameLabel>(MainForm->clientArea(), "pointsA");
  EXPECT_TRUE(points->isVisible());
  EXPECT_EQ(points->caption(), QStringLiteral("+100"));
  // Beside the score, on the bar below it, covering no other text.
  EXPECT_FALSE(points->geometry().intersects(child(MainForm->clientArea(), "scoreA")->geometry()));
  EXPECT_TRUE(child(MainForm->clientArea(), "Label22")->geometry().contains(points->geometry()));

  screens_->clock().advanceBy(300);
  EXPECT_FALSE(flash->isVisible());
  EXPECT_TRUE(points->isVisible());
  for (int i = 0; i < 8; ++i) screens_->clock().advanceBy(100);
  EXPECT_FALSE(points->isVisible());
}

// A refused key frames its slot or column for a moment; the game is exactly
// as it was before the key.
TEST_F(Feedback, ARefusedKeyMarksItsSlotOrColumnAndChangesNothing) {
  struct Case {
    const char* name;
    std::function<void(Game&)> setUp;
    char key;
    const char* mark;
    QRect at;
  };
  const Case cases[] = {
      {"used-up slot", [](Game& g) { g.match.sideA.supply.count(3) = 9; }, 's', "refusedA", {80, 304, 32, 24}},
      {"player 2's used-up slot", [](Game& g) { g.match.sideB.supply.count(3) = 9; }, '5', "refusedB",
       {512, 304, 32, 24}},
      {"full column", [](Game& g) { g.match.sideA.landing(3) = 11; }, 's', "refusedA", {80, 352, 32, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startVersusRound();
    if (std::string(c.name) == "full column") {
      QTest::keyClick(MainForm, 's');
      screens_->clock().advanceBy(300);  // the WHERE phase opens
    }
    c.setUp(game());
    const auto before = std::make_tuple(rulesState(game().match.sideA), rulesState(game().match.sideB));
    QTest::keyClick(MainForm, c.key);
    EXPECT_EQ(std::make_tuple(rulesState(game().match.sideA), rulesState(game().match.sideB)), before);
    QWidget* mark = cue(c.mark);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->geometry(), c.at);
    const QImage screen = shot(MainForm);
    EXPECT_EQ(QColor(screen.pixel(c.at.topLeft() + QPoint(1, 1))), QColor(255, 0, 0));
    screens_->clock().advanceBy(300);
    EXPECT_FALSE(mark->isVisible());
    MainForm->close();
    MenuForm->hide();
  }
}

}  // namespace
}  // namespace rindel::ui::testing
