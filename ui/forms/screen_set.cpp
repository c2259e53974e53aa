#include "ui/forms/screen_set.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include "ui/forms/desktop_frontend.h"
#include "ui/forms/help_screens.h"
#include "ui/forms/main_sound.h"
#include "ui/forms/result_dialogs.h"
#include "ui/forms/st15_form.h"
#include "ui/forms/title_form.h"
#include "ui/forms/training_form.h"
#include "ui/forms/ugoku_form.h"
#include "ui/forms/versus_form.h"

namespace rindel::ui {

TMenuForm* MenuForm = nullptr;
TAboutBox* AboutBox = nullptr;
TChForm* ChForm = nullptr;
THelpForm* HelpForm = nullptr;
TMw1Form* Mw1Form = nullptr;
TMw2Form* Mw2Form = nullptr;
TSlForm* SlForm = nullptr;
TSwForm* SwForm = nullptr;
TSousaForm* SousaForm = nullptr;
TSt15Form* St15Form = nullptr;
TTekuForm* TekuForm = nullptr;
TUgokuForm* UgokuForm = nullptr;
TVhelpForm* VhelpForm = nullptr;
TMainForm* MainForm = nullptr;
TSubForm* SubForm = nullptr;

namespace {
ScreenSet* current = nullptr;
// The versus screen's last run detection (rows of side B) and its pause display.
constexpr int kVersusLastRunTimer = 32;
constexpr int kVersusPauseTimer = 35;
}  // namespace

ScreenSet* ScreenSet::instance() { return current; }

ScreenSet::ScreenSet(std::unique_ptr<MainSound> sound)
    : endProgram([] { QCoreApplication::quit(); }) {
  current = this;
  sound_ = sound ? std::move(sound) : makeSoundLayer();
  frontend_ = std::make_unique<DesktopFrontend>(*this, *sound_);
  // The start directory is where the program was started from, not where
  // the program file lies: the music, voices and help text are looked for there.
  startDir_ = QDir::currentPath();
  game_ = std::make_unique<rindel::Game>(*frontend_, startDir_.toStdString());
  Game& game = *game_;

  // Creation order: the title screen first, the play screens last.
  MenuForm = new TMenuForm(game);
  makeTimers(FormId::MenuForm, MenuForm);
  AboutBox = new TAboutBox(game);
  ChForm = new TChForm(game);
  HelpForm = new THelpForm(game);
  Mw1Form = new TMw1Form(game);
  Mw2Form = new TMw2Form(game);
  SlForm = new TSlForm(game);
  SwForm = new TSwForm(game);
  SousaForm = new TSousaForm(game);
  St15Form = new TSt15Form(game);
  TekuForm = new TTekuForm(game);
  UgokuForm = new TUgokuForm(game);
  makeTimers(FormId::UgokuForm, UgokuForm);
  VhelpForm = new TVhelpForm(game);
  MainForm = new TMainForm(game);
  makeTimers(FormId::MainForm, MainForm);
  SubForm = new TSubForm(game);
  makeTimers(FormId::SubForm, SubForm);

  // The timers start with the event loop, all at one moment, so tasks of the
  // same period fall due together and wake the program once.
  QTimer::singleShot(0, MenuForm, [this] { startTimers(); });
}

ScreenSet::~ScreenSet() {
  for (TaskTimer& t : timers_) t.qtimer->stop();
  // Play screens first: their timers' handlers reach into the other screens.
  delete SubForm;
  delete MainForm;
  delete VhelpForm;
  delete UgokuForm;
  delete TekuForm;
  delete St15Form;
  delete SousaForm;
  delete SwForm;
  delete SlForm;
  delete Mw2Form;
  delete Mw1Form;
  delete HelpForm;
  delete ChForm;
  delete AboutBox;
  delete MenuForm;
  MenuForm = nullptr;
  AboutBox = nullptr;
  ChForm = nullptr;
  HelpForm = nullptr;
  Mw1Form = nullptr;
  Mw2Form = nullptr;
  SlForm = nullptr;
  SwForm = nullptr;
  SousaForm = nullptr;
  St15Form = nullptr;
  TekuForm = nullptr;
  UgokuForm = nullptr;
  VhelpForm = nullptr;
  MainForm = nullptr;
  SubForm = nullptr;
  if (current == this) current = nullptr;
}

void ScreenSet::makeTimers(FormId form, QObject* owner) {
  std::vector<Task>& tasks = game_->tasks(form);
  for (size_t i = 0; i < tasks.size(); ++i) {
    auto* qtimer = new QTimer(owner);
    qtimer->setObjectName(QStringLiteral("Timer%1").arg(tasks[i].timer));
    qtimer->setTimerType(Qt::PreciseTimer);
    qtimer->setInterval(tasks[i].periodMs);
    // A handler that opens a modal dialog waits in it; Qt does not fire this
    // timer again until it returns, while every other timer goes on.
    QObject::connect(qtimer, &QTimer::timeout, owner, [this, form, i] {
      guarded(game_->tasks(form)[i].run);
      syncScreen(form);
    });
    timers_.push_back({form, tasks[i].timer, qtimer});
  }
}

void ScreenSet::startTimers() {
  if (timersStarted_) return;
  timersStarted_ = true;
  // Timers of one period fall due together and run in the order they were
  // started. The versus pause display goes right after the run detection and
  // before the attack lands on the other board: a run being cleared then
  // always shows "PAUSE" for one tick, which the players see as the attack.
  std::vector<TaskTimer*> order;
  for (TaskTimer& t : timers_) {
    if (!(t.form == FormId::MainForm && t.timer == kVersusPauseTimer)) order.push_back(&t);
    if (t.form == FormId::MainForm && t.timer == kVersusLastRunTimer) {
      if (QTimer* pause = timer(FormId::MainForm, kVersusPauseTimer)) {
        for (TaskTimer& p : timers_) {
          if (p.qtimer == pause) order.push_back(&p);
        }
      }
    }
  }
  for (TaskTimer* t : order) {
    const Task* task = game_->task(t->form, t->timer);
    if (task != nullptr && task->enabled && !t->qtimer->isActive()) t->qtimer->start();
  }
}

QTimer* ScreenSet::timer(FormId form, int timerNumber) const {
  for (const TaskTimer& t : timers_) {
    if (t.form == form && t.timer == timerNumber) return t.qtimer;
  }
  return nullptr;
}

void ScreenSet::showTitle() {
  if (MenuForm != nullptr) MenuForm->show();
}

void ScreenSet::syncScreen(FormId form) {
  switch (form) {
    case FormId::MenuForm:
      if (MenuForm != nullptr) MenuForm->sync();
      break;
    case FormId::UgokuForm:
      if (UgokuForm != nullptr) UgokuForm->sync();
      break;
    case FormId::MainForm:
      if (MainForm != nullptr) MainForm->sync();
      break;
    case FormId::SubForm:
      if (SubForm != nullptr) SubForm->sync();
      break;
    default:
      break;
  }
}

void ScreenSet::syncScreens() {
  for (FormId form : {FormId::MenuForm, FormId::UgokuForm, FormId::MainForm, FormId::SubForm}) syncScreen(form);
}

}  // namespace rindel::ui
