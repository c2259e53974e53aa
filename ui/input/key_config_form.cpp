/*
 * Shows a grid of buttons, one for each player and action, and rebinds a key by capturing the next
 * key press. A click stores the waiting slot in capturing_, the event filter on the buttons then
 * takes the key, and take checks it and writes it into the shared bindings. From there
 * changedBindings redraws the window and saves. The window keeps no copy of the bindings, so a
 * change is in force as soon as it is made.
 */
#include "ui/input/key_config_form.h"

#include "ui/forms/window_front.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "ui/forms/screen_set.h"
#include "ui/forms/title_form.h"
#include "ui/input/gamepads.h"
#include "ui/settings/settings.h"

namespace rindel::ui {
namespace {

QString playerCaption(int player) { return player == 0 ? QCoreApplication::translate("TKeyConfigForm", "プレイヤー1") : QCoreApplication::translate("TKeyConfigForm", "プレイヤー2"); }

QString actionCaption(PlayerAction action) {
  switch (action) {
    case PlayerAction::Left: return QCoreApplication::translate("TKeyConfigForm", "左");
    case PlayerAction::Right: return QCoreApplication::translate("TKeyConfigForm", "右");
    case PlayerAction::Select: return QCoreApplication::translate("TKeyConfigForm", "決定");
  }
  return QString();
}

// A modifier pressed on its own is part of a chord still to come.
bool isModifier(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_AltGr || key == 0 || key == Qt::Key_unknown;
}

}  // namespace

TKeyConfigForm::TKeyConfigForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("KeyConfigForm"));
  setWindowTitle(QCoreApplication::translate("TKeyConfigForm", "Rindel Ver1.0 - キー設定"));
  auto* grid = new QGridLayout(this);
  for (int a = 0; a < kActions; ++a) {
    auto* heading = new QLabel(actionCaption(static_cast<PlayerAction>(a)), this);
    heading->setAlignment(Qt::AlignCenter);
    grid->addWidget(heading, 0, a + 1);
  }
  for (int p = 0; p < kPlayers; ++p) {
    grid->addWidget(new QLabel(playerCaption(p), this), p + 1, 0);
    for (int a = 0; a < kActions; ++a) {
      auto* button = new QPushButton(this);
      button->setObjectName(QStringLiteral("key%1%2").arg(p + 1).arg(a + 1));
      // Otherwise Enter in the dialog could click a button the user did not choose.
      button->setAutoDefault(false);
      button->setMinimumWidth(96);
      // Key events go to the widget with the focus, which is one of the buttons, so a filter on
      // the dialog alone would miss them.
      button->installEventFilter(this);
      connect(button, &QPushButton::clicked, this, [this, p, a] { startCapture(p, static_cast<PlayerAction>(a)); });
      grid->addWidget(button, p + 1, a + 1);
      buttons_[p][a] = button;
    }
  }
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("keyMessage"));
  message_->setWordWrap(true);
  grid->addWidget(message_, 3, 0, 1, 4);
  controllers_ = new QLabel(this);
  controllers_->setObjectName(QStringLiteral("controllers"));
  grid->addWidget(controllers_, 4, 0, 1, 4);
  standard_ = new QPushButton(QCoreApplication::translate("TKeyConfigForm", "標準に戻す"), this);
  standard_->setObjectName(QStringLiteral("standardKeys"));
  standard_->setAutoDefault(false);
  standard_->installEventFilter(this);
  connect(standard_, &QPushButton::clicked, this, [this] {
    // A capture still waiting is dropped first, or the next key press would change the standard
    // bindings just restored.
    capturing_.reset();
    keyBindings() = KeyBindings::standard();
    message_->clear();
    changedBindings();
  });
  grid->addWidget(standard_, 5, 0, 1, 2);
  auto* close = new QPushButton(QCoreApplication::translate("TKeyConfigForm", "閉じる"), this);
  close->setObjectName(QStringLiteral("closeKeys"));
  close->setAutoDefault(false);
  close->installEventFilter(this);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  grid->addWidget(close, 5, 2, 1, 2);
  if (ScreenSet* screens = ScreenSet::instance()) {
    // The callback stays with the gamepads after this window is gone, so it holds a QPointer and
    // does nothing once that is null. There is a single callback: a newer window replaces it.
    screens->gamepads().changed = [self = QPointer<TKeyConfigForm>(this)] {
      if (self) self->refresh();
    };
  }
  refresh();
}

TKeyConfigForm::~TKeyConfigForm() = default;

QString TKeyConfigForm::message() const { return message_->text(); }
QString TKeyConfigForm::controllerList() const { return controllers_->text(); }

