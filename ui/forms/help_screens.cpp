/*
 * Builds the help menu's dialogs as fixed pixel layouts and keeps two of them up to date after
 * they are built. The small builders at the top (caption label, OK button, arrow, patch of cells)
 * create child widgets owned by their parent, and the constructors place them from tables. The
 * controls table compares the current key bindings with the standard ones whenever it is shown and
 * rewrites the lines that differ. The how-to-play screen takes its text through readHelp, which
 * falls back from a refused English file to the Japanese one, and on a change of language it
 * stores the edited text before it shows the other.
 */
#include "ui/forms/help_screens.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringDecoder>

#include <span>

#include "ui/forms/help_examples.h"
#include "ui/forms/screen_set.h"
#include "ui/input/key_bindings.h"
#include "ui/text/help_text.h"
#include "ui/pictures/picture_set.h"

namespace rindel::ui {

namespace {

// Used twice by textLabel, to start the label higher and as its top margin. Both uses have to
// agree, or the captions leave the height the layout gives them.
constexpr int kInkAbove = 2;
// What a text beside the right edge of a screen leaves free there.
constexpr int kRightMargin = 6;

// A label as wide and tall as its caption, like the layouts' self-sizing
// labels: its text is never cut, whatever the substituted font measures, and
// a caption that would run past the right edge of its screen (the second
// sister's full name) is set a little tighter rather than cut off.
GameLabel* textLabel(QWidget* parent, const QString& name, int left, int top, const QString& caption, Color color,
                     int pixelHeight, bool bold, int room = 0) {
  // The label's height comes from the metrics of the font actually in use, so a substituted font
  // with taller lines still gets a label that holds them.
  const QFont font = gameFont(pixelHeight, bold);
  // Brackets and accents reach a pixel or two above the font's ascent; the
  // label starts that much higher and keeps its text where the layout puts it.
  const QRect geometry(left, top - kInkAbove, 1, QFontMetrics(font).height() + kInkAbove);
  // The width of 1 is only a start. fitToCaption below sizes the label to its caption, with room
  // as the width it may take; callers that set no limit leave it at 0.
  auto* label = new GameLabel(parent, name, geometry, caption, color, std::nullopt, pixelHeight, bold, Align::Left);
  // Pushes the text back down by what the geometry was raised. A label asked for at top 32 starts
  // at 30 and still has its text area at 32.
  label->setContentsMargins(0, kInkAbove, 0, 0);
  fitToCaption(label, room);
  return label;
}

// The OK button of a help screen: back to the game.
QPushButton* returnButton(GameForm* form, int left, int top) {
  // The form is the button's parent and so deletes it; callers can ignore the returned pointer.
  auto* button = new QPushButton(QStringLiteral("&OK"), form);
  button->setObjectName(QStringLiteral("return1"));
  button->setGeometry(left, top, 75, 25);
  // The tooltip is looked up under the context "Rindel", which the version box uses for the same
  // text, so one translation serves both.
  button->setToolTip(QCoreApplication::translate("Rindel", "ゲームに戻ります"));
  // The form is also the connection's context object, so the connection ends with the form and the
  // captured pointer isn't used after it.
  QObject::connect(button, &QPushButton::clicked, form, [form] { guarded([form] { form->accept(); }); });
  return button;
}

// Picks picture and height together: Right gives the 32 by 32 arrow, and any other value gives the
// slot cursor at 32 by 24. A new kind of arrow would need its own case here.
QLabel* arrowLabel(QWidget* parent, const QString& name, help::Arrow arrow, int left, int top) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  const bool right = arrow == help::Arrow::Right;
  label->setGeometry(left, top, 32, right ? 32 : 24);
  label->setPixmap(PictureSet::instance().extra(right ? Extra::ArrowRight : Extra::SlotCursor));
  return label;
}

// One patch of cells, drawn from its top-left corner; empty cells stay black.
void drawPatch(QWidget* parent, const help::Example& e, bool after, int number) {
  // The two patches of an example share rows and columns and differ in position and contents, so
  // one flag chooses between them throughout.
  const int left = after ? e.afterLeft : e.beforeLeft;
  const int top = after ? e.afterTop : e.beforeTop;
  const QString prefix = after ? QStringLiteral("after") : QStringLiteral("before");
  for (int row = 0; row < e.rows; ++row)
    for (int col = 0; col < e.columns; ++col) {
      const PieceCode piece = after ? e.afterAt(col, row) : e.beforeAt(col, row);
      // An empty cell gets no widget, but its number is still used up, because the name comes from
      // row and column. In a patch of three columns the first cell of the second row is number 4,
      // whatever is empty before it.
      if (piece == Empty) continue;
      // The parent owns the picture, so the pointer is dropped. The name is filled in step by
      // step: "before", then example 3, then cell 2 gives before3_2.
      new PictureLabel(parent, QStringLiteral("%1%2_%3").arg(prefix).arg(number).arg(row * e.columns + col + 1),
                       QRect(left + col * help::kCellWidth, top + row * help::kCellHeight, help::kCellWidth,
                             help::kCellHeight),
                       pieceStill(piece, 'a'));
    }
}

// Examples are named by their place in the table: before3_2 is the second
// cell of the third example's "before", arrow3 its arrow.
void drawExamples(QWidget* parent, std::span<const help::Example> examples) {
  // Raised before use, so the names count from 1. The two patches and the arrow of an example get
  // the same number.
  int number = 0;
  for (const help::Example& e : examples) {
    ++number;
    drawPatch(parent, e, false, number);
    arrowLabel(parent, QStringLiteral("arrow%1").arg(number), e.arrow, e.arrowLeft, e.arrowTop);
    drawPatch(parent, e, true, number);
  }
}

}  // namespace

