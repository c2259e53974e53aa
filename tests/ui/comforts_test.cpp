// What a player of a desktop game expects besides the rules: the pause,
// progress and settings kept between sessions, keys of one's own and game
// controllers. All of it driven through the real widgets on virtual time.
#include <QAction>
#include <QComboBox>
#include <QEventLoop>
#include <QMenu>
#include <QPushButton>
#include <QAbstractButton>
#include <QFileInfo>
#include <QTemporaryDir>

#include <SDL.h>

#include <sstream>

#include "core/match/pause.h"
#include "core/match/restore.h"
#include "core/report/state_json.h"
#include "ui/kit/scaling.h"
#include "sim/simulator.h"
#include "ui/forms/play_extras.h"
#include "ui/forms/replay_player.h"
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
      if (versus) game().match.sideA.drops(2) = 2;  // a drop under way when paused
      std::vector<std::string>& seen = pausing ? paused : plain;
      for (const Step& step : kPlay) {
        QTest::keyClick(screen, step.key);
        advance(step.ms);
      }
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
  EXPECT_FALSE(isPaused(game(), Screen::Versus));
  EXPECT_FALSE(panel(MainForm)->isVisible());
  MainForm->item(QStringLiteral("stage1"))->trigger();
  item->trigger();
  EXPECT_TRUE(isPaused(game(), Screen::Versus));
  EXPECT_TRUE(panel(MainForm)->isVisible());
  // Choosing a stage ends the pause and starts the round on a running clock.
  MainForm->item(QStringLiteral("stage2"))->trigger();
  EXPECT_FALSE(isPaused(game(), Screen::Versus));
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
// The window size and the versus opponents chosen from the menus come back
// at the next start: the size at once, a computer player at the next round,
// as a choice from the menu would.
TEST_F(Comforts, WindowSizeAndOpponentsSurviveARestart) {
  openVersus();
  MainForm->item(QStringLiteral("cpuB3"))->trigger();
  MainForm->item(QStringLiteral("size150"))->trigger();
  ASSERT_EQ(scalePercent(), 150);
  MainForm->item(QStringLiteral("title1"))->trigger();
  MenuForm->one1()->click();
  SubForm->item(QStringLiteral("cpuA2"))->trigger();
  restart();
  EXPECT_EQ(scalePercent(), 150);
  EXPECT_EQ(game().opponents.chosenLevel(opponent::Seat::VersusB), 3);
  EXPECT_EQ(game().opponents.level(opponent::Seat::VersusB), 0);  // not before the next round
  EXPECT_TRUE(MainForm->item(QStringLiteral("cpuB3"))->isChecked());
  EXPECT_TRUE(MainForm->item(QStringLiteral("cpuA0"))->isChecked());
  // The training screen's computer player too.
  EXPECT_EQ(game().opponents.chosenLevel(opponent::Seat::Training), 2);
  EXPECT_TRUE(SubForm->item(QStringLiteral("cpuA2"))->isChecked());
  setScalePercent(100);
}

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
// kept as "rindel.ini.bad", byte for byte, and never written over: the
// program starts with every default and says so in one message box (and one
// line on standard error). Nothing of a half-good file is taken. What stands
// at the path and is no file at all is left where it is, and this session
// saves nothing.
TEST_F(Comforts, DamagedSettingsAreKeptAsBadAndTheDefaultsUsed) {
  struct Damage {
    const char* name;
    QByteArray content;  // empty: a folder stands where the file should be
  };
  const QByteArray good =
      "[rindel]\nformat=1\n[progress]\nunlockedStages=2 3\n[training]\nmusic=off\n"
      "[server]\ntoken=0123456789abcdef0123456789abcdef\n";
  const Damage cases[] = {
      {"binary garbage", QByteArray("\x00\xff\xfe[[[=\n\x01\x02=\x7f\n", 14)},
      {"another format", "[rindel]\nformat=2\n[progress]\nunlockedStages=2\n"},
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
      {"bad training opponent", good + "[opponent]\ntraining=" + QByteArray(40, '3') + "\n"},
      {"server token in capitals", good + "[server]\ntoken=" + QByteArray(32, 'A') + "\n"},
      {"server token one digit short", good + "[server]\ntoken=" + QByteArray(31, 'a') + "\n"},
      {"server token with a line break", good + "[server]\ntoken=\"" + QByteArray(32, 'a') + "\\n\"\n"},
      {"far too large", good + "[progress]\ncharacter=1" + QByteArray(300000, ' ') + "\n"},
      {"a folder", QByteArray()},
  };
  const QString bad = settingsPath() + QStringLiteral(".bad");
  auto contentOf = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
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
    EXPECT_EQ(ownErrorLines([this] { restart(); }, &line), 1);
    EXPECT_NE(line.find("rindel.ini"), std::string::npos) << line;
    const std::vector<QMessageBox*> boxes = openMessages();
    ASSERT_EQ(boxes.size(), 1u) << "one message box";
    EXPECT_TRUE(boxes[0]->text().contains(QStringLiteral("rindel.ini"))) << boxes[0]->text().toStdString();
    EXPECT_FALSE(SubForm->item(QStringLiteral("stage2"))->isEnabled());
    EXPECT_TRUE(SubForm->item(QStringLiteral("bon1"))->isChecked());
    EXPECT_EQ(keyBindings(), KeyBindings::standard());
    EXPECT_TRUE(screens_->settings().restoredScript().empty());
    EXPECT_TRUE(MenuForm->one1()->isEnabled()) << "the start goes on";
    if (c.content.isEmpty()) {
      EXPECT_TRUE(QFileInfo(settingsPath()).isDir()) << "the folder is left where it is";
      EXPECT_FALSE(screens_->settings().saves());
      continue;
    }
    EXPECT_TRUE(boxes[0]->text().contains(QStringLiteral("rindel.ini.bad"))) << boxes[0]->text().toStdString();
    EXPECT_EQ(contentOf(bad), c.content) << "kept as it was";
    // The first change writes a settings file of its own; the kept one stays.
    MenuForm->one1()->click();
    SubForm->item(QStringLiteral("boff1"))->trigger();
    ASSERT_TRUE(SubForm->item(QStringLiteral("boff1"))->isChecked());
    EXPECT_EQ(contentOf(bad), c.content);
    ASSERT_TRUE(QFile::exists(settingsPath()));
    EXPECT_TRUE(contentOf(settingsPath()).contains("format=1"));
  }
  // Refused again, a file is kept beside the earlier one, never over it.
  QDir(config_.path()).removeRecursively();
  QDir().mkpath(config_.path() + QStringLiteral("/rindel"));
  for (const QByteArray& content : {QByteArray("[rindel]\nformat=2\n"), QByteArray("[rindel]\nformat=3\n")}) {
    QFile f(settingsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    EXPECT_EQ(ownErrorLines([this] { restart(); }), 1);
  }
  EXPECT_EQ(contentOf(bad), QByteArray("[rindel]\nformat=2\n"));
  EXPECT_EQ(contentOf(bad + QStringLiteral(".2")), QByteArray("[rindel]\nformat=3\n"));

  // The good part alone is taken, silently.
  QDir(config_.path()).removeRecursively();
  QDir().mkpath(config_.path() + QStringLiteral("/rindel"));
  {
    QFile f(settingsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(good);
  }
  EXPECT_EQ(ownErrorLines([this] { restart(); }), 0);
  EXPECT_TRUE(openMessages().empty());
  EXPECT_TRUE(SubForm->item(QStringLiteral("stage3"))->isEnabled());
  EXPECT_TRUE(SubForm->item(QStringLiteral("boff1"))->isChecked());
  EXPECT_FALSE(QFile::exists(bad));
}

// A settings path that is a symbolic link: to a file, the file is read and
// written through the link, which stays; to anything else (a device, a
// folder, nothing at all) it is refused with a message, never written, and
// what it points to is left as it was.
TEST_F(Comforts, ALinkedSettingsFileIsWrittenThroughOrRefused) {
  const QString elsewhere = config_.path() + QStringLiteral("/elsewhere");
  QDir().mkpath(elsewhere);
  struct Link {
    const char* name;
    QString target;
    bool followed;
  };
  const Link links[] = {
      {"a file", elsewhere + QStringLiteral("/my-rindel.ini"), true},
      {"a device", QStringLiteral("/dev/null"), false},
      {"a folder", elsewhere, false},
      {"nothing", elsewhere + QStringLiteral("/gone.ini"), false},
  };
  for (const Link& l : links) {
    SCOPED_TRACE(l.name);
    QDir(config_.path() + QStringLiteral("/rindel")).removeRecursively();
    QDir().mkpath(config_.path() + QStringLiteral("/rindel"));
    if (l.followed) {
      QFile f(l.target);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write("[rindel]\nformat=1\n[progress]\nunlockedStages=2\n");
    }
    ASSERT_TRUE(QFile::link(l.target, settingsPath()));
    restart();
    EXPECT_EQ(SubForm->item(QStringLiteral("stage2"))->isEnabled(), l.followed);
    EXPECT_EQ(openMessages().size(), l.followed ? 0u : 1u);
    EXPECT_EQ(screens_->settings().saves(), l.followed);
    MenuForm->one1()->click();
    SubForm->item(QStringLiteral("boff1"))->trigger();
    ASSERT_TRUE(SubForm->item(QStringLiteral("boff1"))->isChecked());
    EXPECT_EQ(QFileInfo(settingsPath()).symLinkTarget(), QFileInfo(l.target).absoluteFilePath()) << "the link stays";
    if (l.followed) {
      QFile f(l.target);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      const QByteArray written = f.readAll();
      EXPECT_TRUE(written.contains("music=off")) << written.toStdString();
      EXPECT_TRUE(written.contains("unlockedStages=2")) << written.toStdString();
    }
    EXPECT_FALSE(QFile::exists(settingsPath() + QStringLiteral(".bad")));
  }
  EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/null")).isFile()) << "the device is still a device";
  EXPECT_TRUE(QFileInfo(elsewhere).isDir());
  EXPECT_FALSE(QFile::exists(elsewhere + QStringLiteral("/gone.ini")));
}

// Two copies of the program and one settings file: the first one writes,
// the second says another copy runs, shows the same saved progress and
// saves nothing, so neither undoes the other's changes. Once the first
// ends, the next start writes again.
TEST_F(Comforts, OnlyOneCopyWritesTheSettings) {
  openTraining();
  SubForm->item(QStringLiteral("boff1"))->trigger();
  screens_.reset();
  // The copy that started first (its settings only: one program per process).
  Frontend silent;
  Game other(silent, ".");
  auto first = std::make_unique<Settings>(settingsPath());
  first->restore(other);
  ASSERT_TRUE(first->saves());
  ASSERT_TRUE(first->notice().isEmpty());
  auto readAll = [this] {
    QFile f(settingsPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QByteArray written = readAll();

  restart();
  EXPECT_FALSE(screens_->settings().saves());
  const std::vector<QMessageBox*> boxes = openMessages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0]->text().contains(QStringLiteral("Rindel"))) << boxes[0]->text().toStdString();
  MenuForm->one1()->click();
  EXPECT_TRUE(SubForm->item(QStringLiteral("boff1"))->isChecked()) << "the saved settings are read";
  SubForm->item(QStringLiteral("bon1"))->trigger();
  ASSERT_TRUE(SubForm->item(QStringLiteral("bon1"))->isChecked());
  SubForm->item(QStringLiteral("cpuA2"))->trigger();
  EXPECT_EQ(readAll(), written) << "the second copy writes nothing";
  // What the first copy wins is saved, and nothing of the second's undoes it.
  unlockTrainingStage(other, 2);
  first->saveIfChanged(other);
  EXPECT_TRUE(readAll().contains("unlockedStages=2"));
  EXPECT_TRUE(readAll().contains("music=off"));

  screens_.reset();
  first.reset();
  restart();
  EXPECT_TRUE(openMessages().empty());
  EXPECT_TRUE(screens_->settings().saves());
  EXPECT_TRUE(SubForm->item(QStringLiteral("stage2"))->isEnabled());
  EXPECT_TRUE(SubForm->item(QStringLiteral("boff1"))->isChecked());
}

// The pieces of a write cut short (the settings file's own name and ".tmp"
// after it) are removed by the copy that takes the lock; nothing else in
// the folder is touched.
TEST_F(Comforts, TheCopyThatSavesRemovesWhatAWriteCutShortLeft) {
  screens_.reset();
  const QString folder = config_.path() + QStringLiteral("/rindel");
  QDir().mkpath(folder);
  const struct {
    const char* name;
    bool left;
  } files[] = {
      {"rindel.ini", true},     {"rindel.ini.tmp", false}, {"rindel.ini.tmpQ1x2", false}, {"rindel.ini.tmp.2", false},
      {"rindel.ini.bad", true}, {"xrindel.ini.tmp", true}, {"Rindel.ini.tmp", true},      {"notes.tmp1", true},
  };
  for (const auto& f : files) {
    QFile file(folder + QLatin1Char('/') + QString::fromLatin1(f.name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(qstrcmp(f.name, "rindel.ini") == 0 ? "[rindel]\nformat=1\n" : "x");
  }
  Frontend silent;
  Game game(silent, ".");
  Settings settings(settingsPath());
  settings.restore(game);
  ASSERT_TRUE(settings.saves());
  for (const auto& f : files)
    EXPECT_EQ(QFile::exists(folder + QLatin1Char('/') + QString::fromLatin1(f.name)), f.left) << f.name;
}

// The keys a rebound player uses instead of the standard ones.
int reboundKey(char standard) {
  switch (standard) {
    case 'a': return Qt::Key_Left;
    case 'd': return Qt::Key_Right;
    case 's': return Qt::Key_Down;
    case '4': return Qt::Key_J;
    case '6': return Qt::Key_L;
    default: return Qt::Key_K;  // '5'
  }
}

// Keys bound in the key window play exactly as the standard keys they
// replace: the same presses at the same moments give the same game, and the
// standard keys pressed besides do nothing any more.
TEST_F(Comforts, ReboundKeysPlayLikeTheStandardKeys) {
  std::vector<std::string> runs[2];
  for (const bool rebound : {false, true}) {
    SetUpWithout({});
    openVersus();
    if (rebound) {
      TKeyConfigForm* form = showKeyConfig();
      for (int p = 0; p < kPlayers; ++p) {
        for (int a = 0; a < kActions; ++a) {
          const auto action = static_cast<PlayerAction>(a);
          form->keyButton(p, action)->click();
          QTest::keyClick(form->keyButton(p, action), Qt::Key(reboundKey(standardCharacter(p, action))));
          ASSERT_EQ(keyBindings().key(p, action), reboundKey(standardCharacter(p, action))) << form->message().toStdString();
        }
      }
      form->close();
      QApplication::setActiveWindow(MainForm);
    }
    manualTime();
    MainForm->item(QStringLiteral("stage1"))->trigger();
    for (const Step& step : kPlay) {
      if (rebound) {
        QTest::keyClick(MainForm, Qt::Key(reboundKey(step.key)));
        QTest::keyClick(MainForm, step.key);
      } else {
        QTest::keyClick(MainForm, step.key);
      }
      advance(step.ms);
      runs[rebound].push_back(report::versusJson(game()));
    }
  }
  EXPECT_EQ(runs[1], runs[0]);
  EXPECT_NE(runs[0].front(), runs[0].back()) << "the keys should have played";
}

// A key that already does something is refused, and the window says what
// uses it; Escape gives up; "標準に戻す" puts the standard keys back, and
// that is kept too.
TEST_F(Comforts, KeyWindowRefusesKeysInUse) {
  openVersus();
  TKeyConfigForm* form = showKeyConfig();
  struct Refusal {
    int player;
    PlayerAction action;
    Qt::Key key;
    const char* says;
  };
  const Refusal refusals[] = {
      {0, PlayerAction::Left, Qt::Key_4, "「4」はプレイヤー2の「左」"},
      {1, PlayerAction::Select, Qt::Key_S, "「S」はプレイヤー1の「決定」"},
      {0, PlayerAction::Right, Qt::Key_A, "「A」はプレイヤー1の「左」"},
      {0, PlayerAction::Select, Qt::Key_P, "一時停止"},
      {1, PlayerAction::Left, Qt::Key_Pause, "一時停止"},
      {1, PlayerAction::Right, Qt::Key_Tab, "「Tab」は使えません"},
  };
  for (const Refusal& r : refusals) {
    form->keyButton(r.player, r.action)->click();
    QTest::keyClick(form->keyButton(r.player, r.action), r.key);
    EXPECT_EQ(keyBindings(), KeyBindings::standard()) << r.says;
    EXPECT_TRUE(form->message().contains(QString::fromUtf8(r.says))) << form->message().toStdString();
  }
  form->keyButton(1, PlayerAction::Left)->click();
  QTest::keyClick(form->keyButton(1, PlayerAction::Left), Qt::Key_Escape);
  EXPECT_EQ(keyBindings(), KeyBindings::standard());
  EXPECT_EQ(form->keyButton(1, PlayerAction::Left)->text(), QStringLiteral("4"));

  form->keyButton(1, PlayerAction::Left)->click();
  QTest::keyClick(form->keyButton(1, PlayerAction::Left), Qt::Key_Left);
  EXPECT_EQ(keyBindings().key(1, PlayerAction::Left), Qt::Key_Left);
  restart();
  EXPECT_EQ(keyBindings().key(1, PlayerAction::Left), Qt::Key_Left);
  form = showKeyConfig();
  form->standardButton()->click();
  EXPECT_EQ(keyBindings(), KeyBindings::standard());
  restart();
  EXPECT_EQ(keyBindings(), KeyBindings::standard());
}

// SDL's virtual controllers stand in for real ones: plugged in, pressed and
// unplugged through SDL's own event queue.
class VirtualPad {
 public:
  explicit VirtualPad(const char* name) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name;
    index_ = SDL_JoystickAttachVirtualEx(&desc);
    instance_ = SDL_JoystickGetDeviceInstanceID(index_);
  }
  bool attached() const { return index_ >= 0; }
  void detach() { SDL_JoystickDetachVirtual(deviceIndex()); }
  // Sets a button or the stick; the program sees it at its next poll.
  void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick(), b, down ? 1 : 0); }
  void stickX(int16_t value) { SDL_JoystickSetVirtualAxis(joystick(), SDL_CONTROLLER_AXIS_LEFTX, value); }

 private:
  SDL_Joystick* joystick() const { return SDL_JoystickFromInstanceID(instance_); }
  int deviceIndex() const {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == instance_) return i;
    return -1;
  }
  int index_ = -1;
  SDL_JoystickID instance_ = -1;
};

