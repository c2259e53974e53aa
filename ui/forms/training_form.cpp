/*
 * Builds the one-player screen and copies the game's view into it. The constructor lays out the
 * frame, then the board as side A, then the middle panel, and ends with the pause labels, the
 * menus and a first sync. Captions that change later are kept as FollowedCaption members, here or
 * in A_ and B_, while fixed labels are created and not kept. syncContent then carries the clock,
 * norm, character, board and win and loss counts from view_ to those members.
 */
#include "ui/forms/training_form.h"

#include <QFontMetrics>
#include <QCoreApplication>

namespace rindel::ui {
namespace {

// The stage clock's digits are as tall as their square, and two of them at
// that height are wider than it: they are set condensed, as little as it
// takes for the widest time ("88") to stand whole inside the square.
void condenseToFit(GameLabel* label) {
  const QString widest = QStringLiteral("88");
  // Four pixels are held back from the digits themselves: a label 96 wide leaves room for 92.
  const int room = label->width() - 4;
  QFont font = label->font();
  // Goes down from 100 percent in steps of 2 and stops at the first width that fits, so the digits
  // are condensed as little as possible. If none fits, the font is left at 60 and the label gets
  // that.
  for (int stretch = 100; stretch >= 60; stretch -= 2) {
    font.setStretch(stretch);
    // Both measures have to pass. The tight rectangle is the ink of the digits, while the advance
    // is the width the text takes in a line, side bearings included. For a label 96 wide the
    // limits are 92 and 96.
    if (QFontMetrics(font).tightBoundingRect(widest).width() <= room &&
        QFontMetrics(font).horizontalAdvance(widest) <= label->width()) {
      break;
    }
  }
  label->setFont(font);
}

}  // namespace

TSubForm::TSubForm(rindel::Game& game, QWidget* parent)
    : TPlayScreen(game, Screen::Training, QCoreApplication::translate("TSubForm", "Rindel Ver1.0 - 一人で特訓"),
                  QSize(449, 394), parent) {
  // Frame.
  bar(QStringLiteral("Label1"), QRect(0, 0, 16, 392));
  bar(QStringLiteral("Label2"), QRect(208, 16, 16, 360));
  bar(QStringLiteral("Label4"), QRect(432, 16, 16, 360));
  bar(QStringLiteral("Label7"), QRect(16, 0, 432, 16));
  bar(QStringLiteral("Label8"), QRect(16, 376, 432, 16));
  // Splits the lower panel into two columns of 96 pixels, x 224 to 320 and 336 to 432. It starts
  // at y 128 because the YOU row above spans both columns.
  bar(QStringLiteral("Label3"), QRect(320, 128, 16, 248));
  bar(QStringLiteral("Label15"), QRect(224, 72, 208, 16));
  bar(QStringLiteral("Label17"), QRect(224, 112, 208, 16));
  bar(QStringLiteral("Label18"), QRect(224, 248, 208, 16));
  bar(QStringLiteral("Label22"), QRect(224, 312, 208, 16));

  // The board, laid out as side A of the versus screen.
  outZone(A_, QStringLiteral("Label6"));
  boardCells(A_, QLatin1Char('a'));
  phaseLabels(A_, QStringLiteral("whatA"), QStringLiteral("itimeA"), QStringLiteral("Label26"),
              QStringLiteral("whereA"), QStringLiteral("ptimeA"), QStringLiteral("Label27"));
  slotCursor(A_, QStringLiteral("yajiA"));
  slotRow(A_, QStringLiteral("sa"));
  columnStrip(A_, QStringLiteral("Image67"));
  columnCursor(A_, QStringLiteral("ayaA"));

  // The middle panel: stage, clock, character, score against the norm, record.
  label(QStringLiteral("Label13"), QRect(224, 16, 208, 24), QStringLiteral("STAGE"), Color::Black, Color::Lime, 24,
        true);
  stage_ = FollowedCaption(
      label(QStringLiteral("stage"), QRect(224, 44, 208, 24), QStringLiteral("?"), Color::Black, Color::Lime, 24, true));
  label(QStringLiteral("Label11"), QRect(224, 88, 208, 21), QStringLiteral("YOU"), Color::Black, Color::Yellow, 21,
        true);
  label(QStringLiteral("Label10"), QRect(224, 128, 96, 24), QStringLiteral("TIME"), Color::Black, Color::Lime, 24,
        true);
  cantime_ = FollowedCaption(label(QStringLiteral("cantime"), QRect(224, 152, 96, 96), QStringLiteral("95"),
                                   Color::Black, Color::Lime, 96, false));
  // Has to follow label(), since the fit is worked out from the geometry and font that the clock's
  // label already has.
  condenseToFit(cantime_.label());
  subface_ = new PictureLabel(clientArea(), QStringLiteral("subface"), QRect(336, 128, 96, 96), view_.characterFace);
  subname_ = FollowedCaption(label(QStringLiteral("subname"), QRect(336, 224, 96, 21), QStringLiteral("TOVA"),
                                   Color::Aqua, Color::Navy, 21, true));
  label(QStringLiteral("Label16"), QRect(224, 264, 96, 21), QStringLiteral("SCORE"), Color::Black, Color::Yellow, 21,
        true);
  A_.score = FollowedCaption(label(QStringLiteral("scoreA"), QRect(224, 288, 96, 21), QStringLiteral("0"),
                                   Color::Black, Color::Yellow, 21, true, Align::Right));
  label(QStringLiteral("Label12"), QRect(336, 264, 96, 21), QStringLiteral("NORM"), Color::Black, Color::Fuchsia, 21,
        true);
  nscore_ = FollowedCaption(label(QStringLiteral("nscore"), QRect(336, 288, 96, 21), QStringLiteral("1500"),
                                  Color::Black, Color::Fuchsia, 21, true));
  label(QStringLiteral("Label23"), QRect(224, 328, 96, 21), QStringLiteral("WIN"), Color::Black, Color::White, 21, true);
  A_.win = FollowedCaption(label(QStringLiteral("winA"), QRect(224, 352, 96, 21), QStringLiteral("0"), Color::Black,
                                 Color::White, 21, true));
  label(QStringLiteral("Label19"), QRect(336, 328, 96, 21), QStringLiteral("LOSE"), Color::Black, Color::White, 21,
        true);
  // The losses are kept where the versus screen keeps player 2's wins.
  B_.win = FollowedCaption(label(QStringLiteral("winB"), QRect(336, 352, 96, 21), QStringLiteral("0"), Color::Black,
                                 Color::White, 21, true));

  // Qt stacks later siblings above earlier ones, so the pause labels come after the board they
  // cover.
  pauseLabels(A_, QStringLiteral("pau1a"), QStringLiteral("pau2a"));

  buildMenus(true);
  // The first sync waits until every widget exists: syncContent uses subface_ without a null
  // check.
  sync();
}

void TSubForm::syncContent() {
  // Only side A has a board here. B_ carries nothing but the loss count, so that is written on its
  // own below instead of through syncSide.
  syncSide(A_, view_.A, game_.training.side);
  B_.win.show(view_.B.win);
  cantime_.show(view_.stageTimeLabel);
  nscore_.show(view_.normLabel);
  subface_->setPicture(view_.characterFace);
  subname_.show(view_.characterName);
  // The name's colours change with the character, so they are set again along with the text.
  if (GameLabel* name = subname_.label()) {
    name->setBackground(view_.characterNameBg);
    name->setTextColor(view_.characterNameFg);
  }
}

}  // namespace rindel::ui
