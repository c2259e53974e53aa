/*
 * Turns a pressed key into the character the game reads, through a table of key codes by player
 * and action. gameCharacter looks the key up with find and answers with standardCharacter's
 * result, so a rebound key yields the same character as the standard one. keyBindings holds the
 * one table for the process, and writing through its reference changes the bindings at once. The
 * remaining functions serve the choosing of keys.
 */
#include "ui/input/key_bindings.h"

#include <QCoreApplication>
#include <QKeySequence>

#include "core/match/side_keys.h"

namespace rindel::ui {

KeyBindings KeyBindings::standard() {
  KeyBindings b;
  b.keys[0] = {Qt::Key_A, Qt::Key_D, Qt::Key_S};
  b.keys[1] = {Qt::Key_4, Qt::Key_6, Qt::Key_5};
  return b;
}

// Player 1 is searched first, so a key held in two slots answers for the earlier one.
std::optional<std::pair<int, PlayerAction>> KeyBindings::find(int qtKey) const {
  for (int p = 0; p < kPlayers; ++p) {
    for (int a = 0; a < kActions; ++a) {
      if (keys[p][a] == qtKey) return std::make_pair(p, static_cast<PlayerAction>(a));
    }
  }
  return std::nullopt;
}

KeyBindings& keyBindings() {
  static KeyBindings bindings = KeyBindings::standard();
  return bindings;
}

char standardCharacter(int player, PlayerAction action) {
  const SideAction side = action == PlayerAction::Left    ? SideAction::Left
                          : action == PlayerAction::Right ? SideAction::Right
                                                          : SideAction::Select;
  return kSideKeys[player == 0 ? 0 : 1].of(side);
}

char gameCharacter(const KeyBindings& bindings, int qtKey, const QString& text) {
  if (const auto bound = bindings.find(qtKey)) return standardCharacter(bound->first, bound->second);
  if (text.isEmpty()) return 0;
  const char16_t ch = text.front().unicode();
  if (ch <= 0x20 || ch >= 0x7F) return 0;  // a space is no key of the game
  for (int p = 0; p < kPlayers; ++p) {
    for (int a = 0; a < kActions; ++a) {
      const char standard = standardCharacter(p, static_cast<PlayerAction>(a));
      // With player 1's left moved from A to J, J has already returned 'a' above, while a typed a
      // or A ends here with 0.
      if (ch == standard || ch == QChar::toUpper(char16_t(standard))) return 0;  // that key does something else now
    }
  }
  return static_cast<char>(ch);
}

QString menuShortcutUsing(int qtKey) {
  switch (qtKey) {
    case Qt::Key_P:
    case Qt::Key_Pause:
      return QCoreApplication::translate("TPlayScreen", "一時停止");
    case Qt::Key_F11:
      return QCoreApplication::translate("TPlayScreen", "全画面表示");
    default:
      return QString();
  }
}

// P and F11 pass here although menus use them, so menuShortcutUsing has to be asked as well.
bool bindableKey(int qtKey) {
  switch (qtKey) {
    case 0:
    case Qt::Key_unknown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return false;
    default:
      return true;
  }
}

QString keyName(int qtKey) {
  if (qtKey == 0) return QStringLiteral("-");
  return QKeySequence(qtKey).toString(QKeySequence::NativeText);
}

}  // namespace rindel::ui