// A controller press is one key press of its player, through the same
// input path: the same game as with the keys.
TEST_F(Comforts, ControllerPressesPlayLikeKeys) {
  std::vector<std::string> runs[2];
  for (const bool pads : {false, true}) {
    SetUpWithout({});
    openVersus();
    Gamepads& gamepads = screens_->gamepads();
    ASSERT_TRUE(gamepads.start());
    EXPECT_EQ(gamepads.pollIntervalMs(), 0) << "no controller: no steady poll";
    std::unique_ptr<VirtualPad> pad[2];
    if (pads) {
      pad[0] = std::make_unique<VirtualPad>("Pad one");
      pad[1] = std::make_unique<VirtualPad>("Pad two");
      ASSERT_TRUE(pad[0]->attached() && pad[1]->attached()) << SDL_GetError();
      gamepads.poll();
      EXPECT_EQ(gamepads.name(0), QStringLiteral("Pad one"));
      EXPECT_EQ(gamepads.name(1), QStringLiteral("Pad two"));
      EXPECT_EQ(gamepads.pollIntervalMs(), Gamepads::kPlayPollMs);
      TKeyConfigForm* form = showKeyConfig();
      EXPECT_TRUE(form->controllerList().contains(QStringLiteral("Pad two"))) << form->controllerList().toStdString();
      form->close();
      QApplication::setActiveWindow(MainForm);
    }
    manualTime();
    MainForm->item(QStringLiteral("stage1"))->trigger();
    for (const Step& step : kPlay) {
      if (!pads) {
        QTest::keyClick(MainForm, step.key);
      } else if (step.key == 'd' || step.key == '6') {
        // Right by the stick: pushed past half way, then back.
        VirtualPad& p = *pad[step.key == 'd' ? 0 : 1];
        p.stickX(30000);
        gamepads.poll();
        p.stickX(20000);  // still pushed: no second press
        gamepads.poll();
        p.stickX(0);
        gamepads.poll();
      } else {
        const bool first = step.key == 'a' || step.key == 's';
        const SDL_GameControllerButton b = step.key == 'a' || step.key == '4' ? SDL_CONTROLLER_BUTTON_DPAD_LEFT
                                           : step.key == 's'                  ? SDL_CONTROLLER_BUTTON_A
                                                                              : SDL_CONTROLLER_BUTTON_B;
        pad[first ? 0 : 1]->button(b, true);
        gamepads.poll();
        pad[first ? 0 : 1]->button(b, false);
        gamepads.poll();
      }
      advance(step.ms);
      runs[pads].push_back(report::versusJson(game()));
    }
    if (pads) {
      pad[1]->detach();
      gamepads.poll();
      EXPECT_TRUE(gamepads.name(1).isEmpty());
      pad[0]->detach();
      gamepads.poll();
      EXPECT_TRUE(gamepads.name(0).isEmpty());
      EXPECT_EQ(gamepads.pollIntervalMs(), 0);
    }
  }
  EXPECT_EQ(runs[1], runs[0]);
}


