#pragma once
#include <QString>
#include <memory>
#include <optional>
#include <utility>

#include "core/match/message.h"

class QMenu;
class QMessageBox;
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

// One of the engine's messages in the language shown now, translated by its
// identifier; a text from outside (MessageId::Shown) is shown as it came.
QString localizedMessage(const Message& message);

// The context and the Japanese source of a message's translation; nothing
// for a text from outside.
std::optional<std::pair<const char*, const char*>> messageSource(MessageId id);

// Shows `message` in `box` and keeps it there, so a switch of language
// words it anew while the box is open.
void showKeptMessage(QMessageBox* box, const Message& message);

// The how-to-play text for the language shown: "Velmo.en.txt" beside
// `japanesePath` in English when that file is there, else `japanesePath`.
QString helpTextPath(const QString& japanesePath);

}  // namespace rindel::ui