// --- the controls table ---

TSousaForm::TSousaForm(rindel::Game& /*game*/, QWidget* parent)
    : GameForm(Screen::Controls, QCoreApplication::translate("TSousaForm", "Rindel Ver1.0 - 操作表"), QSize(418, 273),
               Border::CloseBoxOnly, parent) {
  // A row of the table as plain C strings. The captions are the Japanese source texts, which also
  // serve as the keys for the translation lookup, so a change to one needs the same change in the
  // translations.
  struct Line {
    const char* name;
    int left, top, px;
    const char* caption;
  };
  // The player 2 keys are the numeric keypad's, which only the versus mode
  // listens to; hence the notes in brackets.
  const Line lines[] = {
      {"Label1", 8, 8, 24, "PLAYER1     PLAYER2"},
      {"Label2", 136, 40, 12, QT_TRANSLATE_NOOP("TSousaForm", "（二人で対戦モードのみ）")},
      {"Label3", 8, 64, 27, QT_TRANSLATE_NOOP("TSousaForm", "  'A','a'         '4'       … 左へ移動 ")},
      {"Label4", 7, 104, 27, QT_TRANSLATE_NOOP("TSousaForm", "  'D','d'         '6'       … 右へ移動 ")},
      {"Label5", 6, 144, 27, QT_TRANSLATE_NOOP("TSousaForm", "  'S','s'         '5'       … 決定 ")},
      {"Label7", 0, 192, 12,
       QT_TRANSLATE_NOOP("TSousaForm", "*KEYは「ポン、ポン」とたたくように入力して下さい（二人で対戦モードのみ）")},
      {"Label6", 0, 216, 12, QT_TRANSLATE_NOOP("TSousaForm", "*NUM LOCK をして下さい（二人で対戦モードのみ）")},
  };
  // The lines for the three actions are put up with the standard keys here. showEvent calls
  // showKeys before the screen appears, which corrects them for rebound keys and finds them by
  // these object names.
  for (const Line& line : lines)
    textLabel(this, QString::fromLatin1(line.name), line.left, line.top,
              QCoreApplication::translate("TSousaForm", line.caption), Color::White, line.px, true);
  returnButton(this, 168, 240);
}

