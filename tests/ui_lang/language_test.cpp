// The English phrase book, the game's messages in both languages and the
// choice of language at start.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QXmlStreamReader>

#include <unistd.h>

#include <cctype>
#include <map>
#include <set>

#include "tests/ui_lang/lang_fixture.h"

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
  const char* said;
  const char* japanese;
  const char* english;
};

class Messages : public LanguageTest, public ::testing::WithParamInterface<MessageCase> {};

// The game's own texts (the engine's and the sound layer's) in both
// languages; the Japanese are the very texts the engine produces.
TEST_P(Messages, ReadInBothLanguages) {
  const MessageCase& c = GetParam();
  const QString said = QString::fromUtf8(c.said);
  setLanguage(Language::Japanese);
  EXPECT_EQ(localizedMessage(said), QString::fromUtf8(c.japanese));
  setLanguage(Language::English);
  EXPECT_EQ(localizedMessage(said), QString::fromUtf8(c.english));
}

INSTANTIATE_TEST_SUITE_P(
    GameTexts, Messages,
    ::testing::Values(
        MessageCase{"範囲ﾁｪｯｸｴﾗｰ.", "範囲ﾁｪｯｸｴﾗｰ.", "Out of range."},
        MessageCase{"'a' は整数ではありません.", "'a' は整数ではありません.", "'a' is not an integer."},
        MessageCase{"'' は整数ではありません.", "'' は整数ではありません.", "'' is not an integer."},
        MessageCase{"'%1' は整数ではありません.", "'%1' は整数ではありません.", "'%1' is not an integer."},
        MessageCase{"ﾌｧｲﾙ /home/p q/Velmo.txt は開けません", "ﾌｧｲﾙ /home/p q/Velmo.txt は開けません",
                    "Cannot open the file /home/p q/Velmo.txt"},
        MessageCase{"Cannot open the sound file \"/g/TOVA1.wav\": the file does not exist.",
                    "サウンドファイル \"/g/TOVA1.wav\" を開けません: ファイルがありません。",
                    "Cannot open the sound file \"/g/TOVA1.wav\": the file does not exist."},
        MessageCase{"Cannot open the sound file \"/g/a.wav\": the file cannot be read (Permission denied).",
                    "サウンドファイル \"/g/a.wav\" を開けません: ファイルを読み込めません (Permission denied)。",
                    "Cannot open the sound file \"/g/a.wav\": the file cannot be read (Permission denied)."},
        MessageCase{"Cannot open the sound file \"/g/v.mid\": the MIDI synthesizer cannot play it (x); no General "
                    "MIDI soundfont is installed (timgm6mb-soundfont).",
                    "サウンドファイル \"/g/v.mid\" を開けません: MIDI シンセサイザーで再生できません (x); General MIDI "
                    "のサウンドフォントがインストールされていません (timgm6mb-soundfont)。",
                    "Cannot open the sound file \"/g/v.mid\": the MIDI synthesizer cannot play it (x); no General "
                    "MIDI soundfont is installed (timgm6mb-soundfont)."},
        MessageCase{"Cannot open the sound file \"/g/b.wav\": it is not a playable WAVE file (bad).",
                    "サウンドファイル \"/g/b.wav\" を開けません: 再生できる WAVE ファイルではありません (bad)。",
                    "Cannot open the sound file \"/g/b.wav\": it is not a playable WAVE file (bad)."},
        // A problem the desktop has no words for keeps the sound layer's.
        MessageCase{"Cannot open the sound file \"/g/c.mid\": its time division is zero.",
                    "サウンドファイル \"/g/c.mid\" を開けません: its time division is zero。",
                    "Cannot open the sound file \"/g/c.mid\": its time division is zero."},
        MessageCase{"不明なエラーです", "不明なエラーです", "Unknown error"},
        MessageCase{"something else", "something else", "something else"}),
    // Named by the case's place and its English, in letters and digits only.
    [](const ::testing::TestParamInfo<MessageCase>& info) {
      std::string name = std::to_string(info.index) + "_";
      bool wordStart = true;
      for (const char* c = info.param.english; *c != '\0' && name.size() < 48; ++c) {
        const bool alnum = std::isalnum(static_cast<unsigned char>(*c)) != 0;
        if (alnum) name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        wordStart = !alnum;
      }
      return name;
    });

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
