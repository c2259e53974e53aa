#pragma once
#include <QHash>
#include <QString>

#include <optional>

#include "core/match/game.h"
#include "ui/kit/kit.h"
#include "ui/kit/language.h"

class QPlainTextEdit;
class QPushButton;

namespace rindel::ui {

// The help menu's six screens. They hold no game state and run no periodic
// tasks: five fixed layouts and the how-to-play text. Each is shown modally
// above the screen it was opened from, so a round beneath keeps running.

// "操作表(&W)": the keys of both players.
class TSousaForm : public GameForm {
 public:
  explicit TSousaForm(rindel::Game& game, QWidget* parent = nullptr);
  // The three key lines as the keys are bound now: the table's own lines
  // for the standard keys, the player's keys for a rebound action.
  void showKeys();

 protected:
  void showEvent(QShowEvent* event) override;
};

// The start-up step's how-to-play text, read as THelpForm::loadHelp reads it
// but without the screen, which is built only when first needed. Nothing
// when neither file can be read.
struct ReadHelp {
  QString path;  // the Japanese text's path, as the step named it
  QString text;
  Language language = Language::Japanese;  // the language it was read in
  // The English text is there but was refused (too large, not a file, ...):
  // what the player is told while the Japanese text is shown instead.
  QString englishRefused;
};
// What the player is told when the English text at `path` is there but
// cannot be used (`problem` says why) and the Japanese one is shown.
QString englishHelpRefused(const QString& path, const QString& problem);
std::optional<ReadHelp> readHelp(const QString& path);

// "遊び方(&P)": the how-to-play text, read once at start-up. The player may
// type into it; that stays until the program ends and is never saved.
class THelpForm : public GameForm {
 public:
  explicit THelpForm(rindel::Game& game, QWidget* parent = nullptr);
  // Replaces the text with the file's (UTF-16 after a byte order mark, UTF-8
  // when it is valid UTF-8, otherwise Shift-JIS). False, and the text
  // unchanged, when it cannot be read; `problem` (when given) says why.
  bool loadText(const QString& path, QString* problem = nullptr);
  // The start-up step's text: `path` names the Japanese text, and in English
  // its twin "Velmo.en.txt" is read instead when it is there. A switch of
  // language shows the other text and keeps what the player typed into each.
  bool loadHelp(const QString& path);
  // The text the start-up step read before this screen existed.
  void showHelp(const struct ReadHelp& help);
  QPlainTextEdit* memo() const { return memo_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void followLanguage();

  QPlainTextEdit* memo_;
  QString helpPath_;
  Language textLanguage_ = Language::Japanese;
  QHash<int, QString> shownText_;  // the text as last shown, per language
};

// "ビジュアルヘルプ(&V)": what each mirror makes of its neighbour.
class TVhelpForm : public GameForm {
 public:
  explicit TVhelpForm(rindel::Game& game, QWidget* parent = nullptr);
};

// "テクニック(&T)": mirror chains that build long runs.
class TTekuForm : public GameForm {
 public:
  explicit TTekuForm(rindel::Game& game, QWidget* parent = nullptr);
};

// "キャラクター紹介(&C)": the two sisters.
class TChForm : public GameForm {
 public:
  explicit TChForm(rindel::Game& game, QWidget* parent = nullptr);
};

// "バージョン情報(&A)": the version box; Enter closes it.
class TAboutBox : public GameForm {
 public:
  explicit TAboutBox(rindel::Game& game, QWidget* parent = nullptr);
  QPushButton* okButton() const { return ok_; }

 private:
  QPushButton* ok_;
};

}  // namespace rindel::ui
