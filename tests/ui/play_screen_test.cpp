/*
 * Checks the versus and training windows from the outside: where their elements stand, what they
 * draw, and how keys, shortcuts and menu items reach the game. The layout test walks two tables of
 * expected rectangles, colours and captions through one shared helper. The other tests open a
 * screen and mostly start a stage through its menu or a shortcut, then compare widget state or the
 * pixels of a screenshot with the game's own pictures. Where a test writes into the game's state
 * directly, it has to call renderBoard or sync before the window shows the change. Animations and
 * pauses are followed by moving the fixture's clock, so a wait ends at an exact game time.
 */
#include <QAction>
#include <QMenu>

#include <optional>
#include <set>

#include "core/board/board.h"
#include "ui_fixture.h"

namespace rindel::ui::testing {
namespace {

// One expected widget, found by its object name. The rectangle is in client coordinates, so y = 0
// is the first line below the menu bar.
struct Element {
  const char* name;
  QRect geometry;
  // Left empty for picture cells, and then no colour is compared.
  std::optional<Color> background = std::nullopt;  // for text labels
  // A null caption skips the text check; a row that gives one must name a GameLabel, because the
  // check casts without testing.
  const char* caption = nullptr;
};

// Where the elements stand on the client area below the menu bar.
const Element kVersusLayout[] = {
    {"Label1", {0, 0, 16, 392}, Color::Teal},
    {"Label5", {640, 0, 16, 392}, Color::Teal},
    {"Label7", {16, 0, 624, 16}, Color::Teal},
    {"Label8", {16, 376, 624, 16}, Color::Teal},
    {"Label2", {208, 16, 16, 360}, Color::Teal},
    {"Label4", {432, 16, 16, 360}, Color::Teal},
    {"Label3", {320, 88, 16, 288}, Color::Teal},
    {"Label15", {224, 72, 208, 16}, Color::Teal},
    {"Label17", {224, 112, 208, 16}, Color::Teal},
    {"Label18", {224, 248, 208, 16}, Color::Teal},
    {"Label22", {224, 312, 208, 16}, Color::Teal},
    {"Label6", {16, 16, 192, 24}, Color::Red, "OUT ZONE"},
    {"Label29", {448, 16, 192, 24}, Color::Red, "OUT ZONE"},
    {"a11", {16, 232, 32, 24}},
    {"a19", {16, 40, 32, 24}},
    {"a1x", {16, 16, 32, 24}},
    {"a6x", {176, 16, 32, 24}},
    {"a34", {80, 160, 32, 24}},
    {"b11", {448, 232, 32, 24}},
    {"b6x", {608, 16, 32, 24}},
    {"whatA", {16, 256, 128, 24}, Color::Red, "WHAT ?"},
    {"itimeA", {144, 256, 24, 24}, Color::Yellow, "10"},
    {"Label26", {168, 256, 40, 24}, Color::Yellow, "/10"},
    {"yajiA", {80, 280, 32, 24}},
    {"sa1", {16, 304, 32, 24}},
    {"sa6", {176, 304, 32, 24}},
    {"whereA", {16, 328, 128, 24}, Color::Green, "WHERE ?"},
    {"ptimeA", {144, 328, 24, 24}, Color::Lime, "10"},
    {"Label27", {168, 328, 40, 24}, Color::Lime, "/10"},
    {"Image67", {16, 352, 192, 24}},
    {"ayaA", {80, 352, 32, 24}},
    {"pau1a", {16, 304, 192, 24}, Color::Black, "PAUSE"},
    {"pau2a", {16, 352, 192, 24}, Color::Black, "PAUSE"},
    {"whatB", {448, 256, 128, 24}, Color::Red, "WHAT ?"},
    {"itimeB", {576, 256, 24, 24}, Color::Yellow, "10"},
    {"Label32", {600, 256, 40, 24}, Color::Yellow, "/10"},
    {"yajiB", {512, 280, 32, 24}},
    {"sb1", {448, 304, 32, 24}},
    {"whereB", {448, 328, 128, 24}, Color::Green, "WHERE ?"},
    {"ptimeB", {576, 328, 24, 24}, Color::Lime, "10"},
    {"Label35", {600, 328, 40, 24}, Color::Lime, "/10"},
    {"Image71", {448, 352, 192, 24}},
    {"ayaB", {512, 352, 32, 24}},
    {"pau1b", {448, 304, 192, 24}, Color::Black, "PAUSE"},
    {"pau2b", {448, 352, 192, 24}, Color::Black, "PAUSE"},
    {"Label13", {224, 16, 208, 24}, Color::Lime, "STAGE"},
    {"stage", {224, 44, 208, 24}, Color::Lime, "?"},
    {"Label11", {224, 88, 96, 21}, Color::Blue, "PLAYER1"},
    {"Label12", {336, 88, 96, 21}, Color::Red, "PLAYER2"},
    {"Image69", {224, 128, 96, 96}},
    {"Image70", {336, 128, 96, 96}},
    {"Label9", {224, 224, 96, 21}, Color::Navy, "TOVA"},
    {"Label10", {336, 224, 96, 21}, Color::Purple, "LIRRA"},
    {"Label16", {224, 264, 96, 21}, Color::Yellow, "SCORE"},
    {"Label19", {336, 264, 96, 21}, Color::Yellow, "SCORE"},
    {"scoreA", {224, 288, 96, 21}, Color::Yellow, "0"},
    {"scoreB", {336, 288, 96, 21}, Color::Yellow, "0"},
    {"Label23", {224, 328, 96, 21}, Color::White, "WIN"},
    {"Label25", {336, 328, 96, 21}, Color::White, "WIN"},
    {"winA", {224, 352, 96, 21}, Color::White, "0"},
    {"winB", {336, 352, 96, 21}, Color::White, "0"},
};

// The left board has the same places as on the versus screen, but there is no right board. The
// frame therefore ends with Label4 at x = 432 instead of Label5 at 640, and the top and bottom
// bars are 432 wide instead of 624, shorter by a 192 wide board.
const Element kTrainingLayout[] = {
    {"Label1", {0, 0, 16, 392}, Color::Teal},
    {"Label2", {208, 16, 16, 360}, Color::Teal},
    {"Label4", {432, 16, 16, 360}, Color::Teal},
    {"Label7", {16, 0, 432, 16}, Color::Teal},
    {"Label8", {16, 376, 432, 16}, Color::Teal},
    {"Label3", {320, 128, 16, 248}, Color::Teal},
    {"Label15", {224, 72, 208, 16}, Color::Teal},
    {"Label17", {224, 112, 208, 16}, Color::Teal},
    {"Label18", {224, 248, 208, 16}, Color::Teal},
    {"Label22", {224, 312, 208, 16}, Color::Teal},
    {"Label6", {16, 16, 192, 24}, Color::Red, "OUT ZONE"},
    {"a11", {16, 232, 32, 24}},
    {"a6x", {176, 16, 32, 24}},
    {"whatA", {16, 256, 128, 24}, Color::Red, "WHAT ?"},
    {"yajiA", {80, 280, 32, 24}},
    {"sa3", {80, 304, 32, 24}},
    {"Image67", {16, 352, 192, 24}},
    {"ayaA", {80, 352, 32, 24}},
    {"pau1a", {16, 304, 192, 24}, Color::Black, "PAUSE"},
    {"pau2a", {16, 352, 192, 24}, Color::Black, "PAUSE"},
    {"Label13", {224, 16, 208, 24}, Color::Lime, "STAGE"},
    {"stage", {224, 44, 208, 24}, Color::Lime, "?"},
    {"Label11", {224, 88, 208, 21}, Color::Yellow, "YOU"},
    {"Label10", {224, 128, 96, 24}, Color::Lime, "TIME"},
    {"cantime", {224, 152, 96, 96}, Color::Lime, "95"},
    {"subface", {336, 128, 96, 96}},
    {"subname", {336, 224, 96, 21}, Color::Navy, "TOVA"},
    {"Label16", {224, 264, 96, 21}, Color::Yellow, "SCORE"},
    {"scoreA", {224, 288, 96, 21}, Color::Yellow, "0"},
    {"Label12", {336, 264, 96, 21}, Color::Fuchsia, "NORM"},
    {"nscore", {336, 288, 96, 21}, Color::Fuchsia, "1500"},
    {"Label23", {224, 328, 96, 21}, Color::White, "WIN"},
    {"winA", {224, 352, 96, 21}, Color::White, "0"},
    {"Label19", {336, 328, 96, 21}, Color::White, "LOSE"},
    {"winB", {336, 352, 96, 21}, Color::White, "0"},
};

// Adds nothing to the base fixture; it gives these tests a group name of their own.
class PlayScreens : public ScreensTest {};

// Takes the table as a pointer range because the two tables differ in length. It returns nothing,
// so a failed ASSERT leaves this helper alone: the remaining rows are skipped, but the calling
// test goes on with its next check.
void expectLayout(TPlayScreen* form, QSize client, const Element* begin, const Element* end) {
  EXPECT_EQ(form->clientArea()->size(), client);
  // The stated size is what lies below the menu bar.
  EXPECT_EQ(form->size(), QSize(client.width(), client.height() + form->menuBar()->height()));
  // The menu bar's height comes from the platform's style and font, so it is read from the widget
  // and not written as a number.
  EXPECT_EQ(form->clientArea()->y(), form->menuBar()->height());
  for (const Element* e = begin; e != end; ++e) {
    // The search goes by object name, which makes the names in the tables part of what is tested:
    // renaming a widget fails here even if it stays in place.
    QWidget* w = form->clientArea()->findChild<QWidget*>(QString::fromLatin1(e->name));
    ASSERT_NE(w, nullptr) << e->name;
    EXPECT_EQ(w->geometry(), e->geometry) << e->name;
    // The cast filters out widgets that are not text labels, so a background is compared for
    // labels whose row states one.
    if (auto* label = dynamic_cast<GameLabel*>(w); label != nullptr && e->background) {
      EXPECT_EQ(label->background(), e->background) << e->name;
    }
    if (e->caption != nullptr) {
      EXPECT_EQ(static_cast<GameLabel*>(w)->caption(), QString::fromLatin1(e->caption)) << e->name;
    }
  }
}

// The two client widths differ by 208, which is the right board's 192 plus the 16 of one frame
// bar.
TEST_F(PlayScreens, ElementsStandWhereTheLayoutPutsThem) {
  expectLayout(MainForm, QSize(657, 394), std::begin(kVersusLayout), std::end(kVersusLayout));
  expectLayout(SubForm, QSize(449, 394), std::begin(kTrainingLayout), std::end(kTrainingLayout));
  EXPECT_EQ(MainForm->windowTitle(), QStringLiteral("Rindel Ver1.0 - 二人で対戦"));
  EXPECT_EQ(SubForm->windowTitle(), QStringLiteral("Rindel Ver1.0 - 一人で特訓"));
  // The search covers the whole training window, so a hidden cell of a second board would be found
  // as well.
  EXPECT_EQ(SubForm->findChild<QWidget*>(QStringLiteral("b11")), nullptr);
}

// A region of the client area, in client coordinates.
QImage region(const QImage& shot, QRect r) { return shot.copy(r); }

// Tells whether an area is free of colour. Neighbouring channels may differ by up to 8, so (100,
// 108, 116) still counts as grey although red and blue are 16 apart, while pure red (255, 0, 0)
// fails at its first pixel.
bool greyOnly(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - c.green()) > 8 || std::abs(c.green() - c.blue()) > 8) return false;
    }
  }
  // An image without pixels also ends up here, so a true result means something only for a region
  // that lies inside the screenshot.
  return true;
}

