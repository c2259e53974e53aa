// What a player of a desktop game expects besides the rules: the pause,
// progress and settings kept between sessions, keys of one's own and game
// controllers. All of it driven through the real widgets on virtual time.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QAbstractButton>

#include <SDL.h>

#include <sstream>

#include "core/match/pause.h"
#include "core/report/state_json.h"
#include "sim/simulator.h"
#include "ui/forms/play_extras.h"
#include "ui/forms/st15_form.h"
#include "ui/input/gamepads.h"
#include "ui/input/key_bindings.h"
#include "ui/input/key_config_form.h"
#include "ui/settings/settings.h"
#include "ui_fixture.h"

namespace rindel::ui::testing {
namespace {

class Comforts : public ScreensTest {
 protected:
  // From here on the clock is virtual and stands on a tick shared by every
  // period, so two programs fed the same inputs play the same game.
  void manualTime() {
    GameClock& clock = screens_->clock();
    clock.useManualTime();
    clock.advanceBy(3000 - game().scheduler().now() % 3000);
  }
  void advance(int64_t ms) { screens_->clock().advanceBy(ms); }

  TPlayScreen* openScreen(bool versus) {
    if (versus) {
      openVersus();
      return MainForm;
    }
    openTraining();
    return SubForm;
  }
  std::string state(bool versus) {
    return versus ? report::versusJson(game()) : report::trainingJson(game());
  }
  PausePanel* panel(TPlayScreen* screen) { return screen->clientArea()->findChild<PausePanel*>("pausePanel"); }

  // A new start of the program with the same configuration folder.
  void restart() {
    SetUpWithout({});
    startTitle();
  }
  QString settingsPath() const { return config_.path() + QStringLiteral("/rindel/rindel.ini"); }
};

// The inputs of a short stretch of play: a key (0: none) and then the time
// that passes.
struct Step {
  char key;
  int ms;
};
const Step kPlay[] = {{'s', 0}, {'5', 350}, {'d', 0}, {'6', 0}, {'s', 0}, {'4', 120}, {'5', 300},
                      {'a', 0}, {'s', 700}, {'6', 0}, {'5', 1000}, {'d', 0}, {'s', 2300}};

// Paused for a virtual minute, nothing on the screen moves however the
// players press their keys, the panel hides the boards, and the title's
// animation goes on; resumed, every countdown, stage clock and drop is
// where an unpaused round has it the same time after the same moment.
TEST_F(Comforts, PauseHoldsEveryTaskForAMinuteAndResumesToTheTick) {
  for (const bool versus : {true, false}) {
    std::vector<std::string> plain, paused;
    for (const bool pausing : {false, true}) {
      SetUpWithout({});
      TPlayScreen* screen = openScreen(versus);
      manualTime();
      screen->item(QStringLiteral("stage1"))->trigger();
      game().versusSide(0).st.drops(2) = 2;  // a drop under way when paused (versus only)
      std::vector<std::string>& seen = pausing ? paused : plain;
      for (const Step& step : kPlay) QTest::keyClick(screen, step.key), advance(step.ms);
      advance(650);
      if (pausing) {
        const std::string atPause = state(versus);
        QTest::keyClick(screen, 'p');
        ASSERT_TRUE(isPaused(game(), screen->formId()));
        EXPECT_TRUE(panel(screen)->isVisible());
        EXPECT_EQ(panel(screen)->geometry(), screen->clientArea()->rect());
        std::set<int> phases;
        for (int i = 0; i < 600; ++i) {
          if (i % 50 == 0) {
            for (const Step& step : kPlay) QTest::keyClick(screen, step.key);
          }
          advance(100);
          phases.insert(game().shell.animationPhase);
        }
        EXPECT_EQ(phases.size(), 4u) << "the title's animation should go on";
        std::string expected = atPause;
        const std::string off = "\"paused\": 0", on = "\"paused\": 1";
        expected.replace(expected.find(off), off.size(), on);
        EXPECT_EQ(state(versus), expected) << "the paused minute moved something";
        QTest::keyClick(screen, Qt::Key_Pause);
        EXPECT_FALSE(isPaused(game(), screen->formId()));
        EXPECT_FALSE(panel(screen)->isVisible());
      }
      for (int ms : {340, 20, 640, 20, 1500}) {
        advance(ms);
        seen.push_back(state(versus));
      }
    }
    EXPECT_EQ(paused, plain) << (versus ? "versus" : "training");
  }
}

// The menu item toggles like the key; outside a round there is nothing to
// pause and the panel stays hidden.
TEST_F(Comforts, PauseItemAndRefusal) {
  openVersus();
  manualTime();
  QAction* item = MainForm->item(QStringLiteral("pause1"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), QStringLiteral("一時停止(&P)"));
  item->trigger();
  QTest::keyClick(MainForm, 'P');
  EXPECT_FALSE(isPaused(game(), FormId::MainForm));
  EXPECT_FALSE(panel(MainForm)->isVisible());
  MainForm->item(QStringLiteral("stage1"))->trigger();
  item->trigger();
  EXPECT_TRUE(isPaused(game(), FormId::MainForm));
  EXPECT_TRUE(panel(MainForm)->isVisible());
  // Choosing a stage ends the pause and starts the round on a running clock.
  MainForm->item(QStringLiteral("stage2"))->trigger();
  EXPECT_FALSE(isPaused(game(), FormId::MainForm));
  EXPECT_FALSE(panel(MainForm)->isVisible());
  advance(1000);
  EXPECT_EQ(caption(MainForm, "itimeA"), QStringLiteral("9"));
}


// Lines of our own on standard error while `run` runs.
int ownErrorLines(const std::function<void()>& run, std::string* text = nullptr) {
  ::testing::internal::CaptureStderr();
  run();
  const std::string err = ::testing::internal::GetCapturedStderr();
  std::istringstream lines(err);
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Rindel:", 0) == 0) {
      ++count;
      if (text != nullptr) *text = line;
    }
  }
  return count;
}

