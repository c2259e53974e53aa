#include "ui/kit/language.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTranslator>
#include <QXmlStreamReader>

#include <algorithm>
#include <mutex>
#include <optional>

#include "ui/kit/kit.h"
#include "ui/settings/settings.h"

// The translation is built into the library; a static library's resources
// are registered by hand.
static void registerTranslationResources() { Q_INIT_RESOURCE(rindel_translations); }

namespace rindel::ui {

namespace {

Language shown = Language::Japanese;
QTranslator* englishTranslator = nullptr;
QTranslator* qtJapanese = nullptr;  // Qt's own texts in Japanese, while Japanese is shown

const QString kTranslationFile = QStringLiteral(":/i18n/rindel_en.qm");
const QString kPhraseBook = QStringLiteral(":/i18n/rindel_en.ts");
const QString kSettingsKey = QStringLiteral("language");

QString code(Language language) { return language == Language::English ? QStringLiteral("en") : QStringLiteral("ja"); }

std::optional<Language> parseCode(const QString& text) {
  const QString lower = text.trimmed().toLower();
  if (lower.startsWith(QLatin1String("ja"))) return Language::Japanese;
  if (lower.startsWith(QLatin1String("en"))) return Language::English;
  return std::nullopt;
}

// Both ways between the Japanese captions and their English ones, read from
// the phrase book built into the program. A screen already built keeps only
// the text it shows; this is how a caption finds its other language.
struct Phrases {
  QHash<QString, QString> english;   // Japanese caption -> English
  QHash<QString, QString> japanese;  // English caption -> Japanese
};

void registerResources() {
  static std::once_flag registered;
  std::call_once(registered, registerTranslationResources);
}

Phrases readPhrases() {
  registerResources();
  Phrases phrases;
  QFile file(kPhraseBook);
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning("The English captions are missing from the program (%s)", qPrintable(kPhraseBook));
    return phrases;
  }
  QXmlStreamReader xml(&file);
  QString source, translation;
  bool finished = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (xml.name() == QLatin1String("message")) {
        source.clear();
        translation.clear();
        finished = false;
      } else if (xml.name() == QLatin1String("source")) {
        source = xml.readElementText();
      } else if (xml.name() == QLatin1String("translation")) {
        finished = xml.attributes().value(QLatin1String("type")).isEmpty();
        translation = xml.readElementText();
      }
    } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
      if (finished && !source.isEmpty() && !translation.isEmpty()) {
        phrases.english.insert(source, translation);
        phrases.japanese.insert(translation, source);
      }
    }
  }
  if (xml.hasError()) qWarning("The English captions cannot be read: %s", qPrintable(xml.errorString()));
  return phrases;
}

const Phrases& phrases() {
  static const Phrases book = readPhrases();
  return book;
}

std::optional<Message> messageKept(const QVariant& kept) {
  const QStringList parts = kept.toStringList();
  if (parts.isEmpty()) return std::nullopt;
  bool number = false;
  const int id = parts.front().toInt(&number);
  const std::vector<MessageId>& ids = allMessageIds();
  if (!number || std::find(ids.begin(), ids.end(), static_cast<MessageId>(id)) == ids.end()) return std::nullopt;
  Message message{static_cast<MessageId>(id), {}};
  for (qsizetype i = 1; i < parts.size(); ++i) message.args.push_back(parts[i].toStdString());
  return message;
}

