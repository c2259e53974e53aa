#include "ui/forms/screen_set.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

#include <type_traits>

#include "core/report/state_json.h"
#include "ui/forms/desktop_frontend.h"
#include "ui/forms/help_screens.h"
#include "ui/forms/main_sound.h"
#include "ui/forms/net_play.h"
#include "ui/forms/play_extras.h"
#include "ui/forms/result_dialogs.h"
#include "ui/forms/st15_form.h"
#include "ui/forms/title_form.h"
#include "ui/forms/training_form.h"
#include "ui/forms/ugoku_form.h"
#include "ui/forms/versus_form.h"
#include "ui/forms/window_commands.h"
#include "ui/forms/window_front.h"
#include "ui/input/gamepads.h"
#include "ui/kit/language.h"
#include "ui/kit/scaling.h"
#include "ui/settings/settings.h"

namespace rindel::ui {

// In creation order: the title screen first, the play screens last.
ScreenRef<TMenuForm> MenuForm{0};
ScreenRef<TAboutBox> AboutBox{1};
ScreenRef<TChForm> ChForm{2};
ScreenRef<THelpForm> HelpForm{3};
ScreenRef<TMw1Form> Mw1Form{4};
ScreenRef<TMw2Form> Mw2Form{5};
ScreenRef<TSlForm> SlForm{6};
ScreenRef<TSwForm> SwForm{7};
ScreenRef<TSousaForm> SousaForm{8};
ScreenRef<TSt15Form> St15Form{9};
ScreenRef<TTekuForm> TekuForm{10};
ScreenRef<TUgokuForm> UgokuForm{11};
ScreenRef<TVhelpForm> VhelpForm{12};
ScreenRef<TMainForm> MainForm{13};
ScreenRef<TSubForm> SubForm{14};
constexpr int kScreenCount = 15;

namespace {
ScreenSet* current = nullptr;
}  // namespace

ScreenSet* ScreenSet::instance() { return current; }

ScreenSet::ScreenSet(std::unique_ptr<MainSound> sound, bool keepSettings)
    : endProgram([] { QCoreApplication::quit(); }) {
  current = this;
  sound_ = sound ? std::move(sound) : makeSoundLayer();
  frontend_ = std::make_unique<DesktopFrontend>(*this, *sound_);
  // The start directory is where the program was started from, not where
  // the program file lies: the music, voices and help text are looked for there.
  startDir_ = QDir::currentPath();
  log_ = std::make_unique<report::EventLog>([this] { return game_ ? game_->scheduler().now() : 0; });
  logged_ = std::make_unique<report::LoggedFrontend>(*frontend_, *log_);
  game_ = std::make_unique<rindel::Game>(*logged_, startDir_.toStdString());
  navigation_ = std::make_unique<Navigation>(*game_);
  commandHost_ = std::make_unique<WindowCommands>(*this);
  commands_ = std::make_unique<command::Commands>(*game_, *navigation_, *log_, *commandHost_);
  Game& game = *game_;

  // Only the title screen now; the others when first asked for.
  screens_.resize(kScreenCount);
  MenuForm.get();

  // The earlier session's progress and choices, through the game's own steps.
  settings_ = std::make_unique<Settings>(keepSettings ? Settings::defaultPath() : QString());
  settings_->restore(game);
  restoreChoices();
  gamepads_ = std::make_unique<Gamepads>(*this);
  syncScreens();

  // Time counts from this moment; the first tick is handled once the event
  // loop runs. Tasks that fall due together wake the program once.
  clock_ = std::make_unique<GameClock>(game.scheduler());
  // A screen whose tasks ran is brought up to date once the clock has run
  // everything due at that moment, not after each of its tasks.
  // A task known to change nothing is not run, and one that ran and
  // changed nothing leaves its screen as it is.
  quiet_ = std::make_unique<QuietTasks>(game, *navigation_, *log_);
  quiet_->outsideChanges = [this] { return netGameOpen() || timedCueShown(); };
  // The tune's loop asks the speakers whether it has played through.
  quiet_->asksOutside = [this](const Task& task) { return &task == game_->task(Screen::Pictures, 2); };
  clock_->quiet = quiet_.get();
  // The tasks of a screen that does not wake the program cost less to run
  // than to compare one by one: what they change is looked for together.
  quiet_->unchecked = [this](Screen form) { return !wakesProgram(form); };
  game.scheduler().afterTask = [this](Screen form) {
    const bool changed = quiet_->afterTask();
    if (changed || !skipQuiet_) {
      stale_ |= screenBit(form);
    } else if (quiet_->lastUnchecked()) {
      uncheckedRan_ |= screenBit(form);
    }
    // A stage won opens the next. Looked for after a training task, unless
    // no task has changed anything since the last look.
    progressMayChange_ = progressMayChange_ || changed;
    if (form == Screen::Training && progressMayChange_) {
      progressMayChange_ = false;
      settings_->saveIfProgressChanged(*game_);
    }
  };
  game.scheduler().afterAdvance = [this] {
    // The screens of unchecked tasks are shown anew when those tasks
    // changed the game (one look for all of them).
    if (uncheckedRan_ != 0 && quiet_->uncheckedChanged()) {
      stale_ |= uncheckedRan_;
      if ((uncheckedRan_ & screenBit(Screen::Training)) != 0) settings_->saveIfProgressChanged(*game_);
    }
    uncheckedRan_ = 0;
    syncStaleScreens();
  };
  clock_->wakesFor = [this](Screen form) { return wakesProgram(form); };
  game.scheduler().taskGuard = [](const std::function<void()>& run) { guarded(run); };
  GameForm::closingHook = [this](GameForm* form) { return modalClosing(form->formId()); };
  // A computer player chosen from the menu joins when the next stage starts;
  // the recording says so right there, as rindel-sim's `cpu` command.
  game.opponents.onLevelSet = [this](opponent::Seat seat, int level) {
    const char* side = seat == opponent::Seat::VersusB ? "B" : "A";
    recorder_.note(game_->scheduler().now(), std::string("cpu ") + side + " " + (level == 0 ? "off" : std::to_string(level)));
  };
  clock_->rearm();
}

ScreenSet::~ScreenSet() {
  finishRecording();
  game_->scheduler().afterTask = nullptr;
  game_->scheduler().afterAdvance = nullptr;
  game_->scheduler().taskGuard = nullptr;
  if (clock_) clock_->quiet = nullptr;
  quiet_.reset();
  GameForm::closingHook = nullptr;
  clock_.reset();
  gamepads_.reset();
  // Last made, first gone: the play screens' handlers reach into the others.
  closing_ = true;
  for (auto screen = screens_.rbegin(); screen != screens_.rend(); ++screen) screen->reset();
  auto forget = [](const auto&... refs) { ((refs.form_ = nullptr), ...); };
  forget(MenuForm, AboutBox, ChForm, HelpForm, Mw1Form, Mw2Form, SlForm, SwForm, SousaForm, St15Form, TekuForm,
         UgokuForm, VhelpForm, MainForm, SubForm);
  if (current == this) current = nullptr;
}

void ScreenSet::input(const std::string& command, const std::function<void()>& handler) {
  clock_->catchUp();
  if (!command.empty() && !networkGameWrites(command)) recorder_.note(game_->scheduler().now(), command);
  guarded(handler);
  // Whatever the input did, every task counts again.
  quiet_->forget();
  syncScreens();
  settings_->saveIfChanged(*game_);
  clock_->rearm();
}

// In a network game the stage choices, the leaving and a result dialog's
// OK take effect at a tick of both computers: the game writes them into the
// recording then (with the other side's inputs), not when they are made here.
// A result dialog the game's end closed is written with that end.
bool ScreenSet::networkGameWrites(const std::string& command) const {
  const auto top = navigation_->top();
  if (command == "ok" && top && isResultDialog(*top)) return netGameOpen();
  if (!netGameRuns(Screen::Versus)) return false;
  return command.rfind("stage ", 0) == 0 || command == "title" || command == "close";
}

command::Outcome ScreenSet::run(const script::Command& command) {
  command::Outcome outcome;
  input(command.line, [this, &command, &outcome] { outcome = commands_->run(command); });
  if (outcome.refused()) {
    if (const std::optional<Message> note = command::refusalNote(outcome.why)) showRefusalNote(*note);
  }
  return outcome;
}

void ScreenSet::showRefusalNote(const Message& note) {
  if (TPlayScreen* screen = playScreenOf(navigation_->front()))
    showNote(screen, localizedMessage(note), game_->scheduler().now());
}

command::Outcome ScreenSet::run(const std::string& line) {
  script::ParseResult parsed = script::parseLine(line, 1);
  if (auto* command = std::get_if<script::Command>(&parsed)) return run(*command);
  if (auto* error = std::get_if<script::ParseError>(&parsed)) return command::Outcome::fail(error->why);
  return command::Outcome::done();
}

void ScreenSet::openModal(const std::string& name) {
  const ModalItem* item = modalItem(name);
  if (item == nullptr) return;
  if (dialogOf(item->form) == nullptr) return;
  // The help screens and the version box hold the round behind them; the
  // custom stage settings are part of the game and leave it running.
  std::optional<HeldWhileOpen> hold;
  if (name == "st15sl") {
    standInFront(dialogOf(item->form));
  } else {
    hold.emplace(dialogOf(item->form));
  }
  run("open " + name);
}

std::optional<bool> ScreenSet::modalClosing(Screen form) {
  if (navigation_->top() != form) return std::nullopt;  // not opened as the player's modal screen
  if (isResultDialog(form)) {
    // Closed by OK, the close box or Escape alike; the round flow takes it
    // off once the dialog has returned.
    input("ok", [] {});
    return true;
  }
  // The dialog closes itself when the layer has taken it off.
  commandHost_->closingByPlayer(form);
  run("ok");
  commandHost_->closingByPlayer(std::nullopt);
  return navigation_->top() != form;
}

// The window size and the computer players chosen last time. A computer
// player chosen here joins at the next round, as a menu choice does.
void ScreenSet::restoreChoices() {
  // A size saved on a larger screen comes back as the largest that fits this one.
  if (const int percent = settings_->scalePercent(); percent == 100 || percent == 150 || percent == 200 || percent == 300) {
    setScalePercent(screenArea().isEmpty() ? percent : fittedScalePercent(percent, screenArea()));
  }
  for (int seat = 0; seat < Settings::kSeats; ++seat) {
    const QString choice = settings_->opponent(seat);
    const int level = choice == QLatin1String("1") ? 1 : choice == QLatin1String("2") ? 2 : choice == QLatin1String("3") ? 3 : 0;
    game_->opponents.chooseLevel(static_cast<opponent::Seat>(seat), level);
    const bool training = seat == int(opponent::Seat::Training);
    const QString item = QStringLiteral("cpu%1%2").arg(seat == 1 ? QLatin1Char('B') : QLatin1Char('A')).arg(level);
    if (training ? SubForm.built() : MainForm.built()) {
      if (QAction* action = (training ? static_cast<TPlayScreen*>(SubForm) : static_cast<TPlayScreen*>(MainForm))->item(item))
        action->setChecked(true);
    }
  }
}

void ScreenSet::startRecording() {
  recorder_.start(startDir_.toStdString(),
                  QDateTime::currentDateTime().toString(Qt::ISODate).toStdString());
  // What the start put back from the saved settings, as the script's first lines.
  for (const std::string& line : settings_->restoredScript()) recorder_.note(0, line);
}

std::string ScreenSet::stateJson() const {
  return report::stateJson(*game_, *navigation_, log_->events());
}

void ScreenSet::finishRecording() {
  if (!recorder_.active()) return;
  clock_->catchUp();
  const std::string script = recorder_.finish(game_->scheduler().now(), stateJson());
  if (recordingFinished) recordingFinished(script);
}

void ScreenSet::showTitle() {
  if (MenuForm != nullptr) MenuForm->show();
  // What went wrong with the saved settings, told once.
  if (!settingsTold_) {
    settingsTold_ = true;
    showNotice(settings_->notice());
  }
}

void ScreenSet::loadDeferred(std::function<void()> ready) {
  sound_->load(std::move(ready));
  gamepads_->startIfPresent();
}

// One box that leaves every window usable; a second notice while it is
// open is added below the first.
void ScreenSet::showNotice(const QString& text) {
  if (text.isEmpty()) return;
  if (!notice_) {
    notice_ = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Rindel Ver1.0"), QString(), QMessageBox::Ok);
    notice_->setObjectName(QStringLiteral("NoticeMessage"));
    notice_->setWindowModality(Qt::NonModal);
  }
  notice_->setText(notice_->isVisible() ? notice_->text() + QStringLiteral("\n\n") + text : text);
  if (!notice_->isVisible()) notice_->show();
  notice_->raise();
}

template <typename Form>
Form* ScreenRef<Form>::get() const {
  if (form_ == nullptr) {
    if (ScreenSet* screens = ScreenSet::instance()) screens->build(*this);
  }
  return form_;
}

template <typename Form>
Form* ScreenSet::build(const ScreenRef<Form>& ref) {
  if (closing_ || game_ == nullptr) return nullptr;
  auto form = std::make_unique<Form>(*game_);
  ref.form_ = form.get();
  screens_[ref.order_] = std::move(form);
  if constexpr (std::is_same_v<Form, TMenuForm> || std::is_same_v<Form, TUgokuForm> ||
                std::is_same_v<Form, TMainForm> || std::is_same_v<Form, TSubForm>) {
    syncScreen(ref.form_->formId());
  }
  if constexpr (std::is_same_v<Form, THelpForm>) frontend_->helpScreenBuilt(*ref.form_);
  // A play screen's result dialogs are built just after the screen, so the
  // end of its first round does not wait for them.
  if constexpr (std::is_same_v<Form, TMainForm>) {
    QTimer::singleShot(0, ref.form_, [] {
      Mw1Form.get();
      Mw2Form.get();
    });
  }
  if constexpr (std::is_same_v<Form, TSubForm>) {
    QTimer::singleShot(0, ref.form_, [] {
      SwForm.get();
      SlForm.get();
    });
  }
  return ref.form_;
}

template class ScreenRef<TMenuForm>;
template class ScreenRef<TAboutBox>;
template class ScreenRef<TChForm>;
template class ScreenRef<THelpForm>;
template class ScreenRef<TMw1Form>;
template class ScreenRef<TMw2Form>;
template class ScreenRef<TSlForm>;
template class ScreenRef<TSwForm>;
template class ScreenRef<TSousaForm>;
template class ScreenRef<TSt15Form>;
template class ScreenRef<TTekuForm>;
template class ScreenRef<TUgokuForm>;
template class ScreenRef<TVhelpForm>;
template class ScreenRef<TMainForm>;
template class ScreenRef<TSubForm>;

// A screen not built yet shows the game as it is when it is built.
void ScreenSet::syncScreen(Screen form) {
  switch (form) {
    case Screen::Title:
      if (MenuForm.built()) MenuForm->sync();
      break;
    case Screen::Pictures:
      if (UgokuForm.built()) UgokuForm->sync();
      break;
    // A hidden play screen's boards and labels are not refreshed on every
    // tick: nobody sees them, and they catch up the moment it is shown. Its
    // menus (a stage opened, a switch) are kept as they are.
    case Screen::Versus:
      if (MainForm.built()) MainForm->isVisible() ? MainForm->sync() : MainForm->syncMenus();
      break;
    case Screen::Training:
      if (SubForm.built()) SubForm->isVisible() ? SubForm->sync() : SubForm->syncMenus();
      break;
    default:
      break;
  }
}

void ScreenSet::syncScreens() {
  stale_ = 0;
  for (Screen form : {Screen::Title, Screen::Pictures, Screen::Versus, Screen::Training}) syncScreen(form);
}

void ScreenSet::skipQuietTasks(bool on) {
  quiet_->forget();
  skipQuiet_ = on;
  if (on) {
    game_->scheduler().changesNothing = [this](Screen form, const Task& task) { return quiet_->quiet(form, task); };
    clock_->quiet = quiet_.get();
  } else {
    game_->scheduler().changesNothing = nullptr;
    clock_->quiet = nullptr;
  }
  clock_->rearm();
}

bool ScreenSet::timedCueShown() const {
  return (MainForm.built() && MainForm->showsTimedCue()) || (SubForm.built() && SubForm->showsTimedCue());
}

unsigned ScreenSet::screenBit(Screen form) { return 1u << (static_cast<unsigned>(form) % 32u); }

void ScreenSet::syncStaleScreens() {
  for (Screen form : {Screen::Title, Screen::Pictures, Screen::Versus, Screen::Training}) {
    if ((stale_ & screenBit(form)) == 0) continue;
    stale_ &= ~screenBit(form);
    syncScreen(form);
  }
}

// A play screen out of sight, without a round under way and without a
// computer player, has tasks that neither sound nor show anything nor ask
// the sound players anything: its passes and countdowns wait for a round, and
// what it does meanwhile (the slot previews following the animation, the
// queues) only changes its own hidden elements. Such tasks need not wake the
// program; they run at their own due times on the next wake-up or input,
// before anything can look at the game.
bool ScreenSet::wakesProgram(Screen form) const {
  if (form != Screen::Versus && form != Screen::Training) return true;
  if (navigation_->front() == form) {
    // Under a result dialog the round is over: its ticks change nothing
    // shown until the dialog closes, and they run then, each at its moment.
    const std::optional<Screen> top = navigation_->top();
    if (!top || !isResultDialog(*top)) return true;
  }
  if (game_->modeOf(form).roundActive) return true;
  // Asked before and after every task of the play screens: their computer
  // players' tasks are looked up once.
  if (computerTasks_[0] == nullptr) {
    computerTasks_ = {game_->task(Screen::Versus, opponent::kVersusTimerA),
                      game_->task(Screen::Versus, opponent::kVersusTimerB),
                      game_->task(Screen::Training, opponent::kTrainingTimer)};
  }
  const auto on = [](const Task* task) { return task != nullptr && task->enabled; };
  if (form == Screen::Versus) return on(computerTasks_[0]) || on(computerTasks_[1]);
  return on(computerTasks_[2]);
}

}  // namespace rindel::ui