// Closes the modal screens that open meanwhile as their OK (or Yes) does.
ModalWatch acceptingModals(const std::function<void(QWidget*)>& first = nullptr) {
  return ModalWatch([first](QWidget* w) {
    if (w == nullptr) return;
    if (first) first(w);
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
      return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->accept();
  });
}

// What a player won and chose is there again after the program restarts,
// put back through the game's own steps; a replay that starts with the
// restored lines reaches the same state in rindel-sim.
TEST_F(Comforts, SavedProgressSurvivesARestart) {
  openTraining();
  manualTime();
  SubForm->item(QStringLiteral("playP2"))->trigger();
  SubForm->item(QStringLiteral("boff1"))->trigger();
  {
    auto watch = acceptingModals([](QWidget* w) {
      if (w != St15Form) return;
      St15Form->findChild<QComboBox*>(QStringLiteral("pa11"))->setEditText(QStringLiteral("3"));
      St15Form->findChild<QComboBox*>(QStringLiteral("psc"))->setEditText(QStringLiteral("2000"));
    });
    SubForm->item(QStringLiteral("st15sl"))->trigger();
  }
  SubForm->item(QStringLiteral("stage1"))->trigger();
  game().training.side.score = game().training.normScore;  // the norm is reached at the next check
  {
    auto watch = acceptingModals();
    advance(100);
  }
  ASSERT_TRUE(SubForm->item(QStringLiteral("stage2"))->isEnabled()) << "winning stage 1 opens stage 2";
  SubForm->item(QStringLiteral("title1"))->trigger();
  MenuForm->two1()->click();
  MainForm->item(QStringLiteral("woff1"))->trigger();
  TKeyConfigForm* keys = showKeyConfig();
  keys->keyButton(0, PlayerAction::Left)->click();
  QTest::keyClick(keys->keyButton(0, PlayerAction::Left), Qt::Key_Left);
  ASSERT_EQ(keyBindings().key(0, PlayerAction::Left), Qt::Key_Left);
  ASSERT_TRUE(QFile::exists(settingsPath()));

  int errors = ownErrorLines([this] { restart(); });
  EXPECT_EQ(errors, 0);
  EXPECT_TRUE(SubForm->item(QStringLiteral("stage2"))->isEnabled());
  EXPECT_FALSE(SubForm->item(QStringLiteral("stage3"))->isEnabled());
  EXPECT_TRUE(SubForm->item(QStringLiteral("boff1"))->isChecked());
  EXPECT_TRUE(SubForm->item(QStringLiteral("won1"))->isChecked());
  EXPECT_TRUE(MainForm->item(QStringLiteral("bon1"))->isChecked());
  EXPECT_TRUE(MainForm->item(QStringLiteral("woff1"))->isChecked());
  EXPECT_TRUE(SubForm->item(QStringLiteral("playP2"))->isChecked());
  EXPECT_EQ(game().shell.character, 2);
  EXPECT_NE(std::find(sound_->calls.begin(), sound_->calls.end(), "open MediaP1sw LIRRA2.wav"), sound_->calls.end())
      << "the restored character's voices are opened from the start directory";
  EXPECT_EQ(game().custom.grid[0], "3");
  EXPECT_EQ(game().custom.psc, "2000");
  EXPECT_EQ(keyBindings().key(0, PlayerAction::Left), Qt::Key_Left);
  EXPECT_EQ(keyBindings().key(1, PlayerAction::Left), Qt::Key_4);

  const std::vector<std::string> script = screens_->settings().restoredScript();
  EXPECT_EQ(script, (std::vector<std::string>{"unlock 2", "switch versus woff1", "switch training boff1",
                                              "edit pa11 3", "edit psc 2000", "character 2"}));
  std::string text;
  for (const std::string& line : script) text += line + "\n";
  sim::Simulator simulator(dir_.path().toStdString());
  std::istringstream in(text + "wait 500\n");
  std::ostringstream out, err;
  ASSERT_EQ(simulator.run(in, out, err), 0) << err.str();
  EXPECT_EQ(report::trainingJson(simulator.game()), report::trainingJson(game()));
  EXPECT_EQ(report::versusJson(simulator.game()), report::versusJson(game()));
  EXPECT_EQ(report::editorJson(simulator.game()), report::editorJson(game()));

  // Erasing the record closes the stages won, once the player says yes; the
  // other settings stay.
  MenuForm->one1()->click();
  {
    auto watch = acceptingModals();
    SubForm->item(QStringLiteral("erase1"))->trigger();
  }
  EXPECT_FALSE(SubForm->item(QStringLiteral("stage2"))->isEnabled());
  restart();
  EXPECT_FALSE(SubForm->item(QStringLiteral("stage2"))->isEnabled());
  EXPECT_TRUE(SubForm->item(QStringLiteral("boff1"))->isChecked());
  EXPECT_EQ(screens_->settings().restoredScript(),
            (std::vector<std::string>{"switch versus woff1", "switch training boff1", "edit pa11 3", "edit psc 2000",
                                      "character 2"}));
}