// Every caption, title, hint and menu item of every widget, put into `to`.
// Texts that are not captions of the game (numbers, names, paths, what the
// game itself shows) are in neither table and stay as they are.
void recaptionAll(Language from, Language to) {
  if (from == to) return;
  // The language chosen at the start comes before any screen: nothing to
  // recaption, and the phrase book is not read.
  const QWidgetList widgets = QApplication::allWidgets();
  if (widgets.isEmpty()) return;
  const QHash<QString, QString>& table = to == Language::English ? phrases().english : phrases().japanese;
  auto recaption = [&table](const QString& text, const auto& set) {
    if (text.isEmpty()) return;
    const auto it = table.constFind(text);
    if (it != table.constEnd() && *it != text) set(*it);
  };
  QSet<QAction*> actions;
  for (QWidget* w : widgets) {
    if (w->isWindow()) recaption(w->windowTitle(), [w](const QString& t) { w->setWindowTitle(t); });
    recaption(w->toolTip(), [w](const QString& t) { w->setToolTip(t); });
    if (const QVariant hint = w->property("hint"); hint.isValid())
      recaption(hint.toString(), [w](const QString& t) { w->setProperty("hint", t); });
    if (auto* label = dynamic_cast<GameLabel*>(w)) {
      recaption(label->caption(), [label](const QString& t) { label->setCaption(t); });
      if (const QVariant room = label->property(kFitsCaption); room.isValid()) fitToCaption(label, room.toInt());
    } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
      if (const std::optional<Message> kept = messageKept(box->property(kGameMessage)))
        box->setText(localizedMessage(*kept));
    } else if (auto* plain = qobject_cast<QLabel*>(w)) {
      recaption(plain->text(), [plain](const QString& t) { plain->setText(t); });
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w))
      recaption(button->text(), [button](const QString& t) { button->setText(t); });
    for (QAction* action : w->actions()) actions.insert(action);
  }
  for (QAction* action : actions) recaption(action->text(), [action](const QString& t) { action->setText(t); });
}

}  // namespace

Language language() { return shown; }

std::unique_ptr<QSettings> gameSettings() {
  // Beside the game's other settings, in the user's configuration folder:
  // ~/.config/rindel/language.ini.
  return std::make_unique<QSettings>(
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/rindel/language.ini"),
      QSettings::IniFormat);
}

Language startLanguage() {
  const QString forced = qEnvironmentVariable("RINDEL_LANG");
  if (!forced.isEmpty()) {
    if (const auto language = parseCode(forced)) return *language;
    qWarning("RINDEL_LANG=%s is neither \"ja\" nor \"en\"; it is ignored", qPrintable(forced));
  }
  const QString saved = gameSettings()->value(kSettingsKey).toString();
  if (const auto language = parseCode(saved)) return *language;
  return QLocale::system().language() == QLocale::Japanese ? Language::Japanese : Language::English;
}

namespace {

// Qt's own words in the language shown: the standard buttons of a message
// box (Yes, No, OK, Cancel) say はい, いいえ... on a Japanese screen. They
// come from Qt's translations (Debian's qt6-translations-l10n); without
// them those buttons stay in English. The game's own captions, its dialogs'
// buttons among them, are its own texts and stay as they are.
void followWithQtTexts(Language language) {
  const bool japanese = language == Language::Japanese;
  if (japanese == (qtJapanese != nullptr)) return;
  if (!japanese) {
    QCoreApplication::removeTranslator(qtJapanese);
    delete qtJapanese;
    qtJapanese = nullptr;
    return;
  }
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
  qtJapanese = translator.release();
  qtJapanese->setParent(QCoreApplication::instance());
  QCoreApplication::installTranslator(qtJapanese);
}

}  // namespace

void setLanguage(Language language) {
  const Language before = shown;
  if (language == before) {
    followWithQtTexts(language);
    return;
  }
  if (language == Language::English) {
    registerResources();
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(kTranslationFile)) {
      qWarning("The English translation is missing from the program (%s)", qPrintable(kTranslationFile));
      return;
    }
    englishTranslator = translator.release();
    englishTranslator->setParent(QCoreApplication::instance());
    QCoreApplication::installTranslator(englishTranslator);
  } else if (englishTranslator != nullptr) {
    QCoreApplication::removeTranslator(englishTranslator);
    delete englishTranslator;
    englishTranslator = nullptr;
  }
  shown = language;
  followWithQtTexts(language);
  // The screens that react to the change themselves (the how-to-play text)
  // do so now, not at the next turn of the event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  recaptionAll(before, language);
}

void chooseLanguage(Language language) {
  setLanguage(language);
  // Written as the settings are, so a crash while writing never leaves a
  // torn file; whatever else the file holds stays.
  const auto before = gameSettings();
  const QString problem = writeIniAtomically(before->fileName(), [&before](QSettings& file) {
    for (const QString& key : before->allKeys()) file.setValue(key, before->value(key));
    file.setValue(kSettingsKey, code(shown));
  });
  if (!problem.isEmpty()) qWarning("The choice of language could not be saved (%s)", qPrintable(problem));
}

