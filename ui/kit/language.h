#pragma once
#include <QString>
#include <memory>

class QMenu;
class QSettings;

namespace rindel::ui {

// The program speaks Japanese, its own language, or English. The Japanese
// texts are written in the code; English comes from the translation built
// into the program.
enum class Language { Japanese, English };

// The language shown now (Japanese until told otherwise).
Language language();

// The language to start in: RINDEL_LANG ("ja" or "en") when set, else the
// player's last choice, else the system's: Japanese on a Japanese desktop,
// English on any other.
Language startLanguage();

// Shows the program in `language` at once: every open or hidden screen,
// menu, hint and message box is captioned anew. Nothing is saved.
void setLanguage(Language language);

// The player's choice from the menu: shown at once and remembered.
void chooseLanguage(Language language);

// The "Language / 言語" submenu, after a separator, at the end of `menu`.
void addLanguageMenu(QMenu* menu);

// Where the player's choices are kept between runs.
std::unique_ptr<QSettings> gameSettings();

// A message of the game or of the sound layer in the language shown now.
// Texts it does not know are shown as they are.
QString localizedMessage(const QString& text);

// The how-to-play text for the language shown: "Velmo.en.txt" beside
// `japanesePath` in English when that file is there, else `japanesePath`.
QString helpTextPath(const QString& japanesePath);

}  // namespace rindel::ui