// Gives the part of the pixels that have exactly this colour, from 0 to 1: 384 matches in a 32 by
// 24 cell give 0.5. The match has no tolerance, so blended edges of letters do not count. The
// image must not be empty, as its pixel count is the divisor.
double share(const QImage& image, QColor color) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == color;
  }
  return double(n) / (image.width() * image.height());
}

TEST_F(PlayScreens, BoardCellsShowTilesPiecesAndTheOutZoneBeneath) {
  openVersus();
  // A cell is 32 by 24. Column c starts at x = 16 + 32 * (c - 1) on the left board and at 448 + 32
  // * (c - 1) on the right one, so 112 and 544 are both column 4, and both are compared with that
  // column's tile. The two cells at y = 16 lie in the top row, over the "OUT ZONE" label.
  const QRect a41(112, 160, 32, 24), b45(544, 136, 32, 24), a1x(16, 16, 32, 24), b3x(512, 16, 32, 24);
  QImage before = shot(MainForm);
  // An empty cell shows its column's tile on either board.
  EXPECT_EQ(region(before, a41), picture(emptyTile(4)));
  EXPECT_EQ(region(before, b45), picture(emptyTile(4)));
  // An empty top-row cell is blank: the red "OUT ZONE" shows through.
  EXPECT_GT(share(region(before, a1x), QColor(255, 0, 0)), 0.5);
  EXPECT_GT(share(region(before, b3x), QColor(255, 0, 0)), 0.5);

  // A piece in the top row hides its part of the label; clearing it makes the label whole.
  game().match.sideA.board.at(1, 10) = Eye;
  // The piece was written straight into the board, past the game's own moves, so the view has to
  // be redrawn by hand before the next screenshot.
  game().versusSide(0).renderBoard();
  // The expected picture is built by laying the piece over the earlier screenshot, so the label
  // must still show wherever the piece's picture is transparent.
  EXPECT_EQ(region(shot(MainForm), a1x), over(region(before, a1x), pieceStill(Eye, 'a')));
  EXPECT_NE(region(shot(MainForm), a1x), region(before, a1x));
  game().match.sideA.board.at(1, 10) = Empty;
  game().versusSide(0).renderBoard();
  // Compared with the first screenshot pixel for pixel, so a leftover of the piece or a label
  // repainted in part would fail.
  EXPECT_EQ(region(shot(MainForm), a1x), region(before, a1x));
}

