// The English phrase book, the game's messages in both languages and the
// choice of language at start.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QRegularExpression>
#include <QSettings>
#include <QXmlStreamReader>

#include <unistd.h>

#include <cctype>
#include <map>
#include <set>

#include "core/command/network_round.h"
#include "tests/ui_lang/lang_fixture.h"
#include "ui/forms/desktop_frontend.h"

namespace rindel::ui::testing {
namespace {

QString accelerators(const QString& text) {
  static const QRegularExpression mark(QStringLiteral("&[^&]"));
  QString found;
  for (auto it = mark.globalMatch(QString(text).replace(QStringLiteral("&&"), QString())); it.hasNext();)
    found += it.next().captured();
  return found;
}

// Each caption has its English, keeps its accelerator and its blanks to
// fill in, and can be told back from its English alone (a switch of
// language finds a shown caption's other language that way).
TEST(PhraseBook, EveryCaptionHasOneEnglishThatLeadsBack) {
  const std::vector<Phrase> phrases = phraseBook();
  ASSERT_FALSE(phrases.empty());
  std::map<QString, QString> englishOf, japaneseOf;
  static const QRegularExpression blank(QStringLiteral("%\\d"));
  for (const Phrase& p : phrases) {
    const std::string at = (p.context + QStringLiteral(": ") + p.source).toStdString();
    EXPECT_TRUE(p.finished && !p.translation.isEmpty()) << at << " has no English";
    EXPECT_EQ(accelerators(p.translation).size(), accelerators(p.source).size()) << at << " -> "
                                                                                 << p.translation.toStdString();
    std::multiset<QString> sourceBlanks, englishBlanks;
    for (auto it = blank.globalMatch(p.source); it.hasNext();) sourceBlanks.insert(it.next().captured());
    for (auto it = blank.globalMatch(p.translation); it.hasNext();) englishBlanks.insert(it.next().captured());
    EXPECT_EQ(sourceBlanks, englishBlanks) << at;
    if (const auto [it, added] = englishOf.emplace(p.source, p.translation); !added) {
      EXPECT_EQ(it->second, p.translation) << at << ": one caption, two Englishes";
    }
    if (const auto [it, added] = japaneseOf.emplace(p.translation, p.source); !added) {
      EXPECT_EQ(it->second, p.source) << at << ": its English is also that of \"" << it->second.toStdString() << "\"";
    }
  }
  for (const auto& [english, japanese] : japaneseOf) {
    const auto it = englishOf.find(english);
    EXPECT_TRUE(it == englishOf.end() || english == japanese)
        << "\"" << english.toStdString() << "\" is both an English caption and a Japanese one";
  }
}

struct MessageCase {
  Message said;
  const char* japanese;
  std::string english;
};

class Messages : public LanguageTest, public ::testing::WithParamInterface<MessageCase> {};

// The engine's messages (and the sound layer's words inside one) in both
// languages, worded by their identifiers.
TEST_P(Messages, ReadInBothLanguages) {
  const MessageCase& c = GetParam();
  setLanguage(Language::Japanese);
  EXPECT_EQ(localizedMessage(c.said), QString::fromUtf8(c.japanese));
  setLanguage(Language::English);
  EXPECT_EQ(localizedMessage(c.said), QString::fromStdString(c.english));
}

// In English the window shows the game's own text of a sound file.
MessageCase soundCase(const char* path, const char* problem, const char* japanese) {
  const Message said{MessageId::CannotOpenSoundFile, {path, problem}};
  return {said, japanese, messageText(said)};
}

INSTANTIATE_TEST_SUITE_P(
    GameTexts, Messages,
    ::testing::Values(
        MessageCase{{MessageId::OutOfRange, {}}, "範囲ﾁｪｯｸｴﾗｰ.", "Out of range."},
        MessageCase{{MessageId::NotAnInteger, {"a"}}, "'a' は整数ではありません.", "'a' is not an integer."},
        MessageCase{{MessageId::NotAnInteger, {""}}, "'' は整数ではありません.", "'' is not an integer."},
        // A blank typed into the input is not filled in again.
        MessageCase{{MessageId::NotAnInteger, {"%1"}}, "'%1' は整数ではありません.", "'%1' is not an integer."},
        MessageCase{{MessageId::CannotOpenFile, {"/home/p q/Velmo.txt"}},
                    "ﾌｧｲﾙ /home/p q/Velmo.txt は開けません",
                    "Cannot open the file /home/p q/Velmo.txt"},
        soundCase("/g/TOVA1.wav", "the file does not exist",
                  "サウンドファイル \"/g/TOVA1.wav\" を開けません: ファイルがありません。"),
        soundCase("/g/a.wav", "the file cannot be read (Permission denied)",
                  "サウンドファイル \"/g/a.wav\" を開けません: ファイルを読み込めません (Permission denied)。"),
        soundCase(
            "/g/v.mid",
            "the MIDI synthesizer cannot play it (x); no General MIDI soundfont is installed (timgm6mb-soundfont)",
            "サウンドファイル \"/g/v.mid\" を開けません: MIDI シンセサイザーで再生できません (x); General MIDI "
            "のサウンドフォントがインストールされていません (timgm6mb-soundfont)。"),
        soundCase("/g/b.wav", "it is not a playable WAVE file (bad)",
                  "サウンドファイル \"/g/b.wav\" を開けません: 再生できる WAVE ファイルではありません (bad)。"),
        // A problem the desktop has no words for keeps the sound layer's.
        soundCase("/g/c.mid", "its time division is zero",
                  "サウンドファイル \"/g/c.mid\" を開けません: its time division is zero。"),
        MessageCase{{MessageId::NetworkVoided, {" A (ann) B"}},
                    "サーバーの対戦と状態が食い違ったため、この対戦は無効です。食い違った側: A (ann) B",
                    "This match is void: a game parted from the server's. The side that parted: A (ann) B"},
        MessageCase{
            {MessageId::NetworkPause, {}}, "ネット対戦中は一時停止できません", "A network game cannot be paused"},
        // A text from outside is shown as it came, in either language.
        MessageCase{{MessageId::Shown, {"範囲ﾁｪｯｸｴﾗｰ."}}, "範囲ﾁｪｯｸｴﾗｰ.", "範囲ﾁｪｯｸｴﾗｰ."},
        MessageCase{{MessageId::Shown, {"something else"}}, "something else", "something else"}),
    // Named by the case's place and its English, in letters and digits only.
    [](const ::testing::TestParamInfo<MessageCase>& info) {
      std::string name = std::to_string(info.index) + "_";
      bool wordStart = true;
      for (const char* c = info.param.english.c_str(); *c != '\0' && name.size() < 48; ++c) {
        const bool alnum = std::isalnum(static_cast<unsigned char>(*c)) != 0;
        if (alnum) name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        wordStart = !alnum;
      }
      return name;
    });

// Every message of the engine has its game text, and the window has words
// for it: a Japanese source the phrase book translates, the same blanks as
// the game text, and (but for the sound file, whose game text is already
// English) the very text the engine writes.
TEST(MessageTable, EveryMessageHasItsTextAndItsEnglish) {
  std::map<QString, QString> english;
  for (const Phrase& p : phraseBook()) {
    if (p.finished) english[p.context + QStringLiteral("|") + p.source] = p.translation;
  }
  static const QRegularExpression blank(QStringLiteral("%\\d"));
  auto blanks = [](const QString& text) {
    std::multiset<QString> found;
    for (auto it = blank.globalMatch(text); it.hasNext();) found.insert(it.next().captured());
    return found;
  };
  std::set<std::string> names;
  for (MessageId id : allMessageIds()) {
    const std::string name = messageName(id);
    SCOPED_TRACE(name);
    EXPECT_TRUE(names.insert(name).second) << "two messages named " << name;
    const QString text = QString::fromUtf8(messageTemplate(id));
    EXPECT_FALSE(text.isEmpty());
    const auto source = messageSource(id);
    if (id == MessageId::Shown) {
      EXPECT_FALSE(source) << "a text from outside is not translated";
      continue;
    }
    ASSERT_TRUE(source) << "the window has no words for it";
    const QString japanese = QString::fromUtf8(source->second);
    if (id == MessageId::NetworkVoided) {
      // The sides that parted follow the translated lead.
      EXPECT_EQ(japanese + QStringLiteral("%1"), text);
    } else if (id != MessageId::CannotOpenSoundFile) {
      EXPECT_EQ(japanese, text) << "the window translates another text than the engine's";
    } else {
      EXPECT_EQ(blanks(japanese), blanks(text));
    }
    const auto it = english.find(QString::fromUtf8(source->first) + QStringLiteral("|") + japanese);
    ASSERT_NE(it, english.end()) << "no English in the phrase book";
    EXPECT_NE(it->second, japanese);
    EXPECT_EQ(blanks(it->second), blanks(japanese));
  }
}

// The editor's refusal and the start-up's message boxes show the game's
// text in the language shown.
TEST_F(Messages, EditorRefusalInEnglish) {
  setLanguage(Language::English);
  SetUp();
  startTitleNow();
  game().custom.edit("pa23", "x");
  QString shown;
  ModalWatch watch([&shown](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      shown = box->text();
      box->done(QMessageBox::Ok);
    }
  });
  EXPECT_FALSE(St15Form->checkInputs());
  EXPECT_EQ(shown, QStringLiteral("'x' is not an integer."));
}

// A network round that runs without a network and takes whatever it is sent.
class QuietRound : public command::NetworkRound {
 public:
  bool running() const override { return true; }
  int ownSide() const override { return 0; }
  bool choosesStage() const override { return true; }
  void key(char) override {}
  void stage(int) override {}
  void leave() override {}
  int64_t keyDelayMs() const override { return 200; }
};

// A control refused by the round and a file that fails to open show the
// window's words for the engine's messages, and a switch of language words
// them anew: the note over the boards and the open message box.
TEST_F(Messages, RefusedPauseAndSoundFileInTheLanguageShown) {
  setLanguage(Language::English);
  SetUp();
  startTitleNow();
  openVersus();
  QuietRound round;
  screens_->commands().attach(&round);
  QTest::keyClick(MainForm, 'p');
  auto* note = MainForm->clientArea()->findChild<QLabel*>(QStringLiteral("refusalNote"));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text(), QStringLiteral("A network game cannot be paused"));
  setLanguage(Language::Japanese);
  EXPECT_EQ(note->text(), QStringLiteral("ネット対戦中は一時停止できません"));
  screens_->commands().attach(nullptr);

