// The six help screens on their own: what they show, where, and how they
// close. Each screen is built as the program builds it, from a real Game.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <functional>
#include <memory>
#include <span>

#include "core/match/game.h"
#include "ui/forms/help_examples.h"
#include "ui/forms/help_screens.h"
#include "ui/input/key_bindings.h"
#include "ui/pictures/picture_set.h"

namespace rindel::ui {
namespace {

class HelpScreens : public ::testing::Test {
 protected:
  Frontend frontend;
  Game game{frontend, "."};
  TSousaForm sousa{game};
  THelpForm help{game};
  TVhelpForm vhelp{game};
  TTekuForm teku{game};
  TChForm ch{game};
  TAboutBox about{game};

  std::vector<GameForm*> all() { return {&sousa, &help, &vhelp, &teku, &ch, &about}; }
  std::vector<GameForm*> withReturnButton() { return {&sousa, &vhelp, &teku, &ch}; }
};

// Shows `form` modally, runs `whileOpen` inside its event loop, and returns
// exec()'s result. A form that does not close within two seconds is closed
// by force and reported.
int execWhile(QDialog& form, const std::function<void()>& whileOpen) {
  bool stuck = false;
  QTimer::singleShot(0, &form, [&] { whileOpen(); });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, &form, [&] {
    stuck = true;
    form.done(-1);
  });
  watchdog.start(2000);
  const int result = form.exec();
  EXPECT_FALSE(stuck) << form.objectName().toStdString() << " did not close";
  return result;
}

// The widget of `parent` (any depth) whose content (a picture, the first
// line of a text) starts at `at` in the parent's coordinates and which is
// not a container of others.
QWidget* leafAt(QWidget* parent, QPoint at) {
  for (QWidget* w : parent->findChildren<QWidget*>()) {
    if (!w->findChildren<QWidget*>().isEmpty()) continue;
    if (w->mapTo(parent, w->contentsRect().topLeft()) == at) return w;
  }
  return nullptr;
}

// Pixels of `expected` that are opaque must appear unchanged at `at` in the
// screen's own drawing; transparent ones show what lies beneath.
::testing::AssertionResult drawnAt(const QImage& shot, QPoint at, const QPixmap& picture) {
  const QImage want = picture.toImage().convertToFormat(QImage::Format_ARGB32);
  const QImage got = shot.copy(QRect(at, want.size())).convertToFormat(QImage::Format_ARGB32);
  int opaque = 0;
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < want.width(); ++x) {
      const QRgb w = want.pixel(x, y);
      if (qAlpha(w) != 255) continue;
      ++opaque;
      if ((got.pixel(x, y) & 0xffffff) != (w & 0xffffff))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " of the picture at " << at.x() << ","
                                             << at.y() << " differs";
    }
  if (opaque == 0) return ::testing::AssertionFailure() << "the picture has no opaque pixel to compare";
  return ::testing::AssertionSuccess();
}

QImage shotOf(QWidget& form) {
  form.show();
  QApplication::processEvents();
  QImage shot = form.grab().toImage();
  form.hide();
  return shot;
}

