// Who plays each side, chosen from the option menu: the choice joins at the
// next round, and "CPU" shows beside the name of a side the computer plays.
#include <QAction>
#include <QMenu>

#include <numeric>

#include "ui_fixture.h"

namespace rindel::ui::testing {
namespace {

using opponent::Seat;
// The game's clock moves only when the test moves it.
class OpponentMenu : public ScreensTest {
 protected:
  void openOnManualTime(bool versus) {
    screens_->clock().useManualTime();
    screens_->showTitle();
    screens_->clock().advanceBy(500);  // the title's start-up step
    ASSERT_TRUE(MenuForm->one1()->isEnabled());
    TPlayScreen* form = versus ? static_cast<TPlayScreen*>(MainForm) : static_cast<TPlayScreen*>(SubForm);
    (versus ? MenuForm->two1() : MenuForm->one1())->click();
    ASSERT_TRUE(form->isVisible());
  }
};

QStringList entries(QMenu* menu) {
  QStringList names;
  for (QAction* a : menu->actions()) names << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return names;
}

TEST_F(OpponentMenu, SitsAfterASeparatorAtTheEndOfTheOptionMenu) {
  const QStringList levels{"人間", "コンピュータ 1 (弱い)", "コンピュータ 2 (普通)",
                           "コンピュータ 3 (強い)"};
  // The choice stands after a separator of its own, below the game's own
  // option items.
  auto after = [](const QStringList& option, const QString& first) {
    const qsizetype at = option.indexOf(first);
    return at < 1 ? QStringList() : option.mid(at - 1);
  };
  QStringList option = entries(MainForm->item(QStringLiteral("option1"))->menu());
  EXPECT_GT(option.indexOf(QStringLiteral("対戦相手 (PLAYER2)")), option.indexOf(QStringLiteral("ｵﾘｼﾞﾅﾙｽﾃｰｼﾞの設定(&S)")));
  EXPECT_EQ(after(option, QStringLiteral("対戦相手 (PLAYER2)")).mid(0, 3),
            (QStringList{"-", "対戦相手 (PLAYER2)", "対戦相手 (PLAYER1)"}));
  EXPECT_EQ(entries(MainForm->item(QStringLiteral("cpuslB"))->menu()), levels);
  EXPECT_EQ(entries(MainForm->item(QStringLiteral("cpuslA"))->menu()), levels);
  option = entries(SubForm->item(QStringLiteral("option1"))->menu());
  // On training the computer would play the player's own side.
  EXPECT_EQ(after(option, QStringLiteral("コンピュータにおまかせ")).mid(0, 2), (QStringList{"-", "コンピュータにおまかせ"}));
  EXPECT_EQ(SubForm->item(QStringLiteral("cpuslB")), nullptr);
  // A person plays every side at first, and nothing shows "CPU".
  for (const char* name : {"cpuB0", "cpuA0"}) {
    EXPECT_TRUE(MainForm->item(QString::fromLatin1(name))->isChecked());
  }
  EXPECT_TRUE(SubForm->item(QStringLiteral("cpuA0"))->isChecked());
  EXPECT_FALSE(child<GameLabel>(MainForm, "cpuB")->isVisible());
}

TEST_F(OpponentMenu, ChoiceJoinsAtTheNextRoundAndShowsCpu) {
  openOnManualTime(true);
  MainForm->item(QStringLiteral("stage1"))->trigger();
  MainForm->item(QStringLiteral("cpuB3"))->trigger();
  EXPECT_TRUE(MainForm->item(QStringLiteral("cpuB3"))->isChecked());
  EXPECT_FALSE(MainForm->item(QStringLiteral("cpuB0"))->isChecked());
  // The round in progress goes on with a person on side B.
  screens_->clock().advanceBy(3000);
  EXPECT_EQ(game().opponents.level(Seat::VersusB), 0);
  EXPECT_EQ(game().match.sideB.slotCursor, 3);
  EXPECT_FALSE(child<GameLabel>(MainForm, "cpuB")->isVisible());

  MainForm->item(QStringLiteral("stage2"))->trigger();
  auto* mark = child<GameLabel>(MainForm, "cpuB");
  EXPECT_TRUE(mark->isVisible());
  EXPECT_EQ(mark->caption(), QStringLiteral("CPU 3")) << "the mark says the level that plays";
  EXPECT_FALSE(child<GameLabel>(MainForm, "cpuA")->isVisible());
  // The computer plays side B from the clock's ticks: it takes and places.
  screens_->clock().advanceBy(6000);
  const auto& used = game().match.sideB.supply.slotCount;
  EXPECT_GT(std::accumulate(used.begin(), used.end(), 0), 6);

  // Back to a person: again only from the next round on.
  MainForm->item(QStringLiteral("cpuB0"))->trigger();
  EXPECT_EQ(game().opponents.level(Seat::VersusB), 3);
  EXPECT_TRUE(mark->isVisible());
  MainForm->item(QStringLiteral("stage3"))->trigger();
  EXPECT_EQ(game().opponents.level(Seat::VersusB), 0);
  EXPECT_FALSE(mark->isVisible());
}

TEST_F(OpponentMenu, TrainingScreenCanBePlayedByTheComputer) {
  openOnManualTime(false);
  SubForm->item(QStringLiteral("cpuA2"))->trigger();
  SubForm->item(QStringLiteral("stage1"))->trigger();
  EXPECT_TRUE(child<GameLabel>(SubForm, "cpuA")->isVisible());
  EXPECT_EQ(child<GameLabel>(SubForm, "cpuA")->caption(), QStringLiteral("CPU 2"));
  EXPECT_EQ(game().opponents.level(Seat::Training), 2);
  // The versus screen's sides are not touched by the training screen's choice.
  EXPECT_EQ(game().opponents.level(Seat::VersusA), 0);
  screens_->clock().advanceBy(6000);
  const auto& landing = game().training.side.landingRow;
  EXPECT_GT(std::accumulate(landing.begin(), landing.end(), 0), 6);  // pieces stand on the board
}

// The marks lie only on the frame bar above the names: no caption, picture
// or cell of the screen is covered by them.
TEST_F(OpponentMenu, MarksCoverNothingAPlayerReads) {
  for (TPlayScreen* form : {static_cast<TPlayScreen*>(MainForm), static_cast<TPlayScreen*>(SubForm)}) {
    for (const char* name : {"cpuA", "cpuB"}) {
      auto* mark = form->clientArea()->findChild<GameLabel*>(QString::fromLatin1(name));
      if (mark == nullptr) continue;
      for (QWidget* other : form->clientArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other == mark || !other->geometry().intersects(mark->geometry())) continue;
        EXPECT_EQ(other->objectName(), QStringLiteral("Label15"))
            << name << " covers " << other->objectName().toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace rindel::ui::testing
