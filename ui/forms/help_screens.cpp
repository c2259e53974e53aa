#include "ui/forms/help_screens.h"

#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringDecoder>

#include <span>

#include "ui/forms/help_examples.h"
#include "ui/text/help_text.h"
#include "ui/pictures/picture_set.h"

namespace rindel::ui {

namespace {

const QString kReturnHint = QStringLiteral("ゲームに戻ります");
constexpr int kInkAbove = 2;

// A label as wide and tall as its caption, like the layouts' self-sizing
// labels: its text is never cut, whatever the substituted font measures.
GameLabel* textLabel(QWidget* parent, const QString& name, int left, int top, const QString& caption, Color color,
                     int pixelHeight, bool bold) {
  QFont font = gameFont(pixelHeight, bold);
  int width = QFontMetrics(font).horizontalAdvance(caption) + 2;
  // A caption that would run past the right edge of its screen (the second
  // sister's full name) is set a little tighter rather than cut off.
  const int room = parent->width() - left;
  if (width > room && caption.size() > 1) {
    const int over = width - room;
    font.setLetterSpacing(QFont::AbsoluteSpacing, -qreal((over + caption.size() - 1) / caption.size()));
    width = QFontMetrics(font).horizontalAdvance(caption) + 2;
  }
  // Brackets and accents reach a pixel or two above the font's ascent; the
  // label starts that much higher and keeps its text where the layout puts it.
  const QRect geometry(left, top - kInkAbove, width, QFontMetrics(font).height() + kInkAbove);
  auto* label = new GameLabel(parent, name, geometry, caption, color, std::nullopt, pixelHeight, bold, Align::Left);
  label->setContentsMargins(0, kInkAbove, 0, 0);
  label->setFont(font);
  return label;
}

// The OK button of a help screen: back to the game.
QPushButton* returnButton(GameForm* form, int left, int top) {
  auto* button = new QPushButton(QStringLiteral("&OK"), form);
  button->setObjectName(QStringLiteral("return1"));
  button->setGeometry(left, top, 75, 25);
  button->setToolTip(kReturnHint);
  QObject::connect(button, &QPushButton::clicked, form, [form] { guarded([form] { form->accept(); }); });
  return button;
}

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
  const int left = after ? e.afterLeft : e.beforeLeft;
  const int top = after ? e.afterTop : e.beforeTop;
  const QString prefix = after ? QStringLiteral("after") : QStringLiteral("before");
  for (int row = 0; row < e.rows; ++row)
    for (int col = 0; col < e.columns; ++col) {
      const PieceCode piece = after ? e.afterAt(col, row) : e.beforeAt(col, row);
      if (piece == Empty) continue;
      new PictureLabel(parent, QStringLiteral("%1%2_%3").arg(prefix).arg(number).arg(row * e.columns + col + 1),
                       QRect(left + col * help::kCellWidth, top + row * help::kCellHeight, help::kCellWidth,
                             help::kCellHeight),
                       pieceStill(piece, 'a'));
    }
}

// Examples are named by their place in the table: before3_2 is the second
// cell of the third example's "before", arrow3 its arrow.
void drawExamples(QWidget* parent, std::span<const help::Example> examples) {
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
    : GameForm(FormId::SousaForm, QStringLiteral("Rindel Ver1.0 - 操作表"), QSize(418, 273), Border::CloseBoxOnly,
               parent) {
  struct Line {
    const char* name;
    int left, top, px;
    const char* caption;
  };
  // The player 2 keys are the numeric keypad's, which only the versus mode
  // listens to; hence the notes in brackets.
  const Line lines[] = {
      {"Label1", 8, 8, 24, "PLAYER1     PLAYER2"},
      {"Label2", 136, 40, 12, "（二人で対戦モードのみ）"},
      {"Label3", 8, 64, 27, "  'A','a'         '4'       … 左へ移動 "},
      {"Label4", 7, 104, 27, "  'D','d'         '6'       … 右へ移動 "},
      {"Label5", 6, 144, 27, "  'S','s'         '5'       … 決定 "},
      {"Label7", 0, 192, 12, "*KEYは「ポン、ポン」とたたくように入力して下さい（二人で対戦モードのみ）"},
      {"Label6", 0, 216, 12, "*NUM LOCK をして下さい（二人で対戦モードのみ）"},
  };
  for (const Line& line : lines)
    textLabel(this, QString::fromLatin1(line.name), line.left, line.top, QString::fromUtf8(line.caption), Color::White,
              line.px, true);
  returnButton(this, 168, 240);
}

// --- how to play ---

THelpForm::THelpForm(rindel::Game& /*game*/, QWidget* parent)
    : GameForm(FormId::HelpForm, QStringLiteral("Rindel Ver1.0 - 遊び方"), QSize(676, 451), Border::CloseBoxOnly,
               parent),
      memo_(new QPlainTextEdit(this)) {
  memo_->setObjectName(QStringLiteral("Memo1"));
  memo_->setGeometry(0, 0, 673, 449);
  memo_->setFont(gameFont(16, true));
  QPalette pal = memo_->palette();
  pal.setColor(QPalette::Base, Qt::black);
  pal.setColor(QPalette::Text, Qt::white);
  memo_->setPalette(pal);
  memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo_->setReadOnly(false);
  // Nothing here ever writes the text back: what the player types lives only
  // in this box, for as long as the program runs.
}

bool THelpForm::loadText(const QString& path, QString* problem) {
  QString text, why;
  if (!readHelpText(path, text, why)) {
    if (problem) *problem = why;
    return false;
  }
  memo_->setPlainText(text);
  return true;
}

// --- the visual help ---

TVhelpForm::TVhelpForm(rindel::Game& /*game*/, QWidget* parent)
    : GameForm(FormId::VhelpForm, QStringLiteral("Rindel Ver1.0 - ビジュアルヘルプ"), QSize(602, 425),
               Border::CloseBoxOnly, parent) {
  drawExamples(this, help::kVisualHelpExamples);

  new GameLabel(this, QStringLiteral("Label1"), QRect(32, 280, 102, 24), QStringLiteral("物の名前"), Color::White,
                std::nullopt, 24, true, Align::Center);
  struct Entry {
    int left, top;
    PieceCode piece;
    const char* name;
  };
  const Entry legend[] = {
      {8, 312, Eye, "目"},           {8, 352, Nose, "鼻"},           {8, 392, Mouth, "口"},
      {128, 312, RightEar, "右耳"},  {128, 352, LeftEar, "左耳"},    {128, 392, MirrorUp, "上向き鏡"},
      {240, 312, MirrorDown, "下向き鏡"}, {240, 352, MirrorRight, "右向き鏡"}, {240, 392, MirrorLeft, "左向き鏡"},
  };
  int number = 0;
  for (const Entry& entry : legend) {
    ++number;
    new PictureLabel(this, QStringLiteral("legend%1").arg(number), QRect(entry.left, entry.top, 32, 24),
                     pieceStill(entry.piece, 'a'));
    textLabel(this, QStringLiteral("legendName%1").arg(number), entry.left + 32, entry.top + 8,
              QString::fromUtf8(entry.name), Color::White, 12, true);
  }
  returnButton(this, 384, 384);
}

// --- the techniques ---

TTekuForm::TTekuForm(rindel::Game& /*game*/, QWidget* parent)
    : GameForm(FormId::TekuForm, QStringLiteral("Rindel Ver1.0 - テクニック"), QSize(674, 523), Border::CloseBoxOnly,
               parent) {
  drawExamples(this, help::kTechniqueExamples);
  textLabel(this, QStringLiteral("Label1"), 440, 376, QStringLiteral("（目の代わりに、鼻、口でも"), Color::White, 15,
            true);
  textLabel(this, QStringLiteral("Label2"), 440, 400, QStringLiteral("同様の結果を得ることができます）"),
            Color::White, 15, true);
  returnButton(this, 504, 488);
}

// --- the characters ---

TChForm::TChForm(rindel::Game& /*game*/, QWidget* parent)
    : GameForm(FormId::ChForm, QStringLiteral("Rindel Ver1.0 - キャラクター紹介"), QSize(506, 450),
               Border::CloseBoxOnly, parent) {
  new PictureLabel(this, QStringLiteral("face1"), QRect(16, 8, 96, 96), faceStill(1, 'a'));
  new PictureLabel(this, QStringLiteral("face2"), QRect(392, 8, 96, 96), faceStill(2, 'a'));
  textLabel(this, QStringLiteral("sisters"), 184, 32, QStringLiteral("姉妹"), Color::Yellow, 64, false);

  // Height, then bust, waist and hip, beside each face.
  const char* figures[2][4] = {{"T 164", "B 84", "W 58", "H 86"}, {"T 156", "B 80", "W 56", "H 82"}};
  const int figureLeft[2] = {120, 336};
  const int valueLeft[2] = {8, 368};
  const Color sisterColor[2] = {Color::Aqua, Color::Fuchsia};
  for (int s = 0; s < 2; ++s) {
    for (int i = 0; i < 4; ++i)
      textLabel(this, QStringLiteral("figure%1_%2").arg(s + 1).arg(i + 1), figureLeft[s], 16 + 24 * i,
                QString::fromUtf8(figures[s][i]), sisterColor[s], 19, true);
    textLabel(this, QStringLiteral("reading%1").arg(s + 1), valueLeft[s], 112, QStringLiteral("Kessel"),
              sisterColor[s], 12, false);
  }

  struct Field {
    const char* name;
    const char* first;
    const char* second;
  };
  const Field fields[] = {
      {"氏名", "Kessel  TOVA", "Kessel  LIRRA"},
      {"誕生日", "１２月２５日", "９月３日"},
      {"年齢", "２０歳", "１７歳"},
      {"血液型", "Ｏ型", "Ｂ型"},
      {"職業", "大学生", "高校生"},
      {"特技", "そろばん", "なわとび"},
      {"趣味", "読書", "カラオケ"},
      {"好きな食べ物", "ショートケーキ", "いちご"},
      {"嫌いな食べ物", "カキ(OYSTER)", "らっきょう"},
  };
  int row = 0;
  for (const Field& field : fields) {
    const int top = 128 + 32 * row++;
    textLabel(this, QStringLiteral("field%1").arg(row), 208, top, QString::fromUtf8(field.name), Color::Lime, 24,
              false);
    textLabel(this, QStringLiteral("value1_%1").arg(row), valueLeft[0], top, QString::fromUtf8(field.first),
              sisterColor[0], 24, false);
    textLabel(this, QStringLiteral("value2_%1").arg(row), valueLeft[1], top, QString::fromUtf8(field.second),
              sisterColor[1], 24, false);
  }
  returnButton(this, 208, 416);
}

// --- the version box ---

TAboutBox::TAboutBox(rindel::Game& /*game*/, QWidget* parent)
    : GameForm(FormId::AboutBox, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"), QSize(294, 214), Border::Dialog, parent),
      ok_(new QPushButton(QStringLiteral("&OK"), this)) {
  QPalette pal = palette();
  pal.setColor(QPalette::Window, qcolor(Color::Purple));
  setPalette(pal);

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setGeometry(8, 8, 277, 158);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(1);
  QPalette panelPal = panel->palette();
  panelPal.setColor(QPalette::Window, qcolor(Color::Fuchsia));
  panel->setPalette(panelPal);
  panel->setAutoFillBackground(true);

  auto* icon = new QLabel(panel);
  icon->setObjectName(QStringLiteral("ProgramIcon"));
  icon->setGeometry(8, 16, 32, 32);
  icon->setPixmap(PictureSet::instance().extra(Extra::ProgramIcon));
  textLabel(panel, QStringLiteral("ProductName"), 46, 8, QStringLiteral("Rindel"), Color::Black, 48, true);
  textLabel(panel, QStringLiteral("Version"), 118, 95, QStringLiteral("Version 1.0"), Color::Black, 24, false);
  textLabel(panel, QStringLiteral("Comments"), 24, 134, QStringLiteral("鏡で顔のパーツをそろえよう"),
            Color::Black, 16, false);

  ok_->setObjectName(QStringLiteral("OKButton"));
  ok_->setGeometry(118, 175, 64, 33);
  ok_->setToolTip(kReturnHint);
  ok_->setDefault(true);
  ok_->setFocus();
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace rindel::ui