TEST_F(HelpScreens, CaptionsSizesAndBorders) {
  const struct {
    GameForm* form;
    const char* caption;
    QSize size;
  } cases[] = {
      {&sousa, "Rindel Ver1.0 - 操作表", {418, 273}},
      {&help, "Rindel Ver1.0 - 遊び方", {676, 451}},
      {&vhelp, "Rindel Ver1.0 - ビジュアルヘルプ", {602, 425}},
      {&teku, "Rindel Ver1.0 - テクニック", {674, 523}},
      {&ch, "Rindel Ver1.0 - キャラクター紹介", {506, 450}},
      {&about, "ﾊﾞｰｼﾞｮﾝ情報", {294, 214}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.caption);
    EXPECT_EQ(tc.form->windowTitle(), QString::fromUtf8(tc.caption));
    EXPECT_EQ(tc.form->size(), tc.size);
    EXPECT_EQ(tc.form->minimumSize(), tc.size);
    EXPECT_EQ(tc.form->maximumSize(), tc.size);
    EXPECT_FALSE(tc.form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(tc.form->windowFlags() & Qt::WindowMinimizeButtonHint);
  }
}

// Every element lies inside its screen (or panel), no two elements cover
// each other, and every text fits its label: nothing is cut off.
TEST_F(HelpScreens, NothingIsCutOffOrOverlapping) {
  for (GameForm* form : all()) {
    SCOPED_TRACE(form->objectName().toStdString());
    std::vector<QWidget*> containers{form};
    for (QFrame* frame : form->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
      if (qobject_cast<QLabel*>(frame) == nullptr && qobject_cast<QPlainTextEdit*>(frame) == nullptr)
        containers.push_back(frame);
    for (QWidget* container : containers) {
      const QList<QWidget*> items = container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
      for (QWidget* w : items) {
        const std::string name = w->objectName().toStdString();
        EXPECT_FALSE(name.empty()) << "an unnamed element at " << w->x() << "," << w->y();
        EXPECT_TRUE(container->rect().contains(w->geometry())) << name << " sticks out of its screen";
        if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && !label->text().isEmpty()) {
          const QFontMetrics metrics(label->font());
          EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width()) << name << " is cut off";
          // Labels draw from their top: the ink must end above their bottom.
          const QRect ink = metrics.tightBoundingRect(label->text());
          EXPECT_GE(label->contentsRect().top() + metrics.ascent() + ink.top(), 0) << name << " is cut off at the top";
          EXPECT_LT(label->contentsRect().top() + metrics.ascent() + ink.bottom(), label->height())
              << name << " is cut off at the bottom";
        }
        for (QWidget* other : items)
          if (other < w) {
            EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                << name << " covers " << other->objectName().toStdString();
          }
      }
    }
  }
}

