#include "ui/forms/play_extras.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>

#include "core/match/pause.h"
#include "core/script/session_commands.h"
#include "ui/forms/play_screen.h"
#include "ui/forms/screen_set.h"
#include "ui/forms/training_form.h"
#include "ui/forms/versus_form.h"
#include "ui/input/key_config_form.h"
#include "ui/settings/settings.h"

namespace rindel::ui {
namespace {

// `command` is what the session's recording writes for it.
void asInput(TPlayScreen* screen, const std::string& command, const std::function<void()>& handler) {
  if (ScreenSet* screens = ScreenSet::instance()) {
    screens->input(command, handler);
  } else {
    guarded(handler);
  }
  screen->sync();
}

}  // namespace

PausePanel::PausePanel(QWidget* client) : QLabel(client) {
  setObjectName(QStringLiteral("pausePanel"));
  setText(QCoreApplication::translate("TPlayScreen", "一時停止\n\nP キーで続けます"));
  setAlignment(Qt::AlignCenter);
  setFont(gameFont(24, true));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, qcolor(Color::Black));
  palette.setColor(QPalette::WindowText, qcolor(Color::White));
  setPalette(palette);
  hide();
}

void PausePanel::follow(bool paused) {
  if (paused == isVisible()) return;
  if (paused) {
    setGeometry(parentWidget()->rect());
    raise();
  }
  setVisible(paused);
}

PausePanel* addPause(TPlayScreen* screen, QMenu* gameMenu) {
  gameMenu->addSeparator()->setObjectName(QStringLiteral("pauseSeparator"));
  QAction* item = gameMenu->addAction(QCoreApplication::translate("TPlayScreen", "一時停止(&P)"));
  item->setObjectName(QStringLiteral("pause1"));
  item->setShortcuts({QKeySequence(Qt::Key_P), QKeySequence(Qt::Key_Pause)});
  item->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(item, &QAction::triggered, screen, [screen] { togglePauseOf(screen); });
  return new PausePanel(screen->clientArea());
}

bool isPauseKey(const QKeyEvent& event) {
  const Qt::KeyboardModifiers chord = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  return chord == Qt::NoModifier && (event.key() == Qt::Key_P || event.key() == Qt::Key_Pause);
}

void togglePauseOf(TPlayScreen* screen) {
  asInput(screen, "pause", [screen] {
    if (ScreenSet* screens = ScreenSet::instance()) togglePause(screens->game(), screen->formId());
  });
}

void addOptionExtras(TPlayScreen* screen, QMenu* optionMenu) {
  optionMenu->addSeparator()->setObjectName(QStringLiteral("keysSeparator"));
  QAction* keys = optionMenu->addAction(QCoreApplication::translate("TPlayScreen", "キー設定(&K)..."));
  keys->setObjectName(QStringLiteral("keys1"));
  QObject::connect(keys, &QAction::triggered, screen, [] { guarded([] { showKeyConfig(); }); });
  optionMenu->addSeparator()->setObjectName(QStringLiteral("recordSeparator"));
  QAction* erase = optionMenu->addAction(QCoreApplication::translate("TPlayScreen", "記録を消去"));
  erase->setObjectName(QStringLiteral("erase1"));
  QObject::connect(erase, &QAction::triggered, screen, [screen] {
    const auto answer = QMessageBox::question(screen, QStringLiteral("Rindel Ver1.0"),
                                              QCoreApplication::translate("TPlayScreen", "開いたステージの記録を消去します。よろしいですか？"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes) asInput(screen, "relock", [] { clearRecord(); });
  });
}

void clearRecord() {
  if (ScreenSet* screens = ScreenSet::instance()) screens->settings().clearProgress(screens->game());
}

bool replaySessionCommand(ScreenSet& screens, const script::Command& c) {
  if (c.name == "pause") {
    Navigation& nav = screens.navigation();
    TPlayScreen* front = nav.front() == Screen::Versus ? static_cast<TPlayScreen*>(MainForm)
                         : nav.front() == Screen::Training ? static_cast<TPlayScreen*>(SubForm)
                                                           : nullptr;
    if (front != nullptr && nav.keysReachGame()) togglePauseOf(front);
    return true;
  }
  if (c.name != "unlock" && c.name != "relock" && c.name != "character" && c.name != "switch") return false;
  Game& game = screens.game();
  screens.input(c.line, [&game, &c] { script::runSessionCommand(game, c, std::nullopt); });
  return true;
}

}  // namespace rindel::ui