// Rebuilds the texts from the shared bindings, the capture state and the connected controllers, so
// it has to run after a change to one of these.
void TKeyConfigForm::refresh() {
  const KeyBindings& keys = keyBindings();
  for (int p = 0; p < kPlayers; ++p) {
    for (int a = 0; a < kActions; ++a) {
      const bool waiting = capturing_ && capturing_->first == p && static_cast<int>(capturing_->second) == a;
      buttons_[p][a]->setText(waiting ? QCoreApplication::translate("TKeyConfigForm", "キーを押して下さい") : keyName(keys.keys[p][a]));
    }
  }
  QStringList lines;
  ScreenSet* screens = ScreenSet::instance();
  for (int p = 0; p < kPlayers; ++p) {
    const QString name = screens != nullptr ? screens->gamepads().name(p) : QString();
    lines << QCoreApplication::translate("TKeyConfigForm", "%1のコントローラー: %2").arg(playerCaption(p), name.isEmpty() ? QCoreApplication::translate("TKeyConfigForm", "なし") : name);
  }
  controllers_->setText(lines.join(QLatin1Char('\n')));
}

void TKeyConfigForm::startCapture(int player, PlayerAction action) {
  // A click on another button while one is waiting simply moves the capture there; refresh then
  // gives the first button its key name back.
  capturing_ = std::make_pair(player, action);
  message_->setText(QCoreApplication::translate("TKeyConfigForm", "%1の「%2」に使うキーを押して下さい（Escで取り消し）")
                        .arg(playerCaption(player), actionCaption(action)));
  refresh();
}

bool TKeyConfigForm::eventFilter(QObject* watched, QEvent* event) {
  // Accepting the shortcut pass makes Qt deliver the key as an ordinary press instead of running a
  // shortcut, so a key such as F11 reaches take and can be refused with a message.
  if (capturing_ && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
    auto* key = static_cast<QKeyEvent*>(event);
    event->accept();
    // The shortcut pass comes first; the key itself is taken on its press.
    if (event->type() == QEvent::KeyPress && !isModifier(key->key())) take(key->key());
    // Kept from the button and the dialog, so Space does not click the focused button and Escape
    // does not close the window. A modifier ends here too, and the capture goes on waiting for the
    // next key.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Needs a capture in progress. One key ends it whatever the outcome: after a refusal the button
// must be clicked again.
void TKeyConfigForm::take(int qtKey) {
  // The slot is copied out, since the reset on the next line empties capturing_.
  const auto [player, action] = *capturing_;
  capturing_.reset();
  // Tested before bindableKey, which also refuses Escape and would report it as unusable instead
  // of cancelling quietly.
  if (qtKey == Qt::Key_Escape) {
    message_->clear();
    refresh();
    return;
  }
  KeyBindings& keys = keyBindings();
  if (!bindableKey(qtKey)) {
    message_->setText(QCoreApplication::translate("TKeyConfigForm", "「%1」は使えません").arg(keyName(qtKey)));
    // Nothing was bound, but the button still shows its prompt and has to get its key name back.
    changedBindings();
    return;
  }
  const QString menu = menuShortcutUsing(qtKey);
  const auto owner = keys.find(qtKey);
  if (!menu.isEmpty()) {
    message_->setText(QCoreApplication::translate("TKeyConfigForm", "「%1」はメニューの「%2」に使われています").arg(keyName(qtKey), menu));
  } else if (owner && *owner != std::make_pair(player, action)) {
    message_->setText(QCoreApplication::translate("TKeyConfigForm", "「%1」は%2の「%3」に使われています")
                          .arg(keyName(qtKey), playerCaption(owner->first), actionCaption(owner->second)));
  } else {
    // The slot's former key is overwritten and so becomes free for another action.
    keys.key(player, action) = qtKey;
    message_->setText(QCoreApplication::translate("TKeyConfigForm", "%1の「%2」は「%3」になりました")
                          .arg(playerCaption(player), actionCaption(action), keyName(qtKey)));
  }
  changedBindings();
}

void TKeyConfigForm::changedBindings() {
  refresh();
  if (ScreenSet* screens = ScreenSet::instance()) screens->settings().saveIfChanged(screens->game());
}

TKeyConfigForm* showKeyConfig() {
  // An existing window under the title form is used again, so opening it twice does not make a
  // second one.
  auto* form = MenuForm != nullptr ? MenuForm->findChild<TKeyConfigForm*>() : nullptr;
  if (form == nullptr) form = new TKeyConfigForm(MenuForm);
  // Bindings or controllers may have changed since a reused window was last drawn.
  form->refresh();
  // Over a play screen it is that screen's window: modal to it, the round held.
  if (!form->isVisible()) form->setWindowModality(frontPlayScreen() != nullptr ? Qt::ApplicationModal : Qt::NonModal);
  holdWhileShown(form);
  form->show();
  form->raise();
  form->activateWindow();
  return form;
}

}  // namespace rindel::ui