namespace {

// A key as the table writes it: a letter both ways ('A','a'), a digit or
// sign alone ('4'), any other key by its name.
QString tableKey(int qtKey) {
  // Qt's codes for the letter keys equal the capital letters' character codes, so the code can be
  // turned straight into a character: Key_D is 0x44, which gives 'D','d'.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
    const QChar upper{char16_t(qtKey)};
    return QStringLiteral("'%1','%2'").arg(upper, upper.toLower());
  }
  // A name of one character is put in quotes like the letters; a longer name stands as it is, so
  // that it reads as a key's name and not as characters to type.
  const QString name = keyName(qtKey);
  if (name.size() == 1) return QStringLiteral("'%1'").arg(name);
  return name;
}

}  // namespace

// Rewrites the three action lines from the current bindings. It may be called at any time and any
// number of times, since it works out the full line anew and touches a label only when its caption
// changes.
void TSousaForm::showKeys() {
  // standardLine is the complete line for the standard keys, and doing is just its last part, to
  // which freshly written keys are added. The label name has to match the one given in the
  // constructor.
  struct Row {
    const char* label;
    PlayerAction action;
    const char* standardLine;
    const char* doing;
  };
  // The standard lines repeat the constructor's captions character for character. They are
  // translation keys as well, so both places have to be changed together.
  static const Row kRows[] = {
      {"Label3", PlayerAction::Left, QT_TRANSLATE_NOOP("TSousaForm", "  'A','a'         '4'       … 左へ移動 "),
       QT_TRANSLATE_NOOP("TSousaForm", "… 左へ移動 ")},
      {"Label4", PlayerAction::Right, QT_TRANSLATE_NOOP("TSousaForm", "  'D','d'         '6'       … 右へ移動 "),
       QT_TRANSLATE_NOOP("TSousaForm", "… 右へ移動 ")},
      {"Label5", PlayerAction::Select, QT_TRANSLATE_NOOP("TSousaForm", "  'S','s'         '5'       … 決定 "),
       QT_TRANSLATE_NOOP("TSousaForm", "… 決定 ")},
  };
  const KeyBindings& keys = keyBindings();
  // A fresh set of the standard bindings, used only for comparison; the player's own bindings are
  // read and not changed.
  const KeyBindings standard = KeyBindings::standard();
  for (const Row& row : kRows) {
    auto* label = findChild<GameLabel*>(QString::fromLatin1(row.label));
    // A label that cannot be found is passed over, and the other lines are still updated.
    if (label == nullptr) continue;
    // One line shows both players' keys, so a change to either player's key means the whole line
    // is composed anew. If player 1 moves Left to J, the line starts with 'J','j' and player 2's
    // key is written out beside it.
    const bool rebound = keys.key(0, row.action) != standard.key(0, row.action) ||
                         keys.key(1, row.action) != standard.key(1, row.action);
    // The three parts go in with a single arg call, which replaces the places in one pass, so a
    // percent sign in a key's name is not taken for another place to fill.
    const QString line = rebound ? QStringLiteral("  %1         %2       %3")
                                       .arg(tableKey(keys.key(0, row.action)), tableKey(keys.key(1, row.action)),
                                            QCoreApplication::translate("TSousaForm", row.doing))
                                 : QCoreApplication::translate("TSousaForm", row.standardLine);
    // Compares the finished line, so a switch back to the standard keys is noticed too, while an
    // unchanged line keeps its label as it is.
    if (line == label->caption()) continue;
    label->setCaption(line);
    // The new caption may be longer or shorter, so the label is fitted again. The limit is read
    // back from the label's own property; without one, toInt gives 0, the value textLabel uses for
    // no limit.
    fitToCaption(label, label->property(kFitsCaption).toInt());
  }
}

// The keys can be rebound while the screen is hidden, so the lines are brought up to date at each
// show, before the base class handles the event.
void TSousaForm::showEvent(QShowEvent* event) {
  showKeys();
  GameForm::showEvent(event);
}

// --- how to play ---

