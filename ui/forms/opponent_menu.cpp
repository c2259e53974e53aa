#include "ui/forms/opponent_menu.h"

#include "ui/forms/screen_set.h"
#include "ui/settings/settings.h"

#include <QActionGroup>

#include <array>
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

// The command that does what a level item does, for the layer's rules.
script::Command opponentCommand(Seat seat, int level) {
  script::Command c;
  c.name = "cpu";
  c.args = {seat == Seat::VersusB ? "B" : "A", level == 0 ? "off" : std::to_string(level)};
  c.line = "cpu " + c.args[0] + " " + c.args[1];
  return c;
}

}  // namespace

void addOpponentMenu(TPlayScreen& screen, QMenu* option1, Game& game) {
  const bool training = screen.formId() == Screen::Training;
  const char* context = training ? "TSubForm" : "TMainForm";
  option1->addSeparator()->setObjectName(QStringLiteral("cpuN"));

  std::vector<std::pair<Seat, GameLabel*>> marks;
  std::vector<std::pair<Seat, std::array<QAction*, 4>>> items;
  const SeatMenu* begin = training ? std::begin(kTrainingSeats) : std::begin(kVersusSeats);
  const SeatMenu* end = training ? std::end(kTrainingSeats) : std::end(kVersusSeats);
  for (const SeatMenu* m = begin; m != end; ++m) {
    const QString side = QString::fromLatin1(m->side);
    QMenu* sub = option1->addMenu(QCoreApplication::translate(context, m->caption));
    sub->setObjectName(QStringLiteral("cpusl") + side);
    sub->menuAction()->setObjectName(QStringLiteral("cpusl") + side);
    auto* group = new QActionGroup(sub);
    group->setExclusive(true);
    std::array<QAction*, 4> levels{};
    for (int level = 0; level <= 3; ++level) {
      // The level captions are shared by both screens; they are translated
      // once, under the versus screen's name.
      QAction* item = sub->addAction(QCoreApplication::translate("TMainForm", kLevelCaptions[level]));
      item->setObjectName(QStringLiteral("cpu%1%2").arg(side).arg(level));
      item->setCheckable(true);
      item->setChecked(game.opponents.chosenLevel(m->seat) == level);
      group->addAction(item);
      levels[static_cast<size_t>(level)] = item;
      const Seat seat = m->seat;
      QObject::connect(item, &QAction::triggered, sub, [&game, seat, level, group] {
        ScreenSet* screens = ScreenSet::instance();
        // A network round lets the computer play this computer's side only.
        if (screens != nullptr && level != 0 && screens->commands().refusedByNetwork(opponentCommand(seat, level))) {
          group->actions().at(game.opponents.chosenLevel(seat))->setChecked(true);
          return;
        }
        guarded([&] { game.opponents.chooseLevel(seat, level); });
        // The choice is kept for the next start.
        if (screens != nullptr) {
          screens->settings().setOpponent(int(seat), level == 0 ? QStringLiteral("off") : QString::number(level));
        }
      });
    }
    items.push_back({m->seat, levels});
    auto* mark = new GameLabel(screen.clientArea(), QStringLiteral("cpu") + side, m->mark,
                               QCoreApplication::translate(context, "CPU"), Color::Yellow, Color::Black, 12, true);
    mark->setVisible(false);
    marks.push_back({m->seat, mark});
  }

  // The marks show who plays now and how well (the number of its level in
  // the menu), and the items what was chosen: a command, a replay or a
  // network round may change either, not only this menu.
  screen.syncOpponents = [&game, marks, items] {
    for (const auto& [seat, mark] : marks) {
      const int level = game.opponents.level(seat);
      if (level != 0) mark->setCaption(QStringLiteral("CPU %1").arg(level));
      if (mark->isVisible() != (level != 0)) mark->setVisible(level != 0);
    }
    for (const auto& [seat, levels] : items) {
      QAction* chosen = levels[static_cast<size_t>(game.opponents.chosenLevel(seat))];
      if (!chosen->isChecked()) chosen->setChecked(true);
    }
  };
}

}  // namespace rindel::ui