// Where the layouts put the examples, cell by cell: the picture of each
// piece, the arrows, and the black of an empty cell.
TEST_F(HelpScreens, ExamplePicturesStandWhereTheLayoutsPutThem) {
  enum Kind { Piece, ArrowRight, ArrowDown, Nothing };
  const struct {
    GameForm* form;
    int x, y;
    Kind kind;
    PieceCode piece;
  } cases[] = {
      // The first example: a right ear and the MirrorLeft that turns into a left ear.
      {&vhelp, 8, 8, Piece, RightEar},     {&vhelp, 40, 8, Piece, MirrorLeft},  {&vhelp, 72, 0, ArrowRight, Empty},
      {&vhelp, 104, 8, Piece, RightEar},   {&vhelp, 136, 8, Piece, LeftEar},
      {&vhelp, 8, 200, Piece, Eye},        {&vhelp, 136, 200, Piece, Eye},
      // MirrorRight beside MirrorLeft: both end facing left.
      {&vhelp, 192, 248, Piece, MirrorRight}, {&vhelp, 224, 248, Piece, MirrorLeft},
      {&vhelp, 256, 240, ArrowRight, Empty},  {&vhelp, 288, 248, Piece, MirrorLeft},
      {&vhelp, 320, 248, Piece, MirrorLeft},
      // An ear above a MirrorUp, and the last MirrorDown above a MirrorUp.
      {&vhelp, 376, 8, Piece, RightEar},   {&vhelp, 376, 32, Piece, MirrorUp},  {&vhelp, 440, 32, Piece, LeftEar},
      {&vhelp, 376, 320, Piece, MirrorUp}, {&vhelp, 496, 368, Piece, MirrorDown},
      {&vhelp, 496, 392, Piece, MirrorUp}, {&vhelp, 560, 368, Piece, MirrorUp}, {&vhelp, 560, 392, Piece, MirrorUp},
      // The column chains: a part on five MirrorUp on three of the part.
      {&teku, 8, 8, Piece, Eye},           {&teku, 8, 32, Piece, MirrorUp},     {&teku, 8, 128, Piece, MirrorUp},
      {&teku, 8, 152, Piece, Eye},         {&teku, 40, 104, ArrowRight, Empty}, {&teku, 72, 32, Piece, Eye},
      {&teku, 128, 8, Piece, Nose},        {&teku, 192, 200, Piece, Nose},      {&teku, 248, 104, Piece, MirrorUp},
      {&teku, 312, 128, Piece, Mouth},
      // The row chains, each drawn again 48 pixels lower under a down arrow.
      {&teku, 8, 248, Piece, Eye},         {&teku, 168, 248, Piece, MirrorLeft}, {&teku, 88, 272, ArrowDown, Empty},
      {&teku, 168, 296, Piece, Eye},       {&teku, 224, 344, Piece, MirrorRight}, {&teku, 384, 344, Piece, Nose},
      {&teku, 304, 368, ArrowDown, Empty}, {&teku, 224, 392, Piece, Nose},      {&teku, 224, 488, Piece, Mouth},
      // The ear block: the third column is empty above its four pieces.
      {&teku, 440, 8, Piece, RightEar},    {&teku, 472, 8, Piece, LeftEar},     {&teku, 504, 8, Nothing, Empty},
      {&teku, 440, 80, Piece, MirrorRight}, {&teku, 472, 80, Piece, MirrorRight}, {&teku, 504, 80, Piece, RightEar},
      {&teku, 536, 80, ArrowRight, Empty}, {&teku, 568, 80, Piece, RightEar},   {&teku, 600, 80, Piece, LeftEar},
      {&teku, 632, 152, Piece, RightEar},  {&teku, 632, 56, Nothing, Empty},
      // The eye block.
      {&teku, 440, 200, Piece, Eye},       {&teku, 472, 272, Piece, MirrorRight}, {&teku, 536, 272, ArrowRight, Empty},
      {&teku, 600, 272, Piece, Eye},       {&teku, 632, 344, Piece, Eye},
  };
  const PictureSet& pictures = PictureSet::instance();
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.form->objectName().toStdString() + " at " + std::to_string(tc.x) + "," + std::to_string(tc.y));
    QWidget* w = leafAt(tc.form, QPoint(tc.x, tc.y));
    if (tc.kind == Nothing) {
      EXPECT_EQ(w, nullptr);
      continue;
    }
    ASSERT_NE(w, nullptr);
    if (tc.kind == Piece) {
      auto* picture = dynamic_cast<PictureLabel*>(w);
      ASSERT_NE(picture, nullptr);
      EXPECT_EQ(picture->size(), QSize(32, 24));
      EXPECT_EQ(picName(picture->shownPicture()), picName(pieceStill(tc.piece, 'a')));
    } else {
      auto* label = qobject_cast<QLabel*>(w);
      ASSERT_NE(label, nullptr);
      const QPixmap& want = pictures.extra(tc.kind == ArrowRight ? Extra::ArrowRight : Extra::SlotCursor);
      EXPECT_EQ(label->size(), tc.kind == ArrowRight ? QSize(32, 32) : QSize(32, 24));
      EXPECT_EQ(label->pixmap().toImage(), want.toImage());
    }
  }
}

// Every example of the two tables is on its screen, cell for cell.
TEST_F(HelpScreens, EveryExampleOfTheTablesIsDrawn) {
  const struct {
    GameForm* form;
    std::span<const help::Example> examples;
  } screens[] = {{&vhelp, help::kVisualHelpExamples}, {&teku, help::kTechniqueExamples}};
  for (const auto& screen : screens) {
    int pictures = 0, expected = 0;
    for (const help::Example& e : screen.examples)
      for (int row = 0; row < e.rows; ++row)
        for (int col = 0; col < e.columns; ++col) {
          const QPoint offset(col * help::kCellWidth, row * help::kCellHeight);
          for (const auto& [origin, piece] :
               {std::pair{QPoint(e.beforeLeft, e.beforeTop), e.beforeAt(col, row)},
                std::pair{QPoint(e.afterLeft, e.afterTop), e.afterAt(col, row)}}) {
            if (piece == Empty) continue;
            ++expected;
            auto* picture = dynamic_cast<PictureLabel*>(leafAt(screen.form, origin + offset));
            ASSERT_NE(picture, nullptr) << "no picture at " << (origin + offset).x() << "," << (origin + offset).y();
            EXPECT_EQ(picture->shownPicture(), pieceStill(piece, 'a'));
          }
        }
    for (auto* picture : screen.form->findChildren<PictureLabel*>())
      if (picture->objectName().startsWith(QStringLiteral("before")) ||
          picture->objectName().startsWith(QStringLiteral("after")))
        ++pictures;
    EXPECT_EQ(pictures, expected) << screen.form->objectName().toStdString() << " shows cells of no example";
  }
}