// A controller plugged in is noticed when the system's device folder
// changes: while none is connected nothing polls SDL, so an idle program
// is never woken for controllers.
TEST_F(Comforts, AControllerPluggedInIsNoticedWithoutAPoll) {
  QTemporaryDir devices;
  ASSERT_TRUE(devices.isValid());
  qputenv("RINDEL_INPUT_DIR", devices.path().toLocal8Bit());
  SetUpWithout({});
  qunsetenv("RINDEL_INPUT_DIR");
  openVersus();
  Gamepads& gamepads = screens_->gamepads();
  ASSERT_TRUE(gamepads.start());
  ASSERT_TRUE(gamepads.watching());
  EXPECT_EQ(gamepads.pollIntervalMs(), 0);
  VirtualPad pad("Pad one");
  ASSERT_TRUE(pad.attached()) << SDL_GetError();
  QCoreApplication::processEvents();
  EXPECT_TRUE(gamepads.name(0).isEmpty()) << "SDL is not asked before the folder changes";
  {
    QFile node(devices.filePath(QStringLiteral("event7")));  // the system makes the device's node
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
  }
  for (int i = 0; i < 100 && gamepads.name(0).isEmpty(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(gamepads.name(0), QStringLiteral("Pad one"));
  EXPECT_EQ(gamepads.pollIntervalMs(), Gamepads::kPlayPollMs) << "while one is connected, it is polled for play";
  pad.detach();
  gamepads.poll();
  EXPECT_EQ(gamepads.pollIntervalMs(), 0);
}

// A session started from saved settings, with a pause, a rebound key, a
// controller press and the record erased, is recorded as a script that
// rindel-sim replays to the very state the session ended in.
TEST_F(Comforts, ASessionFromSavedSettingsReplaysToTheSameState) {
  QDir().mkpath(config_.path() + QStringLiteral("/rindel"));
  {
    QFile f(settingsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[rindel]\nformat=1\n[progress]\nunlockedStages=2 3\ncharacter=2\n[training]\nmusic=off\n"
            "[customStage]\npa12=7\n[keys]\nplayer1left=Left\n");
  }
  SetUpWithout({});
  std::string script;
  screens_->startRecording();
  screens_->recordingFinished = [&script](const std::string& s) { script = s; };
  openTraining();
  SubForm->item(QStringLiteral("stage3"))->trigger();
  advance(650);
  QTest::keyClick(SubForm, 's');
  advance(400);
  QTest::keyClick(SubForm, Qt::Key_Left);
  QTest::keyClick(SubForm, 'a');  // rebound away: nothing
  advance(130);
  QTest::keyClick(SubForm, 'p');
  advance(5000);
  QTest::keyClick(SubForm, 'p');
  advance(240);
  VirtualPad pad("Pad one");
  ASSERT_TRUE(pad.attached()) << SDL_GetError();
  screens_->gamepads().poll();
  pad.button(SDL_CONTROLLER_BUTTON_A, true);
  screens_->gamepads().poll();
  pad.button(SDL_CONTROLLER_BUTTON_A, false);
  screens_->gamepads().poll();
  advance(700);
  {
    auto watch = acceptingModals();
    SubForm->item(QStringLiteral("erase1"))->trigger();
  }
  advance(300);
  SubForm->item(QStringLiteral("title1"))->trigger();
  advance(500);
  pad.detach();
  screens_->finishRecording();

  for (const char* line : {"\nunlock 2\n", "\nunlock 3\n", "\nswitch training boff1\n", "\nedit pa12 7\n",
                           "\ncharacter 2\n", "\npause\n", "\nrelock\n", "\nkey a\n"}) {
    EXPECT_NE(script.find(line), std::string::npos) << line << " missing from\n" << script;
  }
  const std::string final = finalState(script);
  ASSERT_FALSE(final.empty()) << script;
  EXPECT_NE(final.find("\"character\": 2"), std::string::npos);
  EXPECT_EQ(simulatorOutput(script), final + "\n") << script;

  // The window plays the recording back alike, from no saved settings.
  QDir(config_.path()).removeRecursively();
  EXPECT_EQ(replayInWindow(script), final);
}

}  // namespace
}  // namespace rindel::ui::testing