TEST_F(PlayScreens, ColumnCursorCoversTheNumberOfItsColumn) {
  openVersus();
  MainForm->item(QStringLiteral("stage1"))->trigger();
  // Column 3 starts at x = 16 + 2 * 32 = 80. The cursor stands there when a round begins, so the
  // test needs no key to move it.
  const QRect column3(80, 352, 32, 24);
  // No piece held: the strip shows its "3".
  EXPECT_EQ(region(shot(MainForm), column3), picture(emptyTile(3)));
  QTest::keyClick(MainForm, 's');  // take the piece of slot 3
  const Pic held = game().versusView.A.heldPicture;
  // Checked first, because without a held piece the comparisons below would have nothing to show.
  ASSERT_NE(held, kNoPicture);
  EXPECT_EQ(held, pieceStill(game().match.sideA.heldPiece, 'a'));
  EXPECT_EQ(region(shot(MainForm), column3), over(picture(emptyTile(3)), held));
}

TEST_F(PlayScreens, PauseCoversTheSlotsUntilTheFirstStageThenShowsThem) {
  openVersus();
  QImage image = shot(MainForm);
  // The slot strip and the column strip of either side, at the same places as pau1a, pau2a, pau1b
  // and pau2b in the layout table.
  for (QRect r : {QRect(16, 304, 192, 24), QRect(16, 352, 192, 24), QRect(448, 304, 192, 24), QRect(448, 352, 192, 24)}) {
    EXPECT_TRUE(greyOnly(region(image, r))) << r.x() << "," << r.y();
  }
  MainForm->item(QStringLiteral("stage1"))->trigger();
  // Once the slots have shown their offers, each slot shows its own frame.
  ASSERT_TRUE(time().advanceUntil([&] { return game().versusView.A.slotFrame[0] != kSlotStart; }, 1500));
  image = shot(MainForm);
  EXPECT_EQ(region(image, QRect(16, 304, 32, 24)), picture(game().versusView.A.slotFrame[0]));
  // With no piece held on either side, the two column strips must match exactly; the next check
  // rules out that they match merely because both are still covered.
  EXPECT_EQ(region(image, QRect(16, 352, 192, 24)), region(image, QRect(448, 352, 192, 24)));
  EXPECT_FALSE(greyOnly(region(image, QRect(16, 352, 192, 24))));
}