THelpForm::THelpForm(rindel::Game& /*game*/, QWidget* parent)
    : GameForm(Screen::HowToPlay, QCoreApplication::translate("THelpForm", "Rindel Ver1.0 - 遊び方"), QSize(676, 451),
               Border::CloseBoxOnly, parent),
      memo_(new QPlainTextEdit(this)) {
  memo_->setObjectName(QStringLiteral("Memo1"));
  memo_->setGeometry(0, 0, 673, 449);
  memo_->setFont(gameFont(16, true));
  QPalette pal = memo_->palette();
  // Base is the background of a text box and Text its writing; both are set, so the desktop's own
  // colours cannot make the text unreadable.
  pal.setColor(QPalette::Base, Qt::black);
  pal.setColor(QPalette::Text, Qt::white);
  memo_->setPalette(pal);
  // Lines wrap at the width of the box, so nothing lies beyond its right side and the horizontal
  // scroll bar can stay off.
  memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo_->setReadOnly(false);
  // Nothing here ever writes the text back: what the player types lives only
  // in this box, for as long as the program runs.
}

bool THelpForm::loadText(const QString& path, QString* problem) {
  QString text, why;
  // The file is read into a local string and reaches the box only on success. followLanguage
  // relies on this: a failed attempt leaves the shown text in place for the next one.
  if (!readHelpText(path, text, why)) {
    if (problem) *problem = why;
    return false;
  }
  memo_->setPlainText(text);
  return true;
}

QString englishHelpRefused(const QString& path, const QString& problem) {
  return QCoreApplication::translate("THelpForm", "英語の遊び方 %1 は使えません（%2）。日本語の遊び方を表示します。")
      .arg(QDir::toNativeSeparators(path), problem);
}

// Tries the file chosen for the current language first and the Japanese one second. It touches no
// widget, so it can run before the screen exists, and showHelp takes the result later.
std::optional<ReadHelp> readHelp(const QString& path) {
  // The language is noted at the time of reading. showHelp needs it to tell whether the language
  // has been switched between reading the text and showing it.
  ReadHelp help{path, {}, language(), {}};
  QString problem;
  const QString chosen = helpTextPath(path);
  if (readHelpText(chosen, help.text, problem)) return help;
  // The English text was there (helpTextPath names it only then), but refused.
  if (chosen == path) return std::nullopt;
  // The notice is made before the second read, because that read is given the same problem string
  // and could overwrite the reason the English text was refused.
  help.englishRefused = englishHelpRefused(chosen, problem);
  if (!readHelpText(path, help.text, problem)) return std::nullopt;
  return help;
}

// Reads and shows in one go, for a screen that already exists. When no file can be read it returns
// false with the box, the path and the stored texts untouched.
bool THelpForm::loadHelp(const QString& path) {
  const std::optional<ReadHelp> help = readHelp(path);
  if (!help) return false;
  showHelp(*help);
  if (ScreenSet* screens = ScreenSet::instance()) screens->showNotice(help->englishRefused);
  return true;
}

void THelpForm::showHelp(const ReadHelp& help) {
  // The text, its path and its language have to be in place before followLanguage runs, since that
  // files the box's text under textLanguage_. Text read in Japanese but first shown in English is
  // stored as Japanese, then the English text is loaded.
  memo_->setPlainText(help.text);
  helpPath_ = help.path;
  textLanguage_ = help.language;
  // Texts kept from an earlier file must go, or the next switch of language would bring one of
  // them back in place of the new file's.
  shownText_.clear();
  followLanguage();  // read in the language shown then, not now
}

// Qt sends LanguageChange when a translator is installed or removed. More than one such event for
// a switch does no harm, because followLanguage returns once the languages agree.
void THelpForm::changeEvent(QEvent* event) {
  GameForm::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) followLanguage();
}

