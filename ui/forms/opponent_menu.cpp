#include "ui/forms/opponent_menu.h"

#include "ui/forms/screen_set.h"
#include "ui/settings/settings.h"

#include <QActionGroup>
#include <QCoreApplication>

#include "ui/forms/play_screen.h"

namespace rindel::ui {
namespace {

using opponent::Seat;

struct SeatMenu {
  Seat seat;
  const char* side;     // "A" or "B", for the component names
  const char* caption;  // the submenu, in the screen's translation context
  QRect mark;           // where "CPU" shows: on the frame bar above the player's name
};

// The frame bar above the names is the one free strip next to them, so the
// mark lies there and covers nothing a player reads.
constexpr SeatMenu kVersusSeats[] = {
    {Seat::VersusB, "B", QT_TRANSLATE_NOOP("TMainForm", "対戦相手 (PLAYER2)"), QRect(392, 72, 40, 16)},
    {Seat::VersusA, "A", QT_TRANSLATE_NOOP("TMainForm", "対戦相手 (PLAYER1)"), QRect(280, 72, 40, 16)},
};
constexpr SeatMenu kTrainingSeats[] = {
    {Seat::Training, "A", QT_TRANSLATE_NOOP("TSubForm", "コンピュータにおまかせ"), QRect(392, 72, 40, 16)},
};

const char* const kLevelCaptions[] = {
    QT_TRANSLATE_NOOP("TMainForm", "人間"),
    QT_TRANSLATE_NOOP("TMainForm", "コンピュータ 1 (弱い)"),
    QT_TRANSLATE_NOOP("TMainForm", "コンピュータ 2 (普通)"),
    QT_TRANSLATE_NOOP("TMainForm", "コンピュータ 3 (強い)"),
};

}  // namespace

void addOpponentMenu(TPlayScreen& screen, QMenu* option1, Game& game) {
  const bool training = screen.formId() == FormId::SubForm;
  const char* context = training ? "TSubForm" : "TMainForm";
  option1->addSeparator()->setObjectName(QStringLiteral("cpuN"));

  std::vector<std::pair<Seat, GameLabel*>> marks;
  const SeatMenu* begin = training ? std::begin(kTrainingSeats) : std::begin(kVersusSeats);
  const SeatMenu* end = training ? std::end(kTrainingSeats) : std::end(kVersusSeats);
  for (const SeatMenu* m = begin; m != end; ++m) {
    const QString side = QString::fromLatin1(m->side);
    QMenu* sub = option1->addMenu(QCoreApplication::translate(context, m->caption));
    sub->setObjectName(QStringLiteral("cpusl") + side);
    sub->menuAction()->setObjectName(QStringLiteral("cpusl") + side);
    auto* group = new QActionGroup(sub);
    group->setExclusive(true);
    for (int level = 0; level <= 3; ++level) {
      // The level captions are shared by both screens; they are translated
      // once, under the versus screen's name.
      QAction* item = sub->addAction(QCoreApplication::translate("TMainForm", kLevelCaptions[level]));
      item->setObjectName(QStringLiteral("cpu%1%2").arg(side).arg(level));
      item->setCheckable(true);
      item->setChecked(game.opponents.chosenLevel(m->seat) == level);
      group->addAction(item);
      const Seat seat = m->seat;
      QObject::connect(item, &QAction::triggered, sub, [&game, seat, level] {
        guarded([&] { game.opponents.chooseLevel(seat, level); });
        // The versus screen's choice is kept for the next start.
        ScreenSet* screens = ScreenSet::instance();
        if (screens != nullptr && seat != Seat::Training) {
          screens->settings().setOpponent(seat == Seat::VersusA ? 0 : 1, level == 0 ? QStringLiteral("off") : QString::number(level));
        }
      });
    }
    auto* mark = new GameLabel(screen.clientArea(), QStringLiteral("cpu") + side, m->mark,
                               QCoreApplication::translate(context, "CPU"), Color::Yellow, Color::Black, 12, true);
    mark->setVisible(false);
    marks.push_back({m->seat, mark});
  }

  // The computer joins when a stage is chosen: each stage item, after its
  // own handler has started the round, shows who plays now and how well,
  // with the number of its level in the menu.
  auto follow = [&game, marks] {
    for (const auto& [seat, mark] : marks) {
      const int level = game.opponents.level(seat);
      if (level != 0) mark->setCaption(QStringLiteral("CPU %1").arg(level));
      mark->setVisible(level != 0);
    }
  };
  for (int n = 1; n <= kCustomStage; ++n) {
    if (QAction* stage = screen.item(QStringLiteral("stage%1").arg(n))) {
      QObject::connect(stage, &QAction::triggered, option1, follow);
    }
  }
}

}  // namespace rindel::ui
