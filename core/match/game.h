#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/clock/scheduler.h"
#include "core/match/frontend.h"
#include "core/match/side.h"
#include "core/match/state.h"
#include "core/match/view.h"
#include "core/opponent/opponent.h"
#include "core/shell/shell.h"
#include "core/stages/custom_stage.h"
#include "core/training/training.h"

namespace rindel {

// The whole game: both play modes, the custom stage, the title screen and
// picture holder, and their periodic tasks. Plain data and rules; the world
// outside is reached only through the Frontend.
class Game {
 public:
  Game(Frontend& frontend, std::string startDir);
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  Frontend& frontend;
  MatchState match;
  TrainingState training;
  PlayView versusView{false};
  PlayView trainingView{true};
  TrainingResultView trainingResult;
  CustomStage custom;
  // While a network game runs: the custom stage it plays, the host's, held
  // apart from the editor's inputs so that nothing of the other computer's
  // ends up in this one's editor or saved settings.
  std::optional<CustomStage> networkStage;
  ShellState shell;
  opponent::Opponents opponents;  // the computer players, off unless chosen

  // The periodic tasks of a screen (MenuForm, UgokuForm, MainForm, SubForm),
  // ordered by timer number; other screens have none.
  std::vector<Task>& tasks(Screen form);
  Task* task(Screen form, int timer);
  void setTaskEnabled(Screen form, int timer, bool enabled);
  // The one clock every screen's tasks run on; the front ends advance it.
  Scheduler& scheduler() { return scheduler_; }
  const Scheduler& scheduler() const { return scheduler_; }

  // Sides as the rules see them.
  Side versusSide(int index);
  Side trainingSide();
  TrainingRound trainingRound() { return {training, trainingView, trainingSide()}; }

  // --- player input on a play screen (MainForm or SubForm) ---
  void keyPress(Screen screen, char key);
  // A person's key: the same, except that a side the computer plays takes
  // none, so a stray key cannot spoil the computer's move.
  void playerKey(Screen screen, char key);
  bool stageEnabled(Screen screen, int n) const;
  void loadStage(Screen screen, int n);  // the stage menu items
  void leaveScreen(Screen screen);       // "タイトルへ移動(&R)" and the close box
  void turnMusicOn(Screen screen);
  void turnMusicOff(Screen screen);
  void turnEffectsOn(Screen screen);
  void turnEffectsOff(Screen screen);
  void chooseFirstCharacter() { chooseCharacter(1); }
  void chooseSecondCharacter() { chooseCharacter(2); }

  // --- title screen ---
  void chooseTraining();   // training: the norm inputs of the editor become editable
  void chooseVersus();   // versus: they are greyed out

  // --- sound rules of a mode ---
  void restartMusic(ModeFlags& mode);
  void stopMusic(ModeFlags& mode);
  void playEffect(const ModeFlags& mode, SoundPlayer player);

  // --- round flow ---
  void startRound();
  void endRound();
  void startTrainingRound();
  void endTrainingRound();

  // The directory the start-up step takes the media files from; a replay
  // sets the one its recording was made in.
  void setStartDirectory(std::string dir) { initialStartDir_ = std::move(dir); }
  const std::string& startDirectory() const { return initialStartDir_; }

  ModeFlags& modeOf(Screen screen);
  PlayView& viewOf(Screen screen);

 private:
  void buildTasks();
  void pressKey(Screen screen, char key, bool person);
  void chooseCharacter(int character);
  void startupStep();
  void animate();
  void showTitleFaces();
  void musicLoop();

  // How the boards' rules reach back into the game.
  class BoardHooks final : public MatchHooks {
   public:
    explicit BoardHooks(Game& game) : game_(game) {}
    void endRound(const Side& side) override;
    void playEffect(const ModeFlags& mode, SoundPlayer voice) override { game_.playEffect(mode, voice); }
    void boardRendered(Screen screen, int side) override { game_.frontend.boardRendered(screen, side); }
    Pic currentPieceStill(int code) const override { return game_.shell.currentPieceStill(code); }

   private:
    Game& game_;
  };

  BoardHooks boardHooks_{*this};
  std::string initialStartDir_;  // the working directory when the title screen was created
  std::vector<Task> titleTasks_, ugokuTasks_, versusTasks_, trainingTasks_, none_;
  Scheduler scheduler_;
};

}  // namespace rindel