// The legend of the visual help: each piece's picture with its name 32
// pixels to the right and 8 lower.
TEST_F(HelpScreens, LegendNamesEveryPiece) {
  const struct {
    int x, y;
    PieceCode piece;
    const char* name;
  } legend[] = {
      {8, 312, Eye, "目"},          {8, 352, Nose, "鼻"},           {8, 392, Mouth, "口"},
      {128, 312, RightEar, "右耳"}, {128, 352, LeftEar, "左耳"},    {128, 392, MirrorUp, "上向き鏡"},
      {240, 312, MirrorDown, "下向き鏡"}, {240, 352, MirrorRight, "右向き鏡"}, {240, 392, MirrorLeft, "左向き鏡"},
  };
  for (const auto& entry : legend) {
    SCOPED_TRACE(entry.name);
    auto* picture = dynamic_cast<PictureLabel*>(leafAt(&vhelp, QPoint(entry.x, entry.y)));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->shownPicture(), pieceStill(entry.piece, 'a'));
    auto* name = dynamic_cast<GameLabel*>(leafAt(&vhelp, QPoint(entry.x + 32, entry.y + 8)));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QString::fromUtf8(entry.name));
    EXPECT_EQ(name->font().pixelSize(), 12);
    EXPECT_TRUE(name->font().bold());
  }
  auto* heading = dynamic_cast<GameLabel*>(leafAt(&vhelp, QPoint(32, 280)));
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->text(), QStringLiteral("物の名前"));
  EXPECT_EQ(heading->size(), QSize(102, 24));
  EXPECT_EQ(heading->font().pixelSize(), 24);
}

// What the screens draw is the catalogue's pictures, at their places.
TEST_F(HelpScreens, PicturesAppearInTheDrawing) {
  const PictureSet& pictures = PictureSet::instance();
  const QImage visual = shotOf(vhelp);
  EXPECT_TRUE(drawnAt(visual, {8, 8}, pictures.picture(pieceStill(RightEar, 'a'))));
  EXPECT_TRUE(drawnAt(visual, {136, 8}, pictures.picture(pieceStill(LeftEar, 'a'))));
  EXPECT_TRUE(drawnAt(visual, {72, 0}, pictures.extra(Extra::ArrowRight)));
  EXPECT_TRUE(drawnAt(visual, {496, 368}, pictures.picture(pieceStill(MirrorDown, 'a'))));
  const QImage techniques = shotOf(teku);
  EXPECT_TRUE(drawnAt(techniques, {88, 272}, pictures.extra(Extra::SlotCursor)));
  EXPECT_TRUE(drawnAt(techniques, {632, 344}, pictures.picture(pieceStill(Eye, 'a'))));
  const QImage characters = shotOf(ch);
  EXPECT_TRUE(drawnAt(characters, {16, 8}, pictures.picture(faceStill(1, 'a'))));
  EXPECT_TRUE(drawnAt(characters, {392, 8}, pictures.picture(faceStill(2, 'a'))));
  const QImage version = shotOf(about);
  EXPECT_TRUE(drawnAt(version, {16, 24}, pictures.extra(Extra::ProgramIcon)));
  EXPECT_EQ(QColor(version.pixel(4, 4)), QColor(128, 0, 128)) << "the box is purple";
  EXPECT_EQ(QColor(version.pixel(200, 60)), QColor(255, 0, 255)) << "its panel is fuchsia";
  EXPECT_EQ(QColor(techniques.pixel(520, 20)), QColor(0, 0, 0)) << "an empty cell is the screen's black";
}