  // The second character's voices are gone from the start directory.
  const QString voice = QDir(QString::fromStdString(game().shell.startDir)).filePath(QStringLiteral("LIRRA2.wav"));
  ASSERT_TRUE(QFile::remove(voice));
  game().chooseSecondCharacter();
  QMessageBox* box = screens_->frontend().messageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), QStringLiteral("サウンドファイル \"%1\" を開けません: ファイルがありません。").arg(voice));
  setLanguage(Language::English);
  EXPECT_EQ(box->text(), QStringLiteral("Cannot open the sound file \"%1\": the file does not exist.").arg(voice));
}

struct StartCase {
  const char* forced;  // RINDEL_LANG, or null
  const char* saved;   // the saved choice, or null
  Language expected;
};

class StartLanguage : public ::testing::TestWithParam<StartCase> {
 protected:
  void TearDown() override {
    qunsetenv("RINDEL_LANG");
    gameSettings()->remove(QStringLiteral("language"));
  }
};

// RINDEL_LANG first, then the player's choice; anything unreadable in either
// is passed over. (With neither, the system's language decides: the
// SystemLocale tests run with a Japanese and an English LANG.)
TEST_P(StartLanguage, ForcedThenChosen) {
  const StartCase& c = GetParam();
  if (c.forced != nullptr) qputenv("RINDEL_LANG", c.forced);
  if (c.saved != nullptr) gameSettings()->setValue(QStringLiteral("language"), QString::fromLatin1(c.saved));
  EXPECT_EQ(startLanguage(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartLanguage,
                         ::testing::Values(StartCase{"en", nullptr, Language::English},
                                           StartCase{"ja_JP", "en", Language::Japanese},
                                           StartCase{"EN", "ja", Language::English},
                                           StartCase{nullptr, "en", Language::English},
                                           StartCase{nullptr, "ja", Language::Japanese},
                                           StartCase{"fr", "en", Language::English},
                                           StartCase{"", "ja", Language::Japanese}),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                           const auto part = [](const char* value) -> std::string {
                             if (value == nullptr) return "none";
                             return *value == '\0' ? "empty" : value;
                           };
                           return "forced_" + part(info.param.forced) + "_saved_" + part(info.param.saved);
                         });

// The menu's choice is shown at once and is the next start's language.
TEST_F(Messages, MenuChoiceIsRemembered) {
  startTitleNow();
  MenuForm->popupMenu()->findChild<QAction*>(QStringLiteral("languageEn"))->trigger();
  EXPECT_EQ(language(), Language::English);
  EXPECT_EQ(MenuForm->windowTitle(), QStringLiteral("Rindel Ver1.0 - Title"));
  EXPECT_EQ(gameSettings()->value(QStringLiteral("language")).toString(), QStringLiteral("en"));
  qunsetenv("RINDEL_LANG");
  EXPECT_EQ(startLanguage(), Language::English);
  MenuForm->popupMenu()->findChild<QAction*>(QStringLiteral("languageJa"))->trigger();
  EXPECT_EQ(MenuForm->windowTitle(), QStringLiteral("Rindel Ver1.0 - タイトル"));
  EXPECT_EQ(startLanguage(), Language::Japanese);
  gameSettings()->remove(QStringLiteral("language"));
}

// The choice is written as the settings are: into a new file renamed over
// the old one (a file written in place and cut short by a crash would be
// torn), and whatever else the file held stays.
TEST_F(Messages, TheChoiceReplacesItsFileWholeKeepingTheRest) {
  startTitleNow();
  const QString path = gameSettings()->fileName();
  QDir().mkpath(QFileInfo(path).path());
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nlanguage=ja\nnote=kept\n");
  }
  // A second name for the old file: written in place, it would change too.
  const QString old = path + QStringLiteral(".old");
  QFile::remove(old);
  ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(old).constData()), 0);
  MenuForm->popupMenu()->findChild<QAction*>(QStringLiteral("languageEn"))->trigger();
  EXPECT_EQ(gameSettings()->value(QStringLiteral("language")).toString(), QStringLiteral("en"));
  EXPECT_EQ(gameSettings()->value(QStringLiteral("note")).toString(), QStringLiteral("kept"));
  EXPECT_EQ(QSettings(old, QSettings::IniFormat).value(QStringLiteral("language")).toString(), QStringLiteral("ja"));
  EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));
  QFile::remove(old);
  gameSettings()->remove(QStringLiteral("language"));
}

