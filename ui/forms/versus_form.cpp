/*
 * Builds the two-player screen and keeps both of its boards in step with the match. The
 * constructor calls the same layout helpers once for A_ and once for B_, then fills the panel
 * between the boards, and adds the pause labels and menus before the first sync. The changing
 * captions go into A_, B_ and stage_, which come from the base class, so this class has no fields
 * of its own. syncContent hands each side of the view to syncSide, together with the matching side
 * of the match.
 */
#include "ui/forms/versus_form.h"

#include <QCoreApplication>

namespace rindel::ui {

TMainForm::TMainForm(rindel::Game& game, QWidget* parent)
    : TPlayScreen(game, Screen::Versus, QCoreApplication::translate("TMainForm", "Rindel Ver1.0 - 二人で対戦"),
                  QSize(657, 394), parent) {
  // Frame.
  bar(QStringLiteral("Label1"), QRect(0, 0, 16, 392));
  bar(QStringLiteral("Label5"), QRect(640, 0, 16, 392));
  bar(QStringLiteral("Label7"), QRect(16, 0, 624, 16));
  bar(QStringLiteral("Label8"), QRect(16, 376, 624, 16));
  // This bar and the next one close off the boards. Board A lies between x 16 and 208 and board B
  // between 448 and 640, both 192 pixels wide, with the panel from 224 to 432 in the middle.
  bar(QStringLiteral("Label2"), QRect(208, 16, 16, 360));
  bar(QStringLiteral("Label4"), QRect(432, 16, 16, 360));
  // Divides the panel into a 96 pixel column for each player, at x 224 and x 336. It starts at y
  // 88, higher than on the training screen, because the player names already need two columns.
  bar(QStringLiteral("Label3"), QRect(320, 88, 16, 288));
  bar(QStringLiteral("Label15"), QRect(224, 72, 208, 16));
  bar(QStringLiteral("Label17"), QRect(224, 112, 208, 16));
  bar(QStringLiteral("Label18"), QRect(224, 248, 208, 16));
  bar(QStringLiteral("Label22"), QRect(224, 312, 208, 16));

  // The boards: the OUT ZONE lies under the top row of cells.
  outZone(A_, QStringLiteral("Label6"));
  outZone(B_, QStringLiteral("Label29"));
  boardCells(A_, QLatin1Char('a'));
  boardCells(B_, QLatin1Char('b'));
  phaseLabels(A_, QStringLiteral("whatA"), QStringLiteral("itimeA"), QStringLiteral("Label26"),
              QStringLiteral("whereA"), QStringLiteral("ptimeA"), QStringLiteral("Label27"));
  phaseLabels(B_, QStringLiteral("whatB"), QStringLiteral("itimeB"), QStringLiteral("Label32"),
              QStringLiteral("whereB"), QStringLiteral("ptimeB"), QStringLiteral("Label35"));
  slotCursor(A_, QStringLiteral("yajiA"));
  slotCursor(B_, QStringLiteral("yajiB"));
  slotRow(A_, QStringLiteral("sa"));
  slotRow(B_, QStringLiteral("sb"));
  columnStrip(A_, QStringLiteral("Image67"));
  columnStrip(B_, QStringLiteral("Image71"));
  columnCursor(A_, QStringLiteral("ayaA"));
  columnCursor(B_, QStringLiteral("ayaB"));

  // The middle panel.
  const Align right = Align::Right;
  label(QStringLiteral("Label13"), QRect(224, 16, 208, 24), QStringLiteral("STAGE"), Color::Black, Color::Lime, 24,
        true);
  // The stage caption is a base class member, but each play screen has to create its label and
  // assign it. syncContent does not write it.
  stage_ = FollowedCaption(
      label(QStringLiteral("stage"), QRect(224, 44, 208, 24), QStringLiteral("?"), Color::Black, Color::Lime, 24, true));
  label(QStringLiteral("Label11"), QRect(224, 88, 96, 21), QStringLiteral("PLAYER1"), Color::White, Color::Blue, 21,
        true);
  label(QStringLiteral("Label12"), QRect(336, 88, 96, 21), QStringLiteral("PLAYER2"), Color::White, Color::Red, 21,
        true);
  // The faces are fixed, character 1 on the left and character 2 on the right, so no pointers are
  // kept. The training screen keeps its one face because the character there can change.
  new PictureLabel(clientArea(), QStringLiteral("Image69"), QRect(224, 128, 96, 96), faceStill(1, 'b'));
  new PictureLabel(clientArea(), QStringLiteral("Image70"), QRect(336, 128, 96, 96), faceStill(2, 'b'));
  label(QStringLiteral("Label9"), QRect(224, 224, 96, 21), QStringLiteral("TOVA"), Color::Aqua, Color::Navy, 21, true);
  label(QStringLiteral("Label10"), QRect(336, 224, 96, 21), QStringLiteral("LIRRA"), Color::Fuchsia, Color::Purple, 21,
        true);
  label(QStringLiteral("Label16"), QRect(224, 264, 96, 21), QStringLiteral("SCORE"), Color::Black, Color::Yellow, 21,
        true);
  label(QStringLiteral("Label19"), QRect(336, 264, 96, 21), QStringLiteral("SCORE"), Color::Black, Color::Yellow, 21,
        true);
  // The score and win captions are stored in the side they belong to, so A_ and B_ must not be
  // swapped here: syncContent pairs A_ with view_.A and B_ with view_.B.
  A_.score = FollowedCaption(label(QStringLiteral("scoreA"), QRect(224, 288, 96, 21), QStringLiteral("0"),
                                   Color::Black, Color::Yellow, 21, true, right));
  B_.score = FollowedCaption(label(QStringLiteral("scoreB"), QRect(336, 288, 96, 21), QStringLiteral("0"),
                                   Color::Black, Color::Yellow, 21, true, right));
  label(QStringLiteral("Label23"), QRect(224, 328, 96, 21), QStringLiteral("WIN"), Color::Black, Color::White, 21, true);
  label(QStringLiteral("Label25"), QRect(336, 328, 96, 21), QStringLiteral("WIN"), Color::Black, Color::White, 21, true);
  A_.win = FollowedCaption(label(QStringLiteral("winA"), QRect(224, 352, 96, 21), QStringLiteral("0"), Color::Black,
                                 Color::White, 21, true));
  B_.win = FollowedCaption(label(QStringLiteral("winB"), QRect(336, 352, 96, 21), QStringLiteral("0"), Color::Black,
                                 Color::White, 21, true));

  // The pause covers the slots and strips of both players, over everything.
  pauseLabels(A_, QStringLiteral("pau1a"), QStringLiteral("pau2a"));
  pauseLabels(B_, QStringLiteral("pau1b"), QStringLiteral("pau2b"));

  buildMenus(false);
  // Comes last so that the first update finds the captions of both sides in place. The call
  // reaches this class's syncContent only because the base constructor has finished; during that
  // constructor a virtual call would not get here.
  sync();
}

void TMainForm::syncContent() {
  // The board, the view and the match side passed in one call must belong to the same player.
  // Nothing else needs writing here, since names and faces are fixed and this screen has no stage
  // clock or norm.
  syncSide(A_, view_.A, game_.match.sideA);
  syncSide(B_, view_.B, game_.match.sideB);
}

}  // namespace rindel::ui