// The character screen: the first sister's column in aqua, the second's in
// fuchsia, the field names in lime, and four figure lines beside each face.
TEST_F(HelpScreens, CharacterColumnsAndFigures) {
  const QRegularExpression figure(QStringLiteral("^[A-Z] [0-9]+$"));
  const struct {
    int left;
    QColor color;
  } sisters[] = {{120, QColor(0, 255, 255)}, {336, QColor(255, 0, 255)}};
  for (const auto& sister : sisters)
    for (int top : {16, 40, 64, 88}) {
      auto* line = dynamic_cast<GameLabel*>(leafAt(&ch, QPoint(sister.left, top)));
      ASSERT_NE(line, nullptr) << sister.left << "," << top;
      EXPECT_TRUE(figure.match(line->text()).hasMatch()) << line->text().toStdString();
      // The sisters are shown with harmless figures, never body measurements.
      EXPECT_FALSE(QStringLiteral("BWH").contains(line->text().front())) << line->text().toStdString();
      EXPECT_EQ(line->palette().color(QPalette::WindowText), sister.color);
      EXPECT_EQ(line->font().pixelSize(), 19);
      EXPECT_TRUE(line->font().bold());
    }
  const struct {
    int left, top;
    const char* text;
    QColor color;
    int px;
  } texts[] = {
      {184, 32, "姉妹", QColor(255, 255, 0), 64},
      {8, 112, "Kessel", QColor(0, 255, 255), 12},
      {368, 112, "Kessel", QColor(255, 0, 255), 12},
      {208, 128, "氏名", QColor(0, 255, 0), 24},
      {8, 128, "Kessel  TOVA", QColor(0, 255, 255), 24},
      {368, 128, "Kessel  LIRRA", QColor(255, 0, 255), 24},
      {208, 160, "誕生日", QColor(0, 255, 0), 24},
      {8, 160, "１２月２５日", QColor(0, 255, 255), 24},
      {368, 160, "９月３日", QColor(255, 0, 255), 24},
      {208, 384, "嫌いな食べ物", QColor(0, 255, 0), 24},
      {8, 384, "カキ(OYSTER)", QColor(0, 255, 255), 24},
      {368, 384, "らっきょう", QColor(255, 0, 255), 24},
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.text);
    auto* label = dynamic_cast<GameLabel*>(leafAt(&ch, QPoint(t.left, t.top)));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString::fromUtf8(t.text));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), t.color);
    EXPECT_EQ(label->font().pixelSize(), t.px);
    EXPECT_FALSE(label->font().bold());
  }
  int textsShown = 0;
  for (QLabel* label : ch.findChildren<QLabel*>()) textsShown += !label->text().isEmpty();
  EXPECT_EQ(textsShown, 1 + 8 + 2 + 27);
}

// The how-to-play box fills the screen: black, white bold 16 px, wrapped at
// its width with a vertical scroll bar, and open to typing.
TEST_F(HelpScreens, HowToPlayBoxFillsItsScreen) {
  auto* memo = help.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->geometry(), QRect(0, 0, 673, 449));
  EXPECT_EQ(memo->font().pixelSize(), 16);
  EXPECT_TRUE(memo->font().bold());
  EXPECT_EQ(memo->palette().color(QPalette::Base), QColor(0, 0, 0));
  EXPECT_EQ(memo->palette().color(QPalette::Text), QColor(255, 255, 255));
  EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_FALSE(memo->isReadOnly());
  EXPECT_TRUE(memo->toPlainText().isEmpty()) << "nothing is shown before the text is loaded";
  EXPECT_TRUE(help.findChildren<QPushButton*>().isEmpty()) << "the how-to-play screen has no button";

  // A long line wraps instead of scrolling sideways.
  memo->setPlainText(QString(400, QChar(0x3042)));
  help.show();
  QApplication::processEvents();
  EXPECT_GT(memo->document()->firstBlock().layout()->lineCount(), 3);
  EXPECT_FALSE(memo->horizontalScrollBar()->isVisible());
  help.hide();
}

class HelpText : public HelpScreens {
 protected:
  QTemporaryDir dir;
  const QString text = QStringLiteral(
      "【遊び方】\n鏡は向いている方のパーツをコピーします。\n右耳は左耳に、左耳は右耳になります。\n\nRindel Ver1.0");

  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  static QByteArray encoded(const char* encoding, const QString& text) {
    QStringEncoder encoder(encoding);
    EXPECT_TRUE(encoder.isValid()) << encoding;
    QByteArray bytes = encoder.encode(text);
    EXPECT_FALSE(encoder.hasError()) << encoding;
    return bytes;
  }
  static QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QString memoText(THelpForm& form) { return form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText(); }
};

