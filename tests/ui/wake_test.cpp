// The program sleeps through the ticks nobody can see or hear, and a game
// whose clock wakes late is the same game.
#include <QAction>
#include <QApplication>
#include <QScreen>

#include <algorithm>
#include <memory>

#include "ui_fixture.h"

namespace rindel::ui::testing {
namespace {

class Wakes : public ScreensTest {
 protected:
  void press(TPlayScreen* screen, char key) { QTest::keyClick(screen, key); }
  void stage(TPlayScreen* screen, int n) { screen->item(QStringLiteral("stage%1").arg(n))->trigger(); }
  bool wakes(Screen form) { return screens_->wakesProgram(form); }
  // What the window holds as it was painted, update by update (not drawn
  // anew as a grab would): a part left out of an update shows here.
  static QImage onScreen(QWidget* form) {
    QApplication::processEvents();
    return form->screen()->grabWindow(form->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  }
};

// Which play screens' ticks wake the program: the one in front, and one out
// of sight only while its round runs or a computer plays on it.
TEST_F(Wakes, OnlyTheScreenInFrontOrOneWithARoundOrAComputerWakesTheProgram) {
  startTitle();
  EXPECT_TRUE(wakes(Screen::Title));
  EXPECT_TRUE(wakes(Screen::Pictures));
  EXPECT_FALSE(wakes(Screen::Versus));
  EXPECT_FALSE(wakes(Screen::Training));

  MenuForm->two1()->click();
  EXPECT_TRUE(wakes(Screen::Versus));
  EXPECT_FALSE(wakes(Screen::Training));
  stage(MainForm, 1);
  time().advance(1000);
  ASSERT_TRUE(game().match.roundActive);
  MainForm->item(QStringLiteral("title1"))->trigger();  // leaving ends the round
  ASSERT_TRUE(MenuForm->isVisible());
  EXPECT_FALSE(wakes(Screen::Versus));

  // A round still under way out of sight (as a fixture can leave one) wakes it.
  game().match.roundActive = 1;
  EXPECT_TRUE(wakes(Screen::Versus));
  game().match.roundActive = 0;
  // So does a computer player's task.
  game().setTaskEnabled(Screen::Training, opponent::kTrainingTimer, true);
  EXPECT_TRUE(wakes(Screen::Training));
  game().setTaskEnabled(Screen::Training, opponent::kTrainingTimer, false);
  EXPECT_FALSE(wakes(Screen::Training));
}

// A result dialog over a round that ended keeps nothing due: the screen
// beneath does not wake the program while it is open (its ticks run when
// the dialog closes), and those ticks show and sound nothing.
TEST_F(Wakes, AResultDialogDoesNotWakeTheProgram) {
  openVersus();
  stage(MainForm, 1);
  game().match.sideB.whatTime = 1;  // player 2's countdown runs out at the next second
  bool shown = false, wokeUnder = true;
  ModalHook hook([&](QWidget* w) {
    if (w != Mw1Form || shown) return;
    shown = true;
    wokeUnder = wakes(Screen::Versus);
    const QImage before = shot(MainForm);
    const std::vector<std::string> calls = sound_->calls;
    time().advance(10000);
    EXPECT_EQ(shot(MainForm), before);
    EXPECT_EQ(sound_->calls, calls);
    static_cast<QDialog*>(w)->done(0);
  });
  ASSERT_TRUE(time().advanceUntil([&] { return shown; }, 2500));
  EXPECT_FALSE(wokeUnder);
  EXPECT_TRUE(wakes(Screen::Versus)) << "closed, the screen in front wakes the program again";
}

// The ticks a hidden screen sleeps through change nothing that can be seen
// or heard: ten seconds on the title after a round was left give no sound,
// no message and no event, and the versus screen shows what it showed.
TEST_F(Wakes, TheTicksOfAScreenThatDoesNotWakeSoundAndShowNothing) {
  openVersus();
  stage(MainForm, 1);
  for (char key : {'s', 'd', 's'}) {
    press(MainForm, key);
    time().advance(400);
  }
  MainForm->item(QStringLiteral("title1"))->trigger();
  ASSERT_FALSE(wakes(Screen::Versus));
  ASSERT_FALSE(wakes(Screen::Training));
  const QImage before = shot(MainForm);
  const std::vector<std::string> calls = sound_->calls;
  const size_t events = screens_->eventLog().events().size();
  time().advance(10000);
  EXPECT_EQ(sound_->calls, calls);
  EXPECT_EQ(screens_->eventLog().events().size(), events);
  EXPECT_TRUE(openMessages().empty());
  EXPECT_EQ(shot(MainForm), before);
}

// One session played twice: once with the clock moved tick by tick, once
// moved in long jumps wherever the program sleeps through the hidden play
// screens' ticks (the title in front). The same game, and the same screens.
TEST_F(Wakes, AClockMovedInLongJumpsGivesTheSameGameAsOneMovedTickByTick) {
  struct Played {
    std::string state;
    QImage versus;  // (the training screen's big condensed digits are not drawn alike twice in one process)
    QString score, stageTime;
  };
  auto play = [this](bool tickByTick) {
    SetUp();
    // A play screen in front wakes the program at every tick in both sessions.
    auto tick = [&](int64_t ms) { time().advance(ms); };
    auto wait = [&](int64_t ms) {
      ASSERT_FALSE(wakes(Screen::Versus) || wakes(Screen::Training));
      if (tickByTick) {
        time().advance(ms);
      } else {
        screens_->clock().advanceBy(ms);
      }
    };
    startTitle();
    wait(1300);
    MenuForm->two1()->click();
    stage(MainForm, 1);
    const char keys[] = "sdsaa5d4s";
    for (char key : keys) {
      if (key == 0) break;
      press(MainForm, key);
      tick(700);
    }
    MainForm->item(QStringLiteral("title1"))->trigger();
    wait(4100);  // the title in front; both play screens out of sight
    MenuForm->one1()->click();
    stage(SubForm, 1);
    for (char key : {'s', 'd', 's'}) {
      press(SubForm, key);
      tick(900);
    }
    SubForm->item(QStringLiteral("title1"))->trigger();
    wait(2600);
    MenuForm->two1()->click();  // the versus screen again, as it was left
    Played played{screens_->stateJson(), shot(MainForm), caption(MainForm, "scoreA"), {}};
    MainForm->item(QStringLiteral("title1"))->trigger();
    MenuForm->one1()->click();
    played.stageTime = caption(SubForm, "cantime");
    return played;
  };
  const Played fine = play(true);
  const Played coarse = play(false);
  EXPECT_EQ(coarse.state, fine.state);
  EXPECT_EQ(coarse.score, fine.score);
  EXPECT_EQ(coarse.stageTime, fine.stageTime);
  EXPECT_TRUE(coarse.versus == fine.versus);


}

// A versus round left alone between a few keys, played twice: once with
// the ticks known to change nothing passed without running them, once
// with every task run. At every tenth of a second the window shows the
// same and the game is the same, the keys after a quiet stretch are acted
// on at their moment, and far fewer of the versus screen's tasks run (the
// hidden training screen's are run unchecked either way). Nothing shown
// changes before the next wake the clock is armed for.
TEST_F(Wakes, TicksKnownToChangeNothingPassWithoutChangingWhatIsShown) {
  struct Moment {
    int64_t at;
    std::string state;
    std::string shown;  // the state without its moment
    QString score;
    bool afterKey;
    QImage versus;
    int64_t wake;  // the moment the clock would wake the program next
  };
  struct Played {
    std::vector<Moment> moments;
    int64_t runs;
  };
  auto play = [this](bool skip) {
    SetUp();
    screens_->skipQuietTasks(skip);
    openVersus();
    stage(MainForm, 1);
    Played played{{}, 0};
    const auto runs = std::make_shared<int64_t>(0);
    for (Task& task : game().tasks(Screen::Versus)) {
      task.run = [run = task.run, runs] {
        ++*runs;
        run();
      };
    }
    bool keyed = false;
    auto idle = [&](int64_t ms) {
      for (int64_t t = 0; t < ms; t += 100) {
        time().advance(100);
        const int64_t wake = screens_->quietTasks().nextDue([this](Screen f) { return wakes(f); });
        const std::string state = screens_->stateJson();
        played.moments.push_back({time().now(), state, state.substr(state.find(", \"front\"")),
                                  caption(MainForm, "scoreA"), keyed, t % 500 == 0 ? shot(MainForm) : QImage(), wake});
        keyed = false;
      }
    };
    auto key = [&](char k) {
      press(MainForm, k);
      keyed = true;
    };
    idle(1000);
    for (char k : {'s', 'd'}) {
      key(k);
      idle(300);
    }
    idle(3000);  // a quiet stretch, then a key at its own moment
    key('a');
    idle(1500);
    key('5');
    idle(1500);  // (side 2's countdown of ten seconds is not run out)
    played.runs = *runs;
    return played;
  };
  const Played every = play(false);
  const Played skipping = play(true);
  ASSERT_EQ(skipping.moments.size(), every.moments.size());
  for (size_t i = 0; i < every.moments.size(); ++i) {
    const Moment& a = every.moments[i];
    const Moment& b = skipping.moments[i];
    ASSERT_EQ(b.at, a.at);
    EXPECT_EQ(b.state, a.state) << "at " << a.at;
    EXPECT_EQ(b.score, a.score) << "at " << a.at;
    EXPECT_TRUE(b.versus == a.versus) << "at " << a.at;
  }
  // The keys changed the game, and what the idle ticks leave alone is left.
  EXPECT_NE(every.moments.front().state, every.moments.back().state);
  EXPECT_LT(skipping.runs * 2, every.runs) << skipping.runs << " versus task runs against " << every.runs;
  // Between looks nothing changes before the wake named (the ticks are
  // 100 ms apart, so only a wake named later than the next look says so).
  bool sleptLonger = false;
  for (size_t i = 0; i + 1 < skipping.moments.size(); ++i) {
    const Moment& named = skipping.moments[i];
    sleptLonger = sleptLonger || named.wake > named.at + 100;
    for (size_t j = i + 1; j < skipping.moments.size() && skipping.moments[j].at < named.wake; ++j) {
      if (skipping.moments[j].afterKey) break;  // an input wakes the program at its own moment
      EXPECT_EQ(skipping.moments[j].shown, named.shown)
          << "at " << skipping.moments[j].at << ", woken at " << named.wake;
    }
  }
  EXPECT_TRUE(sleptLonger) << "the clock wakes for every tick";
}

// The slots blink twice a second through a round, a side's six painted
// together by one row. A versus round left alone between a few keys is
// played twice, once with each slot a label painting itself: at every
// tenth of a second, at every size (one that is not a whole multiple too),
// the window holds the same pixels as it was painted update by update, and
// the game is the same.
TEST_F(Wakes, SlotsPaintedAsOneRowShowWhatSixLabelsShow) {
  struct Look {
    int64_t at;
    std::string state;
    QImage window;
  };
  struct Restore {
    ~Restore() { TPlayScreen::slotsInOneRow = true; }
  } restore;
  auto play = [this](bool oneRow, qreal scale) {
    TPlayScreen::slotsInOneRow = oneRow;
    SetUp();
    openVersus();
    MainForm->setScale(scale);
    stage(MainForm, 1);
    std::vector<Look> looks;
    auto idle = [&](int64_t ms) {
      for (int64_t t = 0; t < ms; t += 100) {
        time().advance(100);
        looks.push_back({time().now(), screens_->stateJson(), onScreen(MainForm)});
      }
    };
    idle(1200);
    for (char k : {'s', 'd', 'd'}) {
      press(MainForm, k);
      idle(300);
    }
    idle(2000);
    press(MainForm, 'a');
    idle(1500);
    return looks;
  };
  for (qreal scale : {1.0, 1.5, 1.25}) {
    SCOPED_TRACE(scale);
    const std::vector<Look> labels = play(false, scale);
    const std::vector<Look> row = play(true, scale);
    ASSERT_EQ(row.size(), labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
      ASSERT_EQ(row[i].at, labels[i].at);
      EXPECT_EQ(row[i].state, labels[i].state) << "at " << labels[i].at;
      EXPECT_TRUE(row[i].window == labels[i].window) << "at " << labels[i].at;
    }
    EXPECT_FALSE(labels.front().window == labels.back().window) << "the slots never changed";
  }
}

// Behind a play screen the title's faces go on changing unseen; shown again,
// the title has the faces of that moment.
TEST_F(Wakes, TheTitleShownAgainAfterARoundHasTheFacesOfTheMoment) {
  startTitle();
  auto* face1 = child<PictureLabel>(MenuForm, "face1");
  auto* face2 = child<PictureLabel>(MenuForm, "face2");
  // (Half a second apart the faces change: an odd number of changes shows
  // faces the title did not show when it was left.)
  for (int64_t ms : {1500, 500, 1500}) {
    SCOPED_TRACE(ms);
    MenuForm->two1()->click();
    stage(MainForm, 1);
    const Pic left = face1->shownPicture();
    time().advance(ms);
    MainForm->close();  // the close box: the title is shown once the round is left
    ASSERT_TRUE(MenuForm->isVisible());
    EXPECT_EQ(face1->shownPicture(), game().shell.face1);
    EXPECT_EQ(face2->shownPicture(), game().shell.face2);
    EXPECT_NE(game().shell.face1, left) << "the faces did not change meanwhile";
    const QPixmap drawn = PictureSet::instance().picture(game().shell.face1);
    QImage want(face1->size(), QImage::Format_RGB32);
    want.fill(Qt::black);
    {
      QPainter painter(&want);
      painter.drawPixmap(0, 0, drawn);
    }
    const QRect area(face1->mapTo(MenuForm, QPoint(0, 0)), face1->size());
    EXPECT_EQ(MenuForm->grab(area).toImage().convertToFormat(QImage::Format_RGB32), want);
  }
}

// The title left alone, with the versus screen built and out of sight
// (its tasks run unchecked), played twice: once with the ticks known to
// change nothing passed without running them, once with every task run.
// The game and the title are the same at every tenth of a second, the faces
// change every half second, and the tune that runs out (twice, between
// ticks) starts again at the same moment.
TEST_F(Wakes, TheIdleTitleLooksAndSoundsTheSameWithQuietTicksPassed) {
  struct Moment {
    std::string state;
    size_t sounds;
    QImage title;
  };
  auto play = [this](bool skip) {
    SetUp();
    screens_->skipQuietTasks(skip);
    openVersus();
    MainForm->item(QStringLiteral("title1"))->trigger();
    EXPECT_TRUE(MenuForm->isVisible());
    EXPECT_FALSE(wakes(Screen::Versus));
    // The tune runs out 2350 ms from here and, started again, 2700 ms later.
    int64_t endsAt = time().now() + 2350;
    size_t plays = 0;
    sound_->atEndOf = [&](SoundPlayer player) {
      const auto played = std::count(sound_->calls.begin(), sound_->calls.end(), std::string("play MediaBgm"));
      if (size_t(played) > plays) {
        plays = size_t(played);
        endsAt = time().now() + 2700;
      }
      return player == SoundPlayer::Music && time().now() >= endsAt;
    };
    plays = size_t(std::count(sound_->calls.begin(), sound_->calls.end(), std::string("play MediaBgm")));
    const size_t soundsBefore = sound_->calls.size();
    std::vector<Moment> moments;
    for (int64_t t = 100; t <= 6000; t += 100) {
      time().advance(100);
      moments.push_back({screens_->stateJson(), sound_->calls.size() - soundsBefore,
                         t % 500 == 0 ? MenuForm->grab().toImage() : QImage()});
    }
    EXPECT_EQ(std::vector<std::string>(sound_->calls.begin() + long(soundsBefore), sound_->calls.end()),
              (std::vector<std::string>{"play MediaBgm", "play MediaBgm"}));
    sound_->atEndOf = nullptr;
    return moments;
  };
  const std::vector<Moment> every = play(false);
  const std::vector<Moment> skipping = play(true);
  ASSERT_EQ(skipping.size(), every.size());
  for (size_t i = 0; i < every.size(); ++i) {
    EXPECT_EQ(skipping[i].state, every[i].state) << "at " << (i + 1) * 100;
    EXPECT_EQ(skipping[i].sounds, every[i].sounds) << "at " << (i + 1) * 100;
    EXPECT_TRUE(skipping[i].title == every[i].title) << "at " << (i + 1) * 100;
    if (i >= 5 && (i + 1) % 5 == 0) {
      EXPECT_FALSE(every[i].title == every[i - 5].title) << "the faces stand still at " << (i + 1) * 100;
    }
  }
}

}  // namespace
}  // namespace rindel::ui::testing