// A message box's standard buttons speak the language shown (Qt's own
// translations), and follow a switch while the box is open; the buttons the
// game captions itself keep the game's own text.
TEST_F(Messages, StandardButtonsFollowTheLanguage) {
  if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm")))
    GTEST_SKIP() << "Qt's translations are not installed (qt6-translations-l10n, tools/setup.sh)";
  startTitleNow();
  setLanguage(Language::Japanese);
  QMessageBox box(QMessageBox::Question, QStringLiteral("Rindel Ver1.0"), QStringLiteral("?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
  box.show();
  const auto text = [&box](QMessageBox::StandardButton which) { return box.button(which)->text().toStdString(); };
  EXPECT_NE(text(QMessageBox::Yes).find("はい"), std::string::npos) << text(QMessageBox::Yes);
  EXPECT_NE(text(QMessageBox::No).find("いいえ"), std::string::npos) << text(QMessageBox::No);
  EXPECT_NE(text(QMessageBox::Cancel).find("キャンセル"), std::string::npos) << text(QMessageBox::Cancel);
  QPushButton* resultOk = Mw1Form->findChild<QPushButton*>(QStringLiteral("return1"));
  ASSERT_NE(resultOk, nullptr);
  EXPECT_EQ(resultOk->text(), QStringLiteral("&OK"));

  setLanguage(Language::English);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  EXPECT_NE(text(QMessageBox::Yes).find("Yes"), std::string::npos) << text(QMessageBox::Yes);
  EXPECT_NE(text(QMessageBox::Cancel).find("Cancel"), std::string::npos) << text(QMessageBox::Cancel);
  setLanguage(Language::Japanese);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  EXPECT_NE(text(QMessageBox::No).find("いいえ"), std::string::npos) << text(QMessageBox::No);
  EXPECT_EQ(resultOk->text(), QStringLiteral("&OK"));
}

// Run by ctest with LANG set to a Japanese and to an English locale. A
// damaged settings file counts as no choice at all.
TEST(SystemLocale, DecidesWithoutAChoice) {
  const QString expected = qEnvironmentVariable("RINDEL_EXPECT_LANG");
  if (expected.isEmpty()) GTEST_SKIP() << "run with LANG and RINDEL_EXPECT_LANG set";
  qunsetenv("RINDEL_LANG");
  const Language system = expected == QLatin1String("ja") ? Language::Japanese : Language::English;
  gameSettings()->remove(QStringLiteral("language"));
  EXPECT_EQ(startLanguage(), system);

  const QString path = gameSettings()->fileName();
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  static const char kDamaged[] = "\x00\xff[language\nlanguage=\"\xfe\xfe\n=\n[[[\n";
  file.write(kDamaged, sizeof kDamaged - 1);
  file.close();
  EXPECT_EQ(startLanguage(), system);
  gameSettings()->setValue(QStringLiteral("language"), QStringLiteral("klingon"));
  EXPECT_EQ(startLanguage(), system);
  QFile::remove(path);
}

}  // namespace
}  // namespace rindel::ui::testing