TEST_F(PlayScreens, PauseCoversBothSidesWhileARunIsClearedAndLiftsRightAfter) {
  openVersus();
  MainForm->item(QStringLiteral("stage1"))->trigger();
  // Waits until the slots have left their start frame, so that the pause seen further down comes
  // from the cleared runs and not from the opening of the round.
  ASSERT_TRUE(time().advanceUntil([&] { return game().versusView.A.slotFrame[0] != kSlotStart; }, 1500));
  // Four eyes in column 1 and four noses in column 2 of player 1: two runs in
  // one pass, both aimed at column 1 of player 2, so the second drop has to
  // wait for the first to fall and the pause lasts a whole tick.
  for (int r = 1; r <= 4; ++r) {
    game().match.sideA.board.at(1, r) = Eye;
    game().match.sideA.board.at(2, r) = Nose;
  }
  // The pieces were put on the board without falling, so the landing rows are set to match: with
  // rows 1 to 4 filled, the next piece in the column comes to rest in row 5.
  game().match.sideA.landing(1) = 5;
  game().match.sideA.landing(2) = 5;
  game().versusSide(0).renderBoard();
  auto* pau1a = child<GameLabel>(MainForm, "pau1a");
  // A background on pau1a is the sign that the pause is showing; the label has none while the
  // slots are visible.
  ASSERT_TRUE(time().advanceUntil([&] { return pau1a->background().has_value(); }, 1000));
  // Kept for the comparison below, which needs to know that the boards settled later than the
  // moment the pause appeared.
  const int64_t pausedAt = time().now();
  const QImage image = shot(MainForm);
  for (QRect r : {QRect(16, 304, 192, 24), QRect(16, 352, 192, 24), QRect(448, 304, 192, 24), QRect(448, 352, 192, 24)}) {
    EXPECT_TRUE(greyOnly(region(image, r))) << r.x() << "," << r.y();
  }
  for (const char* name : {"pau1a", "pau2a", "pau1b", "pau2b"}) EXPECT_EQ(caption(MainForm, name), QStringLiteral("PAUSE"));
  EXPECT_EQ(caption(MainForm, "scoreA"), QStringLiteral("210"));
  // The pause lifts in the very tick the boards fall idle once the attack
  // has landed: the pause display (Timer35) runs after that tick's drop
  // passes, not a tick later.
  int64_t idleAt = -1;
  ASSERT_TRUE(time().advanceUntil(
      [&] {
        // Notes the first moment the boards are settled. This has to come before the return, since
        // settling and lifting are expected at the same moment: with the two swapped, the wait
        // would end with idleAt still at -1.
        if (idleAt < 0 && isSet(game().match.boardsSettled)) idleAt = time().now();
        return !pau1a->background().has_value();
      },
      1000));
  // Also fails if the settling was not noticed at all, because -1 is below every time the clock
  // can show here.
  EXPECT_GT(idleAt, pausedAt);
  // The wait stops at the moment the cover is gone, so the clock now holds the lifting time; a
  // pause that lasted one tick longer would make it larger than idleAt.
  EXPECT_EQ(time().now(), idleAt);
  for (const char* name : {"pau1a", "pau2a", "pau1b", "pau2b"}) EXPECT_EQ(caption(MainForm, name), QString());
  // An empty caption alone would not prove that the cover is gone, so the picture of the first
  // slot is compared too.
  EXPECT_EQ(region(shot(MainForm), QRect(16, 304, 32, 24)), picture(game().versusView.A.slotFrame[0]));
}

