/*
 * Puts into words why a round ended and shows it on a result dialog. The label asks for its text
 * at each show event, so a dialog that is built once and reused tells of the latest round.
 */
#include "ui/forms/round_end_line.h"

#include <QCoreApplication>

#include "ui/kit/kit.h"

namespace rindel::ui {
namespace {

// An empty string stands for no reason; roundEndText() relies on that.
QString reasonText(RoundEnd end) {
  switch (end) {
    case RoundEnd::None: return QString();
    case RoundEnd::WhatTimeUp: return QCoreApplication::translate("Rindel", "WHAT ? の時間が切れました");
    case RoundEnd::WhereTimeUp: return QCoreApplication::translate("Rindel", "WHERE ? の時間が切れました");
    case RoundEnd::OutZone: return QCoreApplication::translate("Rindel", "OUT ZONE にパーツを置きました");
    case RoundEnd::Overflow: return QCoreApplication::translate("Rindel", "鏡が OUT ZONE まであふれました");
    case RoundEnd::NormReached: return QCoreApplication::translate("Rindel", "NORM に達しました");
  }
  return QString();
}

// Keeps a reference to the game, which must outlive the label.
class RoundEndLabel : public GameLabel {
 public:
  RoundEndLabel(GameForm* dialog, const rindel::Game& game, QRect geometry)
      : GameLabel(dialog, QStringLiteral("roundEnd"), geometry, QString(), Color::Yellow, std::nullopt, 12, true),
        dialog_(dialog->formId()),
        game_(game) {}

 protected:
  void showEvent(QShowEvent* event) override {
    setCaption(roundEndText(dialog_, game_));
    GameLabel::showEvent(event);
  }

 private:
  Screen dialog_;
  const rindel::Game& game_;
};

}  // namespace

QString roundEndText(Screen dialog, const rindel::Game& game) {
  switch (dialog) {
    case Screen::Player1Won:
    case Screen::Player2Won: {
      // Said of the player who lost.
      const bool player2Lost = dialog == Screen::Player1Won;
      // The reason is kept in the loser's view: when player 1 won, it is read from B and named
      // PLAYER2.
      const QString reason = reasonText((player2Lost ? game.versusView.B : game.versusView.A).roundEnd);
      // Leaves the line blank rather than showing a player's name with nothing after it.
      if (reason.isEmpty()) return reason;
      return QCoreApplication::translate("Rindel", "%1：%2")
          .arg(player2Lost ? QStringLiteral("PLAYER2") : QStringLiteral("PLAYER1"), reason);
    }
    default: return reasonText(game.trainingView.A.roundEnd);
  }
}

void addRoundEndLine(GameForm* dialog, const rindel::Game& game) {
  // Between the result and the reminders, across the dialog.
  new RoundEndLabel(dialog, game, QRect(8, 191, dialog->width() - 16, 14));
}

}  // namespace rindel::ui
