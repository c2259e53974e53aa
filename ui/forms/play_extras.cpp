/*
 * Adds the pause item and its covering panel, a passing note over the boards, and the option
 * menu's entries for key settings and erasing the record. Pausing and erasing go through the
 * ScreenSet when there is one, and the screen is synced afterwards. That sync calls
 * PausePanel::follow and followNote, so panel and note follow the game's state and time and are
 * not switched off by the handlers themselves. The note's label is kept in the screen's own note
 * field, which showNote fills at first use and followNote reads.
 */
#include "ui/forms/play_extras.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>

#include <string_view>

#include "core/command/network_round.h"
#include "core/match/pause.h"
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
  // Without a screen set the handler still runs, under guarded, but its command goes nowhere. The
  // sync below follows in both cases, because the handler may have changed what the screen shows.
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
  // A child label paints no background of its own by default, and the boards would show through
  // the text.
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, qcolor(Color::Black));
  palette.setColor(QPalette::WindowText, qcolor(Color::White));
  setPalette(palette);
  hide();
}

void PausePanel::follow(bool paused) {
  // Called at every sync, so an unchanged state must cost nothing.
  if (paused == isVisible()) return;
  if (paused) {
    // The client area may have changed size since the last pause, so its rectangle is read anew.
    // Raising is needed because widgets made after the panel, such as the stage hints, would
    // otherwise lie above it.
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
  // Shift is left out of the mask, so Shift+P still counts as P, while Ctrl+P leaves
  // ControlModifier in chord and is no pause key.
  const Qt::KeyboardModifiers chord = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  return chord == Qt::NoModifier && (event.key() == Qt::Key_P || event.key() == Qt::Key_Pause);
}

// The menu item, its P and Pause keys and a controller's Start alike: the
// command layer decides (a network round refuses, with a note).
void togglePauseOf(TPlayScreen* screen) {
  // The panel is not touched here: the sync shows whatever the view then says, so a refused pause
  // leaves it as it was.
  if (ScreenSet* screens = ScreenSet::instance()) screens->run("pause");
  screen->sync();
}

void showNote(TPlayScreen* screen, const QString& text, int64_t now) {
  // One note at a time, over the boards for a moment of the game's time;
  // the round goes on.
  QLabel*& note = screen->note;
  // note refers to the screen's own pointer, so the label made here is kept and later notes only
  // change its text, time and place.
  if (note == nullptr) {
    note = new QLabel(screen->clientArea());
    note->setObjectName(QStringLiteral("refusalNote"));
    note->setAlignment(Qt::AlignCenter);
    note->setFont(gameFont(16, true));
    note->setAutoFillBackground(true);
    QPalette palette = note->palette();
    palette.setColor(QPalette::Window, qcolor(Color::Black));
    palette.setColor(QPalette::WindowText, qcolor(Color::Yellow));
    note->setPalette(palette);
  }
  note->setText(text);
  // The end is on the caller's clock, which must be the one followNote is given. A note shown at
  // 10000 goes at the first sync from 12500 on; a newer note overwrites the end and gets its full
  // time.
  note->setProperty("until", QVariant::fromValue<qint64>(now + kNoteShownMs));
  const QRect area = screen->clientArea()->rect();
  note->setGeometry(area.x(), area.y() + area.height() / 2 - 24, area.width(), 48);
  note->raise();
  note->show();
}

void followNote(TPlayScreen* screen, int64_t now) {
  // Kept by the screen: looking it up among the board's hundreds of
  // widgets took a fifth of each tick's work.
  QLabel* note = screen->note;
  // isHidden tells the label's own state, so a note can run out even while the screen itself is
  // out of sight.
  if (note != nullptr && !note->isHidden() && now >= note->property("until").toLongLong()) note->hide();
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
    // The question is asked before asInput, so the command is passed on only after a yes. No is
    // the default button, and Enter alone erases nothing.
    if (answer == QMessageBox::Yes) asInput(screen, "relock", [] { clearRecord(); });
  });
}

void clearRecord() {
  // The settings belong to the screen set; without one this does nothing.
  if (ScreenSet* screens = ScreenSet::instance()) screens->settings().clearProgress(screens->game());
}


}  // namespace rindel::ui