TEST_F(PlayScreens, SlotsAnimateThroughTheFramesOfTheirPiece) {
  openVersus();
  MainForm->item(QStringLiteral("stage1"))->trigger();
  auto* sa1 = child<PictureLabel>(MainForm, "sa1");
  // The slot is still empty right after the stage starts, and the expected frames depend on which
  // piece it gets.
  ASSERT_TRUE(time().advanceUntil([&] { return game().match.sideA.supply.piece(1) != Empty; }, 1000));
  const int piece = game().match.sideA.supply.piece(1);
  std::vector<Pic> seen;
  time().advanceWatching(2600, [&] {
    // Stores a picture only when it differs from the last one stored, so a frame that stays for
    // many ticks makes one entry and neighbours in the list are different.
    if (seen.empty() || seen.back() != sa1->shownPicture()) seen.push_back(sa1->shownPicture());
  });
  // The first entry is left out, as it is whatever the slot showed when the watch began and need
  // not be a frame of the piece.
  const std::set<Pic> distinct(seen.begin() + 1, seen.end());
  EXPECT_EQ(distinct, (std::set<Pic>{pieceStill(piece, 'a'), pieceStill(piece, 'b'), pieceStill(piece, 'c')}));
  // A piece swells and shrinks (or glints) through its middle frame: never
  // straight from one end of its animation to the other.
  for (size_t i = 2; i < seen.size(); ++i) {
    // Looks at neighbouring entries from the second one on: a, b, c, b passes because each pair
    // has the middle frame in it, while a followed directly by c fails.
    EXPECT_TRUE(seen[i] == pieceStill(piece, 'b') || seen[i - 1] == pieceStill(piece, 'b')) << i;
  }
}