void THelpForm::followLanguage() {
  // Without a path no text has come through showHelp, so there is nothing to follow, even if
  // loadText has filled the box directly.
  if (helpPath_.isEmpty() || textLanguage_ == language()) return;
  // Stored before anything is loaded, since loading replaces the box's contents and with them
  // whatever the player typed.
  shownText_.insert(int(textLanguage_), memo_->toPlainText());
  textLanguage_ = language();
  // A language shown before gets its stored text back, with the player's changes; its file is not
  // read again.
  if (const auto it = shownText_.constFind(int(textLanguage_)); it != shownText_.constEnd()) {
    memo_->setPlainText(*it);
  } else {
    const QString english = helpTextPath(helpPath_);
    QString problem;
    // The notice needs three things: the chosen file failed, the Japanese one loaded, and they are
    // different files. When neither can be read, the box keeps the text it had and nothing is
    // said.
    if (!loadText(english, &problem) && loadText(helpPath_) && english != helpPath_) {
      if (ScreenSet* screens = ScreenSet::instance()) screens->showNotice(englishHelpRefused(english, problem));
    }
  }
}

// --- the visual help ---

TVhelpForm::TVhelpForm(rindel::Game& /*game*/, QWidget* parent)
    : GameForm(Screen::VisualHelp, QCoreApplication::translate("TVhelpForm", "Rindel Ver1.0 - ビジュアルヘルプ"),
               QSize(602, 425), Border::CloseBoxOnly, parent) {
  drawExamples(this, help::kVisualHelpExamples);

  // This heading has a fixed box of 102 by 24 and is centred in it, unlike the captions from
  // textLabel, which start at their left edge and grow with the text.
  new GameLabel(this, QStringLiteral("Label1"), QRect(32, 280, 102, 24),
                QCoreApplication::translate("TVhelpForm", "物の名前"), Color::White, std::nullopt, 24, true,
                Align::Center);
  struct Entry {
    int left, top;
    PieceCode piece;
    const char* name;
  };
  // Three columns of three, 40 pixels apart from row to row. The order sets the object names, so
  // an entry added in the middle renumbers those after it.
  const Entry legend[] = {
      {8, 312, Eye, QT_TRANSLATE_NOOP("TVhelpForm", "目")},
      {8, 352, Nose, QT_TRANSLATE_NOOP("TVhelpForm", "鼻")},
      {8, 392, Mouth, QT_TRANSLATE_NOOP("TVhelpForm", "口")},
      {128, 312, RightEar, QT_TRANSLATE_NOOP("TVhelpForm", "右耳")},
      {128, 352, LeftEar, QT_TRANSLATE_NOOP("TVhelpForm", "左耳")},
      {128, 392, MirrorUp, QT_TRANSLATE_NOOP("TVhelpForm", "上向き鏡")},
      {240, 312, MirrorDown, QT_TRANSLATE_NOOP("TVhelpForm", "下向き鏡")},
      {240, 352, MirrorRight, QT_TRANSLATE_NOOP("TVhelpForm", "右向き鏡")},
      {240, 392, MirrorLeft, QT_TRANSLATE_NOOP("TVhelpForm", "左向き鏡")},
  };
  int number = 0;
  for (const Entry& entry : legend) {
    ++number;
    new PictureLabel(this, QStringLiteral("legend%1").arg(number), QRect(entry.left, entry.top, 32, 24),
                     pieceStill(entry.piece, 'a'));
    // The name starts where the 32 pixel wide picture ends and 8 pixels lower: the entry at 8, 312
    // has its name at 40, 320.
    textLabel(this, QStringLiteral("legendName%1").arg(number), entry.left + 32, entry.top + 8,
              QCoreApplication::translate("TVhelpForm", entry.name), Color::White, 12, true);
  }
  returnButton(this, 384, 384);
}

// --- the techniques ---

