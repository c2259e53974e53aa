// The four result dialogs: what they show and how they close.
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QTest>

#include "core/match/game.h"
#include "ui/forms/result_dialogs.h"

namespace rindel::ui {
namespace {

// Builds the four result dialogs over one game and checks their captions, colours, faces, geometry
// and closing. The two versus dialogs are inspected without being shown, since their content does
// not depend on a choice made in the test. The training dialogs are shown only after a character
// has been picked on the game, and are then compared with that pick. The last test renders a label
// to an image and counts pixels to prove that its underline is visible.
int brightPixelsInRow(const QImage& image, int y) {
  int count = 0;
  for (int x = 0; x < image.width(); ++x) count += qGray(image.pixel(x, y)) > 128 ? 1 : 0;
  return count;
}

// Finds a child by object name and type, giving null when nothing matches. Callers that chain
// straight onto the result rely on the name existing in that form.
GameLabel* label(QWidget& form, const char* name) { return form.findChild<GameLabel*>(name); }
PictureLabel* picture(QWidget& form, const char* name) { return form.findChild<PictureLabel*>(name); }

class ResultDialogTest : public ::testing::Test {
 protected:
  // Must stay above `game`: members are constructed in declaration order, and `game` is handed
  // this object.
  Frontend frontend;
  Game game{frontend, "."};
};

// The left column is player 1's, the right player 2's, whoever won; the
// winner's happy face stands above "WIN" in the winner's colour.
struct VersusCase {
  bool player1Won;
  // Letters passed to faceStill: 'a' goes with the winning side and 'c' with the losing one.
  char leftFace, rightFace;
  // Left edges of the WIN and LOSE labels. They equal the x of the two pictures, 24 and 208, so
  // each word sits under its face.
  int winLeft, loseLeft;
  Color winBg, loseBg;
};

TEST_F(ResultDialogTest, VersusDialogsPutWinUnderTheWinner) {
  TMw1Form mw1(game);
  TMw2Form mw2(game);
  for (const VersusCase& c : {VersusCase{true, 'a', 'c', 24, 208, Color::Blue, Color::Red},
                              VersusCase{false, 'c', 'a', 208, 24, Color::Red, Color::Blue}}) {
    // The two form classes differ, so one branch is cast to the base to give the conditional a
    // common type; the result still refers to the original form, with no copy.
    GameForm& form = c.player1Won ? static_cast<GameForm&>(mw1) : mw2;
    SCOPED_TRACE(form.objectName().toStdString());
    EXPECT_EQ(form.formId(), c.player1Won ? Screen::Player1Won : Screen::Player2Won);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("結果"));
    EXPECT_EQ(form.size(), QSize(329, 290));
    EXPECT_EQ(picture(form, "Image1")->shownPicture(), faceStill(1, c.leftFace));
    EXPECT_EQ(picture(form, "Image2")->shownPicture(), faceStill(2, c.rightFace));
    EXPECT_EQ(picture(form, "Image1")->geometry(), QRect(24, 32, 96, 96));
    EXPECT_EQ(picture(form, "Image2")->geometry(), QRect(208, 32, 96, 96));

    GameLabel* win = label(form, "Labell1");
    GameLabel* lose = label(form, "Labell2");
    EXPECT_EQ(win->caption(), QStringLiteral("WIN"));
    EXPECT_EQ(win->geometry(), QRect(c.winLeft, 152, 96, 37));
    EXPECT_EQ(win->background(), c.winBg);
    EXPECT_EQ(lose->caption(), QStringLiteral("LOSE"));
    EXPECT_EQ(lose->geometry(), QRect(c.loseLeft, 152, 94, 37));
    EXPECT_EQ(lose->background(), c.loseBg);

    // These four labels belong to the columns, so the same values are expected whichever player
    // won.
    EXPECT_EQ(label(form, "Label11")->caption(), QStringLiteral("PLAYER1"));
    EXPECT_EQ(label(form, "Label11")->background(), Color::Blue);
    EXPECT_EQ(label(form, "Label1")->caption(), QStringLiteral("PLAYER2"));
    EXPECT_EQ(label(form, "Label1")->background(), Color::Red);
    EXPECT_EQ(label(form, "Label9")->caption(), QStringLiteral("TOVA"));
    EXPECT_EQ(label(form, "Label9")->background(), Color::Navy);
    EXPECT_EQ(label(form, "Label2")->caption(), QStringLiteral("LIRRA"));
    EXPECT_EQ(label(form, "Label2")->background(), Color::Purple);
  }
}

// The training dialogs follow the character chosen on the training screen,
// both at once, and back again.
struct CharacterCase {
  int character;
  const char* name;
  Color nameFg, nameBg, resultBg;
};

TEST_F(ResultDialogTest, TrainingDialogsFollowTheChosenCharacter) {
  TSwForm sw(game);
  TSlForm sl(game);
  // Character 2 goes first and 1 second on the same two forms, so anything left over from the
  // first pass would fail the second.
  for (const CharacterCase& c : {CharacterCase{2, "LIRRA", Color::Fuchsia, Color::Purple, Color::Red},
                                 CharacterCase{1, "TOVA", Color::Aqua, Color::Navy, Color::Blue}}) {
    SCOPED_TRACE(c.name);
    c.character == 1 ? game.chooseFirstCharacter() : game.chooseSecondCharacter();
    sw.show();
    sl.show();
    // Holds the form by reference, so both passes of the outer loop check the same two dialogs.
    struct Part {
      GameForm& form;
      const char *face, *name, *result, *word;
      char variant;
    };
    for (const Part& part : {Part{sw, "swface", "swname", "swlose", "WIN", 'a'},
                             Part{sl, "slface", "slname", "sllose", "LOSE", 'c'}}) {
      EXPECT_EQ(part.form.windowTitle(), QStringLiteral("結果"));
      EXPECT_EQ(part.form.size(), QSize(290, 290));
      EXPECT_EQ(picture(part.form, part.face)->shownPicture(), faceStill(c.character, part.variant));
      GameLabel* name = label(part.form, part.name);
      EXPECT_EQ(name->caption(), QString::fromLatin1(c.name));
      EXPECT_EQ(name->background(), c.nameBg);
      EXPECT_EQ(name->palette().color(QPalette::WindowText), qcolor(c.nameFg));
      GameLabel* result = label(part.form, part.result);
      EXPECT_EQ(result->caption(), QString::fromLatin1(part.word));
      EXPECT_EQ(result->background(), c.resultBg);
      EXPECT_EQ(label(part.form, "Label11")->caption(), QStringLiteral("YOU"));
      EXPECT_EQ(label(part.form, "Label11")->background(), Color::Yellow);
    }
    // Hidden again so that the next pass makes the choice while both are closed and then shows
    // them afresh.
    sw.hide();
    sl.hide();
  }
}

// Every dialog reminds the players that the game menu starts the next round
// (its "G" underlined), and both OK and the close box close it.
TEST_F(ResultDialogTest, EveryDialogRemindsAndClosesByOkOrCloseBox) {
  TMw1Form mw1(game);
  TMw2Form mw2(game);
  TSwForm sw(game);
  TSlForm sl(game);
  // The element type is spelled out because four pointers to different classes would not deduce to
  // one list type.
  for (GameForm* form : std::initializer_list<GameForm*>{&mw1, &mw2, &sw, &sl}) {
    SCOPED_TRACE(form->objectName().toStdString());
    GameLabel* first = label(*form, "Labell5");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->caption(), QStringLiteral("ゲームを続ける場合は、ゲーム(&G)をクリックした後、"));
    // The caption keeps the raw "&G" mark, while the label's text carries it as underline markup.
    EXPECT_TRUE(first->text().contains(QStringLiteral("<u>G</u>")));
    EXPECT_EQ(first->background(), std::nullopt);
    // The underline must be seen inside the 12-pixel line: against the same
    // line without the mark, only the bottom row gains lit pixels.
    QWidget plainBack;
    // The plain label has no background of its own, so its parent paints black behind the white
    // text; grabbing the parent captures both.
    plainBack.setAutoFillBackground(true);
    plainBack.setPalette(QPalette(Qt::black, Qt::black));
    plainBack.resize(first->size());
    GameLabel plain(&plainBack, "plain", QRect(QPoint(0, 0), first->size()),
                    QStringLiteral("ゲームを続ける場合は、ゲーム(G)をクリックした後、"), Color::White, std::nullopt, 12,
                    true, Align::Left);
    const QImage marked = first->grab().toImage();
    const QImage unmarked = plainBack.grab().toImage();
    // The loops below index both images by the marked one's bounds, so a size mismatch has to stop
    // the test here.
    ASSERT_EQ(marked.size(), unmarked.size());
    const int last = marked.height() - 1;
    // With 0 bright pixels in the plain bottom row, for example, the marked one needs at least 4.
    EXPECT_GE(brightPixelsInRow(marked, last) - brightPixelsInRow(unmarked, last), 4);
    int differing = 0;
    // Stops before the bottom row: above it the two renderings must match in every pixel's grey
    // value, so the mark may not shift or alter the text.
    for (int y = 0; y < last; ++y) {
      for (int x = 0; x < marked.width(); ++x) differing += qGray(marked.pixel(x, y)) != qGray(unmarked.pixel(x, y));
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(label(*form, "Labell6")->caption(), QStringLiteral("ステージを選択して下さい"));

    auto* ok = form->findChild<QPushButton*>("return1");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
    EXPECT_EQ(ok->toolTip(), QStringLiteral("ゲームに戻ります"));

    form->show();
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    // Shown again because OK has already hidden it; without this the close check would pass on a
    // dialog that was never open.
    form->show();
    form->close();
    EXPECT_FALSE(form->isVisible());
  }
}

}  // namespace
}  // namespace rindel::ui
