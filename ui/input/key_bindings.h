#pragma once
#include <QString>

#include <array>
#include <optional>

namespace rindel::ui {

// What a player does with a key on a play screen.
enum class PlayerAction { Left = 0, Right = 1, Select = 2 };
constexpr int kPlayers = 2;
constexpr int kActions = 3;

// Which key (a Qt::Key, without modifiers) does what for each player. The
// game itself reads only the standard characters (A, D, S and 4, 6, 5): a
// bound key is turned into the standard character of its action before the
// game sees it, so it is refused, timed and recorded exactly as that
// character would be.
struct KeyBindings {
  std::array<std::array<int, kActions>, kPlayers> keys{};

  static KeyBindings standard();
  int& key(int player, PlayerAction action) { return keys[player][static_cast<int>(action)]; }
  int key(int player, PlayerAction action) const { return keys[player][static_cast<int>(action)]; }
  // The player and action a key is bound to.
  std::optional<std::pair<int, PlayerAction>> find(int qtKey) const;
  bool operator==(const KeyBindings&) const = default;
};

// The bindings in force in the program (restored from the settings).
KeyBindings& keyBindings();

// The game's own character for an action: 'a', 'd', 's' for player 1 (index
// 0), '4', '6', '5' for player 2.
char standardCharacter(int player, PlayerAction action);

// The character a key press gives the game, or 0 for none. A bound key gives
// its action's standard character; a standard character whose key now does
// something else, or nothing, gives none; any other printable character
// goes through as typed (the game ignores it).
char gameCharacter(const KeyBindings& bindings, int qtKey, const QString& text);

// The keys the play screens keep for their menus, and the item's caption
// ("一時停止"); empty when a key is free.
QString menuShortcutUsing(int qtKey);

// Whether a key can be bound at all: not a modifier on its own, and not
// Escape (it gives up choosing) or Tab (it moves the focus in a window).
bool bindableKey(int qtKey);

// How a key is named in the key configuration window ("A", "Left", "Num 4").
QString keyName(int qtKey);

}  // namespace rindel::ui