void addLanguageMenu(QMenu* menu) {
  menu->addSeparator()->setObjectName(QStringLiteral("languageSeparator"));
  // The same caption in both languages: whoever reads one of them finds it.
  QMenu* sub = menu->addMenu(QCoreApplication::translate("Rindel", "Language / 言語"));
  sub->setObjectName(QStringLiteral("languagesl"));
  sub->menuAction()->setObjectName(QStringLiteral("languagesl"));
  auto* group = new QActionGroup(sub);
  group->setExclusive(true);
  const struct {
    const char* name;
    QString caption;
    Language language;
  } items[] = {
      {"languageJa", QCoreApplication::translate("Rindel", "日本語"), Language::Japanese},
      {"languageEn", QStringLiteral("English"), Language::English},
  };
  for (const auto& item : items) {
    QAction* action = sub->addAction(item.caption);
    action->setObjectName(QString::fromLatin1(item.name));
    action->setCheckable(true);
    action->setChecked(shown == item.language);
    group->addAction(action);
    QObject::connect(action, &QAction::triggered, sub,
                     [language = item.language] { guarded([language] { chooseLanguage(language); }); });
  }
  // Another screen may have switched the language since this menu was last open.
  QObject::connect(sub, &QMenu::aboutToShow, sub, [sub] {
    for (QAction* action : sub->actions())
      action->setChecked((action->objectName() == QLatin1String("languageEn")) == (shown == Language::English));
  });
}

namespace {

// What the sound layer says went wrong with a file, part by part; details in
// brackets (the system's own words) stay as they are.
struct Problem {
  const char* said;
  const char* japanese;
};
const Problem kSoundProblems[] = {
    {"the file does not exist", QT_TRANSLATE_NOOP("Rindel", "ファイルがありません")},
    {"it is a folder, not a file", QT_TRANSLATE_NOOP("Rindel", "ファイルではなくフォルダーです")},
    {"the file cannot be read", QT_TRANSLATE_NOOP("Rindel", "ファイルを読み込めません")},
    {"the file is empty", QT_TRANSLATE_NOOP("Rindel", "ファイルが空です")},
    {"no file name was given", QT_TRANSLATE_NOOP("Rindel", "ファイル名がありません")},
    {"only \".mid\" music and \".wav\" voices can be played",
     QT_TRANSLATE_NOOP("Rindel", "再生できるのは \".mid\" の音楽と \".wav\" のボイスだけです")},
    {"it is not a WAVE file", QT_TRANSLATE_NOOP("Rindel", "WAVE ファイルではありません")},
    {"it is not a playable WAVE file", QT_TRANSLATE_NOOP("Rindel", "再生できる WAVE ファイルではありません")},
    {"it is not a MIDI file", QT_TRANSLATE_NOOP("Rindel", "MIDI ファイルではありません")},
    {"it cannot be read", QT_TRANSLATE_NOOP("Rindel", "読み込めません")},
    {"the MIDI synthesizer cannot play it", QT_TRANSLATE_NOOP("Rindel", "MIDI シンセサイザーで再生できません")},
    {"no General MIDI soundfont is installed",
     QT_TRANSLATE_NOOP("Rindel", "General MIDI のサウンドフォントがインストールされていません")},
};

QString localizedProblem(const QString& problem) {
  QStringList parts = problem.split(QStringLiteral("; "));
  for (QString& part : parts) {
    const Problem* best = nullptr;
    qsizetype bestLength = 0;
    for (const Problem& known : kSoundProblems) {
      const QString said = QString::fromUtf8(known.said);
      const bool whole = part == said || part.startsWith(said + QLatin1Char(' '));
      if (whole && said.size() > bestLength) {
        best = &known;
        bestLength = said.size();
      }
    }
    if (best != nullptr) part = QCoreApplication::translate("Rindel", best->japanese) + part.mid(bestLength);
  }
  return parts.join(QStringLiteral("; "));
}

// How the window says each of the engine's messages: the context and the
// source text of its translation (translations/rindel_en.ts). The sources
// are the engine's own texts (core/match/message.cpp), but for the sound
// file, whose game text is the sound layer's English.
struct MessageWords {
  MessageId id;
  const char* context;
  const char* source;
};
const MessageWords kMessageWords[] = {
    {MessageId::CannotOpenFile, "Rindel", QT_TRANSLATE_NOOP("Rindel", "ﾌｧｲﾙ %1 は開けません")},
    {MessageId::CannotOpenSoundFile, "Rindel",
     QT_TRANSLATE_NOOP("Rindel", "サウンドファイル \"%1\" を開けません: %2。")},
    {MessageId::NotAnInteger, "Rindel", QT_TRANSLATE_NOOP("Rindel", "'%1' は整数ではありません.")},
    {MessageId::OutOfRange, "Rindel", QT_TRANSLATE_NOOP("Rindel", "範囲ﾁｪｯｸｴﾗｰ.")},
    {MessageId::NetworkLost, "TNetPlayForm",
     QT_TRANSLATE_NOOP("TNetPlayForm", "通信が切れました。この対戦は勝敗なしで終わります。")},
    {MessageId::NetworkDesync, "TNetPlayForm",
     QT_TRANSLATE_NOOP("TNetPlayForm", "二台の対戦の状態が食い違いました。この対戦を中止します。")},
    // The sides that parted follow the translated lead as the server named them.
    {MessageId::NetworkVoided, "TNetPlayForm",
     QT_TRANSLATE_NOOP("TNetPlayForm", "サーバーの対戦と状態が食い違ったため、この対戦は無効です。食い違った側:")},
    {MessageId::NetworkPeerLeft, "TNetPlayForm", QT_TRANSLATE_NOOP("TNetPlayForm", "相手が対戦をやめました。")},
    {MessageId::NetworkFault, "TNetPlayForm",
     QT_TRANSLATE_NOOP("TNetPlayForm", "相手から正しくない入力が届きました。この対戦を中止します。")},
    {MessageId::NetworkRefused, "TNetPlayForm",
     QT_TRANSLATE_NOOP("TNetPlayForm",
                       "相手のコンピュータがこちらの入力を受け付けませんでした。この対戦を中止します。")},
    {MessageId::NetworkPause, "TPlayScreen", QT_TRANSLATE_NOOP("TPlayScreen", "ネット対戦中は一時停止できません")},
};

// Fills the blanks of a translated text with the message's arguments, each once.
QString filled(const QString& pattern, const std::vector<std::string>& args) {
  return QString::fromStdString(fillBlanks(pattern.toStdString(), args));
}

}  // namespace

