#include "ui/forms/result_dialogs.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPushButton>

#include "ui/forms/round_end_line.h"

namespace rindel::ui {
namespace {

QString caption() { return QCoreApplication::translate("Rindel", "結果"); }

// The OK button of every result dialog: it only closes the dialog, and the
// next round waits until the players pick a stage.
QPushButton* addOkButton(QDialog* dialog, QPoint topLeft) {
  auto* button = new QPushButton(QStringLiteral("&OK"), dialog);
  button->setObjectName(QStringLiteral("return1"));
  button->setGeometry(QRect(topLeft, QSize(75, 25)));
  button->setToolTip(QCoreApplication::translate("Rindel", "ゲームに戻ります"));
  button->setFont(gameFont(12));
  QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
  return button;
}

// A 12-pixel line has no room below its letters for the font's own
// underline, so the accelerator letter gets its stroke on the label's last
// pixel row, where the player can see which letter opens the game menu.
class ReminderLabel : public GameLabel {
 public:
  using GameLabel::GameLabel;

 protected:
  void paintEvent(QPaintEvent* event) override {
    GameLabel::paintEvent(event);
    const QString marked = caption();
    const qsizetype amp = marked.indexOf(QLatin1Char('&'));
    if (amp < 0 || amp + 1 >= marked.size()) return;
    const QString before = QString(marked.left(amp)).remove(QLatin1Char('&'));
    const QFontMetrics metrics(font());
    const int x = metrics.horizontalAdvance(before);
    const int width = metrics.horizontalAdvance(marked.at(amp + 1));
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawLine(x, height() - 1, x + width - 1, height() - 1);
  }
};

// The two reminder lines under the result: a new round starts from the game
// menu, not from this dialog.
void addReminders(QWidget* dialog, int left5, int left6) {
  new ReminderLabel(dialog, QStringLiteral("Labell5"), QRect(left5, 208, 290, 12),
                    QCoreApplication::translate("Rindel", "ゲームを続ける場合は、ゲーム(&G)をクリックした後、"),
                    Color::White, std::nullopt, 12, true, Align::Left);
  new GameLabel(dialog, QStringLiteral("Labell6"), QRect(left6, 232, 144, 12),
                QCoreApplication::translate("Rindel", "ステージを選択して下さい"), Color::White, std::nullopt, 12, true,
                Align::Left);
}

// The versus dialogs: player 1's column at the left in blue, player 2's at
// the right in red. The winner's face is happy and "WIN" stands under it in
// the winner's colour; the loser's eyes are closed above "LOSE".
void buildVersus(QWidget* dialog, bool player1Won) {
  new GameLabel(dialog, QStringLiteral("Label11"), QRect(24, 8, 96, 21), QStringLiteral("PLAYER1"), Color::White,
                Color::Blue, 21, true);
  new GameLabel(dialog, QStringLiteral("Label1"), QRect(208, 8, 96, 21), QStringLiteral("PLAYER2"), Color::White,
                Color::Red, 21, true);
  new PictureLabel(dialog, QStringLiteral("Image1"), QRect(24, 32, 96, 96), faceStill(1, player1Won ? 'a' : 'c'));
  new PictureLabel(dialog, QStringLiteral("Image2"), QRect(208, 32, 96, 96), faceStill(2, player1Won ? 'c' : 'a'));
  new GameLabel(dialog, QStringLiteral("Label9"), QRect(24, 128, 96, 21), QStringLiteral("TOVA"), Color::Aqua,
                Color::Navy, 21, true);
  new GameLabel(dialog, QStringLiteral("Label2"), QRect(208, 128, 96, 21), QStringLiteral("LIRRA"), Color::Fuchsia,
                Color::Purple, 21, true);
  const int winLeft = player1Won ? 24 : 208;
  const int loseLeft = player1Won ? 208 : 24;
  new GameLabel(dialog, QStringLiteral("Labell1"), QRect(winLeft, 152, 96, 37), QStringLiteral("WIN"), Color::White,
                player1Won ? Color::Blue : Color::Red, 37, true);
  new GameLabel(dialog, QStringLiteral("Labell2"), QRect(loseLeft, 152, 94, 37), QStringLiteral("LOSE"), Color::White,
                player1Won ? Color::Red : Color::Blue, 37, true);
  addReminders(dialog, 16, 16);
  addOkButton(static_cast<QDialog*>(dialog), QPoint(128, 256));
}

// The training dialogs: one column in the middle for the chosen character.
void buildTraining(QWidget* dialog, const TrainingResultView& look, bool won, PictureLabel*& face, GameLabel*& name,
                   GameLabel*& result) {
  const QString prefix = won ? QStringLiteral("sw") : QStringLiteral("sl");
  new GameLabel(dialog, QStringLiteral("Label11"), QRect(96, 8, 96, 21), QStringLiteral("YOU"), Color::Black,
                Color::Yellow, 21, true);
  face = new PictureLabel(dialog, prefix + QStringLiteral("face"), QRect(96, 32, 96, 96),
                          won ? look.wonFace : look.lostFace);
  name = new GameLabel(dialog, prefix + QStringLiteral("name"), QRect(96, 128, 96, 21),
                       QString::fromStdString(look.name), look.nameFg, look.nameBg, 21, true);
  result = new GameLabel(dialog, prefix + QStringLiteral("lose"), QRect(96, 152, 96, 37),
                         won ? QStringLiteral("WIN") : QStringLiteral("LOSE"), Color::White, look.resultBg, 37, true);
  addReminders(dialog, -1, 0);
  addOkButton(static_cast<QDialog*>(dialog), QPoint(104, 256));
}

void applyLook(const TrainingResultView& look, Pic facePicture, PictureLabel* face, GameLabel* name,
               GameLabel* result) {
  face->setPicture(facePicture);
  name->setCaption(QString::fromStdString(look.name));
  name->setTextColor(look.nameFg);
  name->setBackground(look.nameBg);
  result->setBackground(look.resultBg);
}

}  // namespace

TMw1Form::TMw1Form(rindel::Game& game, QWidget* parent)
    : GameForm(Screen::Player1Won, caption(), QSize(329, 290), Border::Dialog, parent) {
  buildVersus(this, true);
  addRoundEndLine(this, game);
}

TMw2Form::TMw2Form(rindel::Game& game, QWidget* parent)
    : GameForm(Screen::Player2Won, caption(), QSize(329, 290), Border::Dialog, parent) {
  buildVersus(this, false);
  addRoundEndLine(this, game);
}

TTrainingResultForm::TTrainingResultForm(rindel::Game& game, Screen id, bool won, QWidget* parent)
    : GameForm(id, caption(), QSize(290, 290), Border::Dialog, parent), game_(game), won_(won) {
  buildTraining(this, game.trainingResult, won, face_, name_, result_);
  addRoundEndLine(this, game);
}

void TTrainingResultForm::refresh() {
  const TrainingResultView& look = game_.trainingResult;
  applyLook(look, won_ ? look.wonFace : look.lostFace, face_, name_, result_);
}

void TTrainingResultForm::showEvent(QShowEvent* event) {
  refresh();
  GameForm::showEvent(event);
}

TSwForm::TSwForm(rindel::Game& game, QWidget* parent) : TTrainingResultForm(game, Screen::TrainingWon, true, parent) {}

TSlForm::TSlForm(rindel::Game& game, QWidget* parent)
    : TTrainingResultForm(game, Screen::TrainingLost, false, parent) {}

}  // namespace rindel::ui