TTekuForm::TTekuForm(rindel::Game& /*game*/, QWidget* parent)
    : GameForm(Screen::Techniques, QCoreApplication::translate("TTekuForm", "Rindel Ver1.0 - テクニック"),
               QSize(674, 523), Border::CloseBoxOnly, parent) {
  drawExamples(this, help::kTechniqueExamples);
  // This label and the next hold one sentence in brackets, opened here and closed there. They are
  // translated separately, so a translation has to split at the same place.
  textLabel(this, QStringLiteral("Label1"), 440, 376,
            QCoreApplication::translate("TTekuForm", "（目の代わりに、鼻、口でも"), Color::White, 15, true);
  textLabel(this, QStringLiteral("Label2"), 440, 400,
            QCoreApplication::translate("TTekuForm", "同様の結果を得ることができます）"), Color::White, 15, true);
  returnButton(this, 504, 488);
}

// --- the characters ---

TChForm::TChForm(rindel::Game& /*game*/, QWidget* parent)
    : GameForm(Screen::Characters, QCoreApplication::translate("TChForm", "Rindel Ver1.0 - キャラクター紹介"),
               QSize(506, 450), Border::CloseBoxOnly, parent) {
  new PictureLabel(this, QStringLiteral("face1"), QRect(16, 8, 96, 96), faceStill(1, 'a'));
  new PictureLabel(this, QStringLiteral("face2"), QRect(392, 8, 96, 96), faceStill(2, 'a'));
  // The heading stays clear of the second sister's figures.
  textLabel(this, QStringLiteral("sisters"), 184, 32, QCoreApplication::translate("TChForm", "姉妹"), Color::Yellow, 64,
            false, 336 - 184);

  // Height, shoe size, lucky number and birth month, beside each face.
  const char* figures[2][4] = {{"T 164", "S 24", "L 7", "M 12"}, {"T 156", "S 23", "L 3", "M 9"}};
  const int figureLeft[2] = {120, 336};
  // The left edges for the family name as well as for the table's values. In the right column 506
  // - 368 - 6 leaves 132 pixels, which is passed as the room for its captions; the left column
  // passes no limit.
  const int valueLeft[2] = {8, 368};
  const Color sisterColor[2] = {Color::Aqua, Color::Fuchsia};
  for (int s = 0; s < 2; ++s) {
    // Four lines, 24 pixels apart, with tops at 16, 40, 64 and 88, which keeps them beside the
    // face picture that spans 8 to 104.
    for (int i = 0; i < 4; ++i)
      textLabel(this, QStringLiteral("figure%1_%2").arg(s + 1).arg(i + 1), figureLeft[s], 16 + 24 * i,
                QString::fromUtf8(figures[s][i]), sisterColor[s], 19, true);
    // The family name, read out above the full name (which in English then
    // gives the first name alone, not the family name a second time).
    textLabel(this, QStringLiteral("reading%1").arg(s + 1), valueLeft[s], 112, QStringLiteral("Kessel"),
              sisterColor[s], 12, false, s == 1 ? 506 - 368 - kRightMargin : 0);
  }

  struct Field {
    const char* name;
    const char* first;
    const char* second;
  };
  // QT_TRANSLATE_NOOP only marks the texts for the translation tools; the lookup happens in the
  // loop below, in the language set when the screen is built.
  const Field fields[] = {
      {QT_TRANSLATE_NOOP("TChForm", "氏名"), QT_TRANSLATE_NOOP("TChForm", "Kessel  TOVA"),
       QT_TRANSLATE_NOOP("TChForm", "Kessel  LIRRA")},
      {QT_TRANSLATE_NOOP("TChForm", "誕生日"), QT_TRANSLATE_NOOP("TChForm", "１２月２５日"),
       QT_TRANSLATE_NOOP("TChForm", "９月３日")},
      {QT_TRANSLATE_NOOP("TChForm", "年齢"), QT_TRANSLATE_NOOP("TChForm", "２０歳"),
       QT_TRANSLATE_NOOP("TChForm", "１７歳")},
      {QT_TRANSLATE_NOOP("TChForm", "血液型"), QT_TRANSLATE_NOOP("TChForm", "Ｏ型"),
       QT_TRANSLATE_NOOP("TChForm", "Ｂ型")},
      {QT_TRANSLATE_NOOP("TChForm", "職業"), QT_TRANSLATE_NOOP("TChForm", "大学生"),
       QT_TRANSLATE_NOOP("TChForm", "高校生")},
      {QT_TRANSLATE_NOOP("TChForm", "特技"), QT_TRANSLATE_NOOP("TChForm", "そろばん"),
       QT_TRANSLATE_NOOP("TChForm", "なわとび")},
      {QT_TRANSLATE_NOOP("TChForm", "趣味"), QT_TRANSLATE_NOOP("TChForm", "読書"),
       QT_TRANSLATE_NOOP("TChForm", "カラオケ")},
      {QT_TRANSLATE_NOOP("TChForm", "好きな食べ物"), QT_TRANSLATE_NOOP("TChForm", "ショートケーキ"),
       QT_TRANSLATE_NOOP("TChForm", "いちご")},
      {QT_TRANSLATE_NOOP("TChForm", "嫌いな食べ物"), QT_TRANSLATE_NOOP("TChForm", "カキ(OYSTER)"),
       QT_TRANSLATE_NOOP("TChForm", "らっきょう")},
  };
  int row = 0;
  for (const Field& field : fields) {
    // Raises row as a side effect, so the names below count from 1: the first field is field1 at
    // 128 and the ninth field9 at 384. A tenth would start at 416, on top of the OK button.
    const int top = 128 + 32 * row++;
    textLabel(this, QStringLiteral("field%1").arg(row), 208, top, QCoreApplication::translate("TChForm", field.name),
              Color::Lime, 24, false);
    textLabel(this, QStringLiteral("value1_%1").arg(row), valueLeft[0], top,
              QCoreApplication::translate("TChForm", field.first), sisterColor[0], 24, false);
    // The right column keeps clear of the screen's edge.
    textLabel(this, QStringLiteral("value2_%1").arg(row), valueLeft[1], top,
              QCoreApplication::translate("TChForm", field.second), sisterColor[1], 24, false,
              506 - valueLeft[1] - kRightMargin);
  }
  returnButton(this, 208, 416);
}