// A settings file that cannot be read, or holds anything out of place, is
// left as it is: the program starts with every default and says so in one
// line. Nothing of a half-good file is taken.
TEST_F(Comforts, DamagedSettingsStartWithTheDefaults) {
  struct Damage {
    const char* name;
    QByteArray content;  // empty: a folder stands where the file should be
  };
  const QByteArray good = "[rindel]\nformat=1\n[progress]\nunlockedStages=2 3\n[training]\nmusic=off\n";
  const Damage cases[] = {
      {"binary garbage", QByteArray("\x00\xff\xfe[[[=\n\x01\x02=\x7f\n", 14)},
      {"another format", "[rindel]\nformat=7\n[progress]\nunlockedStages=2\n"},
      {"no format", "[progress]\nunlockedStages=2\n"},
      {"stage out of range", good + "[progress]\nunlockedStages=2 99\n"},
      {"bad character", good + "[progress]\ncharacter=5\n"},
      {"unknown entry", good + "[cheats]\nallStages=1\n"},
      {"bad switch", good + "[versus]\neffects=maybe\n"},
      {"bad key", good + "[keys]\nplayer1left=Ctrl+A\n"},
      {"key used twice", good + "[keys]\nplayer1left=D\n"},
      {"key of a menu", good + "[keys]\nplayer2select=P\n"},
      {"editor input too long", good + "[customStage]\npa11=12\n"},
      {"editor input the editor refuses", good + "[customStage]\nptm=0\n"},
      {"a folder", QByteArray()},
  };
  for (const Damage& c : cases) {
    QDir(config_.path()).removeRecursively();
    QDir().mkpath(config_.path() + QStringLiteral("/rindel"));
    if (c.content.isEmpty()) {
      QDir().mkpath(settingsPath());
    } else {
      QFile f(settingsPath());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.content);
    }
    std::string line;
    EXPECT_EQ(ownErrorLines([this] { restart(); }, &line), 1) << c.name;
    EXPECT_NE(line.find("rindel.ini"), std::string::npos) << c.name << ": " << line;
    EXPECT_FALSE(SubForm->item(QStringLiteral("stage2"))->isEnabled()) << c.name;
    EXPECT_TRUE(SubForm->item(QStringLiteral("bon1"))->isChecked()) << c.name;
    EXPECT_EQ(keyBindings(), KeyBindings::standard()) << c.name;
    EXPECT_TRUE(screens_->settings().restoredScript().empty()) << c.name;
    EXPECT_TRUE(MenuForm->one1()->isEnabled()) << c.name << ": the start goes on";
    if (!c.content.isEmpty()) {
      QFile f(settingsPath());
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), c.content) << c.name << ": the file is left alone";
    }
  }
  // The good part alone is taken, silently.
  QDir(config_.path()).removeRecursively();
  QDir().mkpath(config_.path() + QStringLiteral("/rindel"));
  {
    QFile f(settingsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(good);
  }
  EXPECT_EQ(ownErrorLines([this] { restart(); }), 0);
  EXPECT_TRUE(SubForm->item(QStringLiteral("stage3"))->isEnabled());
  EXPECT_TRUE(SubForm->item(QStringLiteral("boff1"))->isChecked());
}

}  // namespace
}  // namespace rindel::ui::testing