// The same text saved as UTF-8 and as Shift-JIS (with the line ends of
// either system) shows the same lines.
TEST_F(HelpText, ShiftJisAndUtf8TwinsShowTheSameText) {
  QString crlf = text;
  crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  const struct {
    const char* name;
    QByteArray bytes;
  } files[] = {
      {"utf8.txt", encoded("UTF-8", text + QStringLiteral("\n"))},
      {"sjis.txt", encoded("Shift_JIS", crlf + QStringLiteral("\r\n"))},
      {"sjis_lf.txt", encoded("Shift_JIS", text)},
  };
  ASSERT_NE(files[0].bytes, files[1].bytes);
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    THelpForm form{game};
    ASSERT_TRUE(form.loadText(write(QString::fromLatin1(f.name), f.bytes)));
    EXPECT_EQ(memoText(form).toStdString(), text.toStdString());
    EXPECT_EQ(form.findChild<QPlainTextEdit*>()->blockCount(), 5);
  }
}

TEST_F(HelpText, AFileThatCannotBeReadLeavesTheTextAsItWas) {
  EXPECT_FALSE(help.loadText(dir.filePath(QStringLiteral("Velmo.txt"))));
  EXPECT_TRUE(memoText(help).isEmpty());
  ASSERT_TRUE(help.loadText(write(QStringLiteral("Velmo.txt"), encoded("UTF-8", text))));
  EXPECT_FALSE(help.loadText(dir.filePath(QStringLiteral("missing.txt"))));
  EXPECT_FALSE(help.loadText(dir.path())) << "a directory is not a text";
  EXPECT_EQ(memoText(help), text);
  ASSERT_TRUE(help.loadText(write(QStringLiteral("empty.txt"), QByteArray())));
  EXPECT_TRUE(memoText(help).isEmpty());
}

// What the player types stays in the box when the screen is closed and
// opened again, and the file on disk is never touched.
TEST_F(HelpText, TypedTextStaysAndTheFileIsUnchanged) {
  const QByteArray bytes = encoded("Shift_JIS", text);
  const QString path = write(QStringLiteral("Velmo.txt"), bytes);
  ASSERT_TRUE(help.loadText(path));
  auto* memo = help.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
  execWhile(help, [&] {
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral(" memo by player"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("line two"));
    help.close();
  });
  EXPECT_FALSE(help.isVisible());
  const QString typed = text + QStringLiteral(" memo by player\nline two");
  QString seen;
  execWhile(help, [&] {
    seen = memo->toPlainText();
    help.close();
  });
  EXPECT_EQ(seen, typed);
  EXPECT_EQ(readAll(path), bytes);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Velmo.txt")});
}