TEST_F(PlayScreens, KeysReachTheGameAsCharacters) {
  openVersus();
  MainForm->item(QStringLiteral("stage1"))->trigger();
  auto* yajiA = child(MainForm, "yajiA");
  auto* yajiB = child(MainForm, "yajiB");
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // Expected moves of the two column arrows in pixels; one column is 32 wide, and 0 means that
    // the key must leave that side alone.
    int dxA, dxB;
  };
  const Case cases[] = {
      {Qt::Key_D, Qt::NoModifier, 32, 0},
      {Qt::Key_D, Qt::ShiftModifier, 32, 0},  // "D" as well
      {Qt::Key_A, Qt::NoModifier, -32, 0},
      {Qt::Key_6, Qt::KeypadModifier, 0, 32},  // player 2 on the keypad
      {Qt::Key_4, Qt::NoModifier, 0, -32},
      {Qt::Key_7, Qt::NoModifier, 0, 0},
      {Qt::Key_Left, Qt::NoModifier, 0, 0},
  };
  // The cases share one round, so the arrows carry their places along. Side A goes from x = 80 to
  // 112, 144 and back to 112; side B goes from 512 to 544 and back. Both stay inside their six
  // columns, so each move can show its full 32 pixels; reordering or adding cases must keep that
  // true.
  for (const Case& c : cases) {
    const int xA = yajiA->x(), xB = yajiB->x();
    QTest::keyClick(MainForm, c.key, c.modifiers);
    EXPECT_EQ(yajiA->x() - xA, c.dxA) << c.key;
    EXPECT_EQ(yajiB->x() - xB, c.dxB) << c.key;
    // A key without a meaning in the game must not close the window either.
    EXPECT_TRUE(MainForm->isVisible());
  }
}