// --- the version box ---

TAboutBox::TAboutBox(rindel::Game& /*game*/, QWidget* parent)
    : GameForm(Screen::About, QCoreApplication::translate("TAboutBox", "ﾊﾞｰｼﾞｮﾝ情報"), QSize(294, 214), Border::Dialog,
               parent),
      ok_(new QPushButton(QStringLiteral("&OK"), this)) {
  QPalette pal = palette();
  pal.setColor(QPalette::Window, qcolor(Color::Purple));
  setPalette(pal);

  // The labels below have the panel as parent, so their positions count from its corner and not
  // from the dialog's.
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setGeometry(8, 8, 277, 158);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(1);
  QPalette panelPal = panel->palette();
  panelPal.setColor(QPalette::Window, qcolor(Color::Fuchsia));
  panel->setPalette(panelPal);
  // A child widget doesn't paint its own background unless told to; without this the panel's
  // colour would not show.
  panel->setAutoFillBackground(true);

  auto* icon = new QLabel(panel);
  icon->setObjectName(QStringLiteral("ProgramIcon"));
  icon->setGeometry(8, 16, 32, 32);
  icon->setPixmap(PictureSet::instance().extra(Extra::ProgramIcon));
  textLabel(panel, QStringLiteral("ProductName"), 46, 8, QStringLiteral("Rindel"), Color::Black, 48, true);
  textLabel(panel, QStringLiteral("Version"), 118, 95, QStringLiteral("Version 1.0"), Color::Black, 24, false);
  textLabel(panel, QStringLiteral("Comments"), 24, 134,
            QCoreApplication::translate("TAboutBox", "鏡で顔のパーツをそろえよう"), Color::Black, 16, false);

  ok_->setObjectName(QStringLiteral("OKButton"));
  ok_->setGeometry(118, 175, 64, 33);
  ok_->setToolTip(QCoreApplication::translate("Rindel", "ゲームに戻ります"));
  // As the default button it is pressed by Enter, which is how the box closes from the keyboard.
  ok_->setDefault(true);
  ok_->setFocus();
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace rindel::ui