// OK closes each screen that has one; the how-to-play screen closes by its
// close box only.
TEST_F(HelpScreens, OkClosesEachScreen) {
  for (GameForm* form : withReturnButton()) {
    SCOPED_TRACE(form->objectName().toStdString());
    auto* ok = form->findChild<QPushButton*>(QStringLiteral("return1"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
    EXPECT_EQ(ok->toolTip(), QStringLiteral("ゲームに戻ります"));
    EXPECT_EQ(ok->size(), QSize(75, 25));
    bool wasModal = false;
    execWhile(*form, [&] {
      wasModal = QApplication::activeModalWidget() == form;
      QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(form->isVisible());
  }
  const QPoint okPlaces[] = {{168, 240}, {384, 384}, {504, 488}, {208, 416}};
  for (size_t i = 0; i < std::size(okPlaces); ++i)
    EXPECT_EQ(withReturnButton()[i]->findChild<QPushButton*>(QStringLiteral("return1"))->pos(), okPlaces[i]);

  execWhile(help, [&] { help.close(); });
  EXPECT_FALSE(help.isVisible());
  for (GameForm* form : withReturnButton()) {
    execWhile(*form, [&] { form->close(); });
    EXPECT_FALSE(form->isVisible()) << "the close box closes " << form->objectName().toStdString();
  }
}

// The version box opens with its OK button focused and default, so Enter
// closes it with the result OK.
TEST_F(HelpScreens, EnterClosesTheVersionBox) {
  QPushButton* ok = about.findChild<QPushButton*>(QStringLiteral("OKButton"));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->geometry(), QRect(118, 175, 64, 33));
  EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
  EXPECT_EQ(ok->toolTip(), QStringLiteral("ゲームに戻ります"));
  EXPECT_TRUE(ok->isDefault());
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    QWidget* focused = nullptr;
    const int result = execWhile(about, [&] {
      focused = about.focusWidget();
      QTest::keyClick(focused ? focused : &about, key);
    });
    EXPECT_EQ(focused, ok);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
  }
}

TEST_F(HelpScreens, VersionBoxPanel) {
  auto* panel = about.findChild<QFrame*>(QStringLiteral("Panel1"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->geometry(), QRect(8, 8, 277, 158));
  EXPECT_EQ(panel->frameShadow(), QFrame::Sunken);
  const struct {
    QPoint at;
    const char* text;
    int px;
    bool bold;
  } texts[] = {{{46, 8}, "Rindel", 48, true}, {{118, 95}, "Version 1.0", 24, false}};
  for (const auto& t : texts) {
    auto* label = dynamic_cast<GameLabel*>(leafAt(panel, t.at));
    ASSERT_NE(label, nullptr) << t.text;
    EXPECT_EQ(label->text(), QString::fromUtf8(t.text));
    EXPECT_EQ(label->font().pixelSize(), t.px);
    EXPECT_EQ(label->font().bold(), t.bold);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 0));
  }
  auto* notice = dynamic_cast<GameLabel*>(leafAt(panel, QPoint(24, 134)));
  ASSERT_NE(notice, nullptr);
  EXPECT_FALSE(notice->text().isEmpty());
  EXPECT_FALSE(notice->text().contains(QLatin1Char('\n'))) << "the notice is one line";
  EXPECT_EQ(notice->font().pixelSize(), 16);
}

// The controls table lists the keys in force: a rebound action shows the
// player's keys on its line, the others keep the table's own lines, and the
// standard keys bring the table back as it always read.
TEST_F(HelpScreens, ControlsTableListsTheKeysInForce) {
  const KeyBindings saved = keyBindings();
  auto line = [this](const char* name) {
    sousa.showKeys();
    auto* label = sousa.findChild<GameLabel*>(QString::fromLatin1(name));
    EXPECT_NE(label, nullptr) << name;
    return label != nullptr ? label->caption() : QString();
  };
  const QString left = line("Label3"), right = line("Label4"), select = line("Label5");
  ASSERT_TRUE(left.contains(QStringLiteral("'A','a'")));

  keyBindings().key(0, PlayerAction::Left) = Qt::Key_J;
  keyBindings().key(1, PlayerAction::Select) = Qt::Key_Return;
  EXPECT_TRUE(line("Label3").contains(QStringLiteral("'J','j'"))) << line("Label3").toStdString();
  EXPECT_FALSE(line("Label3").contains(QStringLiteral("'A'")));
  EXPECT_TRUE(line("Label3").contains(QStringLiteral("'4'")));
  EXPECT_TRUE(line("Label3").contains(QStringLiteral("左へ移動")));
  EXPECT_EQ(line("Label4"), right);
  EXPECT_TRUE(line("Label5").contains(QStringLiteral("'S','s'")));
  EXPECT_TRUE(line("Label5").contains(keyName(Qt::Key_Return))) << line("Label5").toStdString();
  // The longer line still fits on its label.
  auto* label = sousa.findChild<GameLabel*>(QStringLiteral("Label5"));
  EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->caption()), label->contentsRect().width());

  keyBindings() = KeyBindings::standard();
  EXPECT_EQ(line("Label3"), left);
  EXPECT_EQ(line("Label5"), select);
  keyBindings() = saved;
}

}  // namespace
}  // namespace rindel::ui