TEST_F(PlayScreens, StageShortcutsActOnThePlayScreens) {
  openVersus();
  QTest::keyClick(MainForm, Qt::Key_F3, Qt::ControlModifier);
  EXPECT_EQ(caption(MainForm, "stage"), QStringLiteral("3"));
  EXPECT_TRUE(MainForm->item(QStringLiteral("stage3"))->isChecked());
  // The shortcuts with Shift continue the count after Ctrl+F10, so Shift+F5 is stage 15, whose
  // caption is a word and not a number. It is pressed while stage 3 is running, which shows that a
  // new choice replaces the round and moves the mark.
  QTest::keyClick(MainForm, Qt::Key_F5, Qt::ShiftModifier);
  EXPECT_EQ(caption(MainForm, "stage"), QStringLiteral("ORIGINAL"));
  EXPECT_FALSE(MainForm->item(QStringLiteral("stage3"))->isChecked());
  EXPECT_TRUE(MainForm->item(QStringLiteral("stage15"))->isChecked());
  EXPECT_TRUE(isSet(game().match.roundActive));
}

TEST_F(PlayScreens, TrainingStagesOpenOnlyAsTheyAreCleared) {
  openTraining();
  EXPECT_TRUE(SubForm->item(QStringLiteral("stage1"))->isEnabled());
  EXPECT_FALSE(SubForm->item(QStringLiteral("stage2"))->isEnabled());
  EXPECT_TRUE(SubForm->item(QStringLiteral("stage15"))->isEnabled());
  // The item is disabled, so its shortcut must do nothing: the caption stays at the "?" from
  // before the first round. The same kind of key for stage 1 then works, which shows that the
  // window does receive shortcuts.
  QTest::keyClick(SubForm, Qt::Key_F2, Qt::ControlModifier);
  EXPECT_EQ(caption(SubForm, "stage"), QStringLiteral("?"));
  QTest::keyClick(SubForm, Qt::Key_F1, Qt::ControlModifier);
  EXPECT_EQ(caption(SubForm, "stage"), QStringLiteral("1"));
  EXPECT_EQ(caption(SubForm, "cantime"), QStringLiteral("95"));
  // Opening a stage shows in the menu at the next look.
  game().trainingView.menu.stageEnabled[2] = true;
  // The flag was set in the game's view directly, and the menu item takes it over when the window
  // syncs.
  SubForm->sync();
  EXPECT_TRUE(SubForm->item(QStringLiteral("stage2"))->isEnabled());
}