std::optional<std::pair<const char*, const char*>> messageSource(MessageId id) {
  for (const MessageWords& words : kMessageWords) {
    if (words.id == id) return std::pair(words.context, words.source);
  }
  return std::nullopt;
}

QString localizedMessage(const Message& message) {
  const auto source = messageSource(message.id);
  // A text from outside (a script's, a recording's) is shown as it came.
  if (!source) return QString::fromStdString(messageText(message));
  const QString said = QCoreApplication::translate(source->first, source->second);
  if (message.id == MessageId::CannotOpenSoundFile) {
    // The sound layer's words for what went wrong are put in the language too.
    const QString path = message.args.empty() ? QString() : QString::fromStdString(message.args[0]);
    const QString problem = message.args.size() < 2 ? QString() : QString::fromStdString(message.args[1]);
    return said.arg(path, localizedProblem(problem));
  }
  if (message.id == MessageId::NetworkVoided) {
    return said + (message.args.empty() ? QString() : QString::fromStdString(message.args[0]));
  }
  return filled(said, message.args);
}

void showKeptMessage(QMessageBox* box, const Message& message) {
  // The identifier and the arguments, read back by messageKept.
  QStringList kept{QString::number(static_cast<int>(message.id))};
  for (const std::string& arg : message.args) kept << QString::fromStdString(arg);
  box->setProperty(kGameMessage, kept);
  box->setText(localizedMessage(message));
}

QString helpTextPath(const QString& japanesePath) {
  if (shown != Language::English) return japanesePath;
  const QFileInfo info(japanesePath);
  const QString english = info.dir().filePath(info.completeBaseName() + QStringLiteral(".en.") + info.suffix());
  // A broken link is there too: it is refused, and the player told why.
  return QFileInfo::exists(english) || QFileInfo(english).isSymLink() ? english : japanesePath;
}

}  // namespace rindel::ui