TEST_F(PlayScreens, MenuBarsCarryTheirItems) {
  const QString stages[] = {"ステージ１",   "ステージ２",   "ステージ３",   "ステージ４",   "ステージ５",
                            "ステージ６",   "ステージ７",   "ステージ８",   "ステージ９",   "ステージ１０",
                            "ステージ１１", "ステージ１２", "ステージ１３", "ステージ１４", "ｵﾘｼﾞﾅﾙｽﾃｰｼﾞ"};
  // Runs parallel to the stage names: entry n - 1 belongs to stage n, so stage 13 uses keys[12],
  // Shift+F3.
  const QString keys[] = {"Ctrl+F1", "Ctrl+F2", "Ctrl+F3",  "Ctrl+F4",  "Ctrl+F5",  "Ctrl+F6",  "Ctrl+F7", "Ctrl+F8",
                          "Ctrl+F9", "Ctrl+F10", "Shift+F1", "Shift+F2", "Shift+F3", "Shift+F4", "Shift+F5"};
  for (TPlayScreen* form : {static_cast<TPlayScreen*>(MainForm), static_cast<TPlayScreen*>(SubForm)}) {
    QStringList top;
    for (QAction* a : form->menuBar()->actions()) top << a->text();
    EXPECT_EQ(top, (QStringList{"ゲーム(&G)", "オプション(&O)", "ヘルプ(&H)"}));
    QStringList game1;
    for (QAction* a : form->item(QStringLiteral("game1"))->menu()->actions()) {
      game1 << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    QStringList expected(std::begin(stages), std::end(stages));
    expected << "-" << "タイトルへ移動(&R)" << "-" << "終了(&X)";
    // The game's own items come first, as they always were; what the
    // program adds stands after a separator below them.
    EXPECT_EQ(game1.mid(0, expected.size()), expected);
    // The 15 stages and the four entries after them make 19, so an added item would start at index
    // 19, and that place must hold a separator. A menu that ends there is accepted as well.
    if (game1.size() > expected.size()) {
      EXPECT_EQ(game1[expected.size()], QStringLiteral("-"));
    }
    for (int n = 1; n <= 15; ++n) {
      QAction* item = form->item(QStringLiteral("stage%1").arg(n));
      EXPECT_EQ(item->shortcut().toString(), keys[n - 1]);
      // No stage has been chosen yet, so a mark here would claim a round that is not running.
      EXPECT_FALSE(item->isChecked());
    }
    QStringList help;
    for (QAction* a : form->item(QStringLiteral("help1"))->menu()->actions()) {
      // Help items are compared by object name, so rewording a text does not fail this check but
      // reordering the items does.
      help << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    }
    // The game's own help items, then after a separator the credits window.
    EXPECT_EQ(help, (QStringList{"sousashow", "playshow", "vhelpshow", "tekushow", "chshow", "-", "aboutshow", "-",
                                 "credits1"}));
    EXPECT_EQ(form->item(QStringLiteral("st15sl"))->text(), QStringLiteral("ｵﾘｼﾞﾅﾙｽﾃｰｼﾞの設定(&S)"));
  }
  // The choice of a character belongs to the training menu; the versus screen must not have the
  // item at all.
  EXPECT_EQ(MainForm->item(QStringLiteral("playP1")), nullptr);
  EXPECT_EQ(SubForm->item(QStringLiteral("playsl"))->text(), QStringLiteral("プレイヤーの選択"));
}

TEST_F(PlayScreens, SwitchMarksFollowTheGameAndEachScreenKeepsItsOwn) {
  openTraining();
  // Choosing the marked item again leaves it marked.
  SubForm->item(QStringLiteral("bon1"))->trigger();
  EXPECT_TRUE(SubForm->item(QStringLiteral("bon1"))->isChecked());
  EXPECT_FALSE(SubForm->item(QStringLiteral("boff1"))->isChecked());
  // Switches both settings off on the training screen; the checks on MainForm below then show that
  // the versus screen's marks did not follow.
  SubForm->item(QStringLiteral("boff1"))->trigger();
  SubForm->item(QStringLiteral("woff1"))->trigger();
  EXPECT_FALSE(SubForm->item(QStringLiteral("bon1"))->isChecked());
  EXPECT_TRUE(SubForm->item(QStringLiteral("boff1"))->isChecked());
  EXPECT_TRUE(SubForm->item(QStringLiteral("woff1"))->isChecked());
  EXPECT_FALSE(SubForm->item(QStringLiteral("won1"))->isChecked());
  EXPECT_TRUE(MainForm->item(QStringLiteral("bon1"))->isChecked());
  EXPECT_TRUE(MainForm->item(QStringLiteral("won1"))->isChecked());
  EXPECT_FALSE(MainForm->item(QStringLiteral("boff1"))->isChecked());
}

TEST_F(PlayScreens, ChoosingTheSecondCharacterChangesTheTrainingPanel) {
  openTraining();
  EXPECT_TRUE(SubForm->item(QStringLiteral("playP1"))->isChecked());
  SubForm->item(QStringLiteral("playP2"))->trigger();
  EXPECT_FALSE(SubForm->item(QStringLiteral("playP1"))->isChecked());
  EXPECT_TRUE(SubForm->item(QStringLiteral("playP2"))->isChecked());
  auto* subname = child<GameLabel>(SubForm, "subname");
  EXPECT_EQ(subname->caption(), QStringLiteral("LIRRA"));
  EXPECT_EQ(subname->background(), Color::Purple);
  EXPECT_EQ(child<PictureLabel>(SubForm, "subface")->shownPicture(), faceStill(2, 'b'));
  // Looks at the last recorded call, so opening this character's sound must be the final thing the
  // choice asks of the sound device.
  EXPECT_EQ(sound_->calls.back(), "open MediaP1sl LIRRA3.wav");
}

}  // namespace
}  // namespace rindel::ui::testing
