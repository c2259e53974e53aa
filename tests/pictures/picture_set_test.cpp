// The picture set as the screens get it: every catalogue picture and screen
// picture exists at its size and shows something, the pieces that belong on a
// face sit on skin, the empty cells keep their column colours, current frames
// start where the animation starts, and the set follows the display's density.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>

#include "ui/pictures/picture_cache.h"
#include "ui/pictures/picture_set.h"

namespace rindel::ui {
namespace {

const QColor kSkin(255, 213, 170);

QSize logicalSize(const QPixmap& p) { return p.deviceIndependentSize().toSize(); }

// The colour at a logical position, whatever the ratio the picture was drawn at.
QColor at(const QPixmap& p, int x, int y) {
  const qreal r = p.devicePixelRatio();
  return p.toImage().pixelColor(int(x * r + r / 2), int(y * r + r / 2));
}

int opaquePixels(const QPixmap& p) {
  const QImage image = p.toImage().convertToFormat(QImage::Format_ARGB32);
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) == 255;
  }
  return count;
}

int distinctColours(const QPixmap& p) {
  const QImage image = p.toImage().convertToFormat(QImage::Format_ARGB32);
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  }
  return colours.size();
}

std::string name(Pic pic) { return picName(pic); }

// One set at ratio 1, where a logical pixel is a device pixel, and one at 2.
class PictureSetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    plain = new PictureSet(1.0);
    dense = new PictureSet(2.0);
  }
  static void TearDownTestSuite() {
    delete plain;
    delete dense;
  }
  static PictureSet* plain;
  static PictureSet* dense;
};
PictureSet* PictureSetTest::plain = nullptr;
PictureSet* PictureSetTest::dense = nullptr;

TEST_F(PictureSetTest, EveryCataloguePictureHasItsSizeAndShowsSomething) {
  for (const PictureSet* set : {plain, dense}) {
    for (int n = 1; n <= 54; ++n) {
      const QPixmap& p = set->picture(Pic(n));
      const QSize size = n >= 47 ? QSize(96, 96) : QSize(32, 24);
      SCOPED_TRACE(name(Pic(n)) + " at ratio " + std::to_string(set->devicePixelRatio()));
      ASSERT_FALSE(p.isNull());
      EXPECT_EQ(logicalSize(p), size);
      EXPECT_EQ(p.size(), size * set->devicePixelRatio());
      // A drawn picture, not a blank or a flat square: most of it is opaque
      // and it has real detail.
      EXPECT_GT(opaquePixels(p), p.width() * p.height() / 2);
      EXPECT_GT(distinctColours(p), 8);
    }
  }
}

TEST_F(PictureSetTest, ToumeiIsACellOfNothing) {
  const QPixmap& p = plain->picture(kNoPicture);
  EXPECT_EQ(logicalSize(p), QSize(32, 24));
  const QImage image = p.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
  }
  EXPECT_EQ(logicalSize(dense->picture(kNoPicture)), QSize(32, 24));
}

TEST_F(PictureSetTest, UnknownNumbersGetAnEmptyCellInsteadOfACrash) {
  for (int n : {-1, 55, 1000}) {
    const QPixmap& p = plain->picture(Pic(n));
    EXPECT_EQ(logicalSize(p), QSize(32, 24)) << n;
    EXPECT_EQ(opaquePixels(p), 0) << n;
  }
}

// The current frame shows the first picture of its animation: the face parts
// start closed or small, mirrors, the marker and the faces with variant a.
TEST_F(PictureSetTest, CurrentFramesStartWhereTheAnimationStarts) {
  for (int code = 1; code <= 10; ++code) {
    const char first = code <= 5 ? 'c' : 'a';
    SCOPED_TRACE(name(pieceFrame(code)));
    EXPECT_EQ(plain->picture(pieceFrame(code)).toImage(), plain->picture(pieceStill(code, first)).toImage());
  }
  for (int ch = 1; ch <= 2; ++ch) {
    EXPECT_EQ(plain->picture(faceFrame(ch)).toImage(), plain->picture(faceStill(ch, 'a')).toImage()) << ch;
  }
}

// The animation steps between a, b and c: if two of them were the same
// picture, a slot or a title face would seem to stand still.
TEST_F(PictureSetTest, TheThreeVariantsOfEveryPieceAndFaceDiffer) {
  auto differ = [](const QPixmap& x, const QPixmap& y) { return x.toImage() != y.toImage(); };
  for (int code = 1; code <= 10; ++code) {
    SCOPED_TRACE(name(pieceFrame(code)));
    const QPixmap &a = plain->picture(pieceStill(code, 'a')), &b = plain->picture(pieceStill(code, 'b')),
                  &c = plain->picture(pieceStill(code, 'c'));
    EXPECT_TRUE(differ(a, b) && differ(b, c) && differ(a, c));
  }
  for (int ch = 1; ch <= 2; ++ch) {
    const QPixmap &a = plain->picture(faceStill(ch, 'a')), &b = plain->picture(faceStill(ch, 'b')),
                  &c = plain->picture(faceStill(ch, 'c'));
    EXPECT_TRUE(differ(a, b) && differ(b, c) && differ(a, c)) << ch;
  }
}

// Face parts and the side-facing mirrors stand on skin, so a run of them
// reads as one face; the corners of the cell show it.
TEST_F(PictureSetTest, FacePartsAndSideMirrorsStandOnSkin) {
  for (int code : {1, 2, 3, 4, 5, 8, 9}) {
    for (char v : {'a', 'b', 'c'}) {
      const Pic pic = pieceStill(code, v);
      for (const PictureSet* set : {plain, dense}) {
        const QPixmap& p = set->picture(pic);
        for (QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 23), QPoint(31, 23)}) {
          EXPECT_EQ(at(p, corner.x(), corner.y()), kSkin) << name(pic) << " corner " << corner.x() << "," << corner.y();
        }
      }
    }
  }
}

// Mirrors facing up or down carry the frame bar along the edge opposite to
// the way they face; the glass fills the rest of the cell.
TEST_F(PictureSetTest, UpAndDownMirrorsCarryTheirFrameOppositeTheirFace) {
  auto reddish = [](QColor c) { return c.red() > 100 && c.red() > 2 * c.green() && c.red() > 2 * c.blue(); };
  for (char v : {'a', 'b', 'c'}) {
    const QPixmap& up = plain->picture(pieceStill(6, v));
    const QPixmap& down = plain->picture(pieceStill(7, v));
    EXPECT_TRUE(reddish(at(up, 16, 21)) && !reddish(at(up, 16, 2))) << v;
    EXPECT_TRUE(reddish(at(down, 16, 2)) && !reddish(at(down, 16, 21))) << v;
  }
}

TEST_F(PictureSetTest, EmptyCellsShowTheirColumnColourInAnOrangeFrame) {
  const QColor fields[] = {{255, 213, 255}, {85, 213, 0}, {170, 213, 170},
                           {255, 255, 128}, {0, 255, 170}, {170, 213, 0}};
  for (int column = 1; column <= 6; ++column) {
    for (const PictureSet* set : {plain, dense}) {
      const QPixmap& p = set->picture(emptyTile(column));
      SCOPED_TRACE(name(emptyTile(column)) + " at ratio " + std::to_string(set->devicePixelRatio()));
      for (QPoint inside : {QPoint(2, 2), QPoint(29, 21), QPoint(3, 12)}) {
        EXPECT_EQ(at(p, inside.x(), inside.y()), fields[column - 1]);
      }
      for (QPoint edge : {QPoint(0, 0), QPoint(31, 23), QPoint(16, 0), QPoint(0, 12)}) {
        const QColor c = at(p, edge.x(), edge.y());
        EXPECT_TRUE(c.red() > 230 && c.green() > 100 && c.green() < 180 && c.blue() < 60)
            << "frame at " << edge.x() << "," << edge.y() << " is " << qPrintable(c.name());
      }
    }
  }
  // Six different tiles, not one tile six times: each has its own number.
  for (int column = 2; column <= 6; ++column) {
    QImage previous = plain->picture(emptyTile(column - 1)).toImage();
    QImage current = plain->picture(emptyTile(column)).toImage();
    EXPECT_NE(previous, current);
  }
}

TEST_F(PictureSetTest, ScreenPicturesHaveTheirSizes) {
  struct Case {
    Extra extra;
    QSize size;
    bool opaque;  // covers its whole box (the arrows and buttons may let the screen show through)
  };
  const Case cases[] = {
      {Extra::Title, {600, 216}, true},       {Extra::ButtonOne, {24, 24}, false},
      {Extra::ButtonTwo, {24, 24}, false},    {Extra::ButtonEnd, {24, 24}, false},
      {Extra::ArrowRight, {32, 32}, true},    {Extra::ArrowDown, {32, 32}, false},
      {Extra::SlotCursor, {32, 24}, false},   {Extra::ProgramIcon, {32, 32}, false},
  };
  for (const Case& c : cases) {
    for (const PictureSet* set : {plain, dense}) {
      const QPixmap& p = set->extra(c.extra);
      SCOPED_TRACE(std::string(extraName(c.extra)) + " at ratio " + std::to_string(set->devicePixelRatio()));
      EXPECT_EQ(logicalSize(p), c.size);
      EXPECT_EQ(p.size(), c.size * set->devicePixelRatio());
      const int area = p.width() * p.height();
      EXPECT_GT(opaquePixels(p), c.opaque ? area * 99 / 100 : area / 6);
      EXPECT_GT(distinctColours(p), 8);
    }
  }
}

TEST_F(PictureSetTest, TheTitleIsYellowLettersOnBlack) {
  const QImage title = plain->extra(Extra::Title).toImage();
  EXPECT_EQ(title.pixelColor(2, 2), QColor(Qt::black));
  EXPECT_EQ(title.pixelColor(597, 213), QColor(Qt::black));
  int yellow = 0;
  for (int y = 0; y < title.height(); ++y) {
    for (int x = 0; x < title.width(); ++x) {
      const QColor c = title.pixelColor(x, y);
      yellow += c.red() > 220 && c.green() > 180 && c.blue() < 120;
    }
  }
  EXPECT_GT(yellow, title.width() * title.height() / 10);
}

TEST_F(PictureSetTest, ArrowRightIsRedOnDarkGrey) {
  const QPixmap& p = plain->extra(Extra::ArrowRight);
  const QColor corner = at(p, 3, 3), middle = at(p, 16, 16);
  EXPECT_TRUE(corner.red() < 100 && qAbs(corner.red() - corner.blue()) < 10) << qPrintable(corner.name());
  EXPECT_TRUE(middle.red() > 180 && middle.green() < 80) << qPrintable(middle.name());
}

// The slot cursor is the down arrow in a cell-sized frame: its top 24 rows.
TEST_F(PictureSetTest, SlotCursorIsTheTopOfTheDownArrow) {
  for (const PictureSet* set : {plain, dense}) {
    const qreal r = set->devicePixelRatio();
    const QImage arrow = set->extra(Extra::ArrowDown).toImage();
    const QImage cursor = set->extra(Extra::SlotCursor).toImage();
    EXPECT_EQ(cursor.convertToFormat(QImage::Format_ARGB32_Premultiplied),
              arrow.copy(0, 0, int(32 * r), int(24 * r)).convertToFormat(QImage::Format_ARGB32_Premultiplied))
        << r;
  }
}

TEST_F(PictureSetTest, ProgramIconOffersTheSizesWindowSystemsAskFor) {
  const QIcon icon = plain->programIcon();
  ASSERT_FALSE(icon.isNull());
  const QList<QSize> sizes = icon.availableSizes();
  EXPECT_TRUE(sizes.contains(QSize(32, 32)));
  EXPECT_TRUE(sizes.contains(QSize(16, 16)));
  EXPECT_GT(opaquePixels(icon.pixmap(QSize(16, 16))), 16 * 16 / 2);
}

// On a dense display the pictures carry more device pixels, not the same
// pixels blown up: a ratio-2 drawing is sharper than its ratio-1 twin scaled.
TEST_F(PictureSetTest, DenseDisplaysGetFinerDrawings) {
  for (qreal ratio : {1.5, 2.0, 3.0}) {
    const PictureSet set(ratio);
    const QPixmap& eye = set.picture(pieceStill(1, 'a'));
    EXPECT_EQ(eye.devicePixelRatio(), ratio);
    EXPECT_EQ(eye.size(), QSize(qRound(32 * ratio), qRound(24 * ratio)));
    EXPECT_EQ(logicalSize(set.picture(faceStill(2, 'b'))), QSize(96, 96));
  }
  const QImage fine = dense->picture(faceStill(1, 'a')).toImage();
  const QImage coarse =
      plain->picture(faceStill(1, 'a')).toImage().scaled(fine.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  EXPECT_NE(fine.convertToFormat(QImage::Format_ARGB32), coarse.convertToFormat(QImage::Format_ARGB32));
}

// What a screen element showed at one size tells which picture it needs at
// another, and the other set draws it then, whether or not anything asked it
// for that picture before: every catalogue picture and every screen picture.
TEST_F(PictureSetTest, APictureIdentifiedInOneSetIsDrawnByAnother) {
  const PictureSet larger(1.0, 1.5);
  auto check = [&](const QPixmap& shown, QSize logical, const std::string& what) {
    const std::optional<PictureSet::Which> which = plain->identify(shown);
    ASSERT_TRUE(which.has_value()) << what;
    const QPixmap& there = larger.picture(*which);
    EXPECT_EQ(there.size(), (QSizeF(logical) * 1.5).toSize()) << what;
    if (which->extra || which->index != 0) {
      EXPECT_GT(opaquePixels(there), 0) << what;  // toumei is empty
    }
  };
  for (int n = 0; n <= kLastPicture; ++n) {
    const Pic pic = Pic(n);
    check(plain->picture(pic), n >= kFirstFacePicture ? QSize(96, 96) : QSize(32, 24), name(pic));
  }
  for (int e = 0; e < kExtraCount; ++e) {
    const Extra extra = Extra(e);
    check(plain->extra(extra), logicalSize(plain->extra(extra)), extraName(extra));
  }
}

// Painted over black at their places, the parts of an opaque drawing are
// its very pixels, whatever its colours and shapes; a drawing with a
// see-through pixel is not cut up. The parts hold what is not black only.
TEST(PartsOverBlack, PaintedOverBlackTheyAreTheDrawing) {
  using Paint = std::function<void(QImage&)>;
  auto blobs = [](QImage& image) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(250, 200, 10));
    painter.drawEllipse(QRectF(3.5, 2.5, 20, 13));
    painter.setBrush(QColor(20, 90, 255));
    painter.drawEllipse(QRectF(70.3, 9.1, 17, 25));
  };
  const struct {
    const char* what;
    QSize size;
    qreal ratio;
    Paint paint;
    bool cut;  // held in parts
  } cases[] = {
      {"black only", {40, 20}, 1.0, [](QImage&) {}, true},
      {"two shapes far apart, antialiased", {100, 40}, 1.0, blobs, true},
      {"the same on a dense display", {100, 40}, 2.0, blobs, true},
      {"one pixel all but black", {30, 30}, 1.0, [](QImage& image) { image.setPixel(29, 17, qRgb(0, 0, 1)); }, true},
      {"more than 256 colours in a line",
       {400, 3},
       1.0,
       [](QImage& image) {
         for (int x = 0; x < image.width(); ++x) image.setPixel(x, 1, qRgb(x % 256, x / 256 + 1, 7));
       },
       true},
      {"a see-through pixel", {20, 20}, 1.0, [](QImage& image) { image.setPixel(5, 5, qRgba(0, 0, 0, 0)); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QImage drawing((QSizeF(c.size) * c.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::black);
    c.paint(drawing);
    drawing.setDevicePixelRatio(c.ratio);
    const auto parts = partsOverBlack(QPixmap::fromImage(drawing, Qt::NoFormatConversion));
    ASSERT_EQ(parts.has_value(), c.cut);
    if (!parts) continue;
    QImage painted(drawing.size(), QImage::Format_ARGB32_Premultiplied);
    painted.setDevicePixelRatio(c.ratio);
    painted.fill(Qt::black);
    qint64 bytes = 0;
    {
      QPainter painter(&painted);
      for (const PicturePart& part : *parts) {
        const QRectF target(QPointF(part.at) / c.ratio, QSizeF(part.image.size()) / c.ratio);
        painter.drawImage(target, part.image, QRectF(part.image.rect()));
        bytes += part.image.sizeInBytes();
      }
    }
    EXPECT_TRUE(painted == drawing) << "the pixels differ";
    EXPECT_LT(bytes, drawing.width() * drawing.height() * 3) << "less than the drawing without its alpha channel";
  }
}

// The shared set follows the primary screen; the test program runs with a
// scale factor of 2 so that this is not the trivial ratio 1.
TEST(PictureSetInstance, UsesThePrimaryScreensRatio) {
  const qreal screenRatio = QGuiApplication::primaryScreen()->devicePixelRatio();
  ASSERT_EQ(screenRatio, 2.0);
  const PictureSet& set = PictureSet::instance();
  EXPECT_EQ(set.devicePixelRatio(), screenRatio);
  EXPECT_EQ(set.picture(emptyTile(3)).size(), QSize(64, 48));
  EXPECT_EQ(logicalSize(set.picture(emptyTile(3))), QSize(32, 24));
  EXPECT_EQ(&set, &PictureSet::instance());
}

}  // namespace
}  // namespace rindel::ui

int main(int argc, char** argv) {
  // Pictures need a running GUI application, but no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_SCALE_FACTOR", "2");
  QGuiApplication app(argc, argv);
  // Drawings are kept in a folder of this run, never in the player's cache.
  QTemporaryDir cache;
  if (!cache.isValid()) return 2;
  rindel::ui::picture_cache::setFolder(cache.path() + QStringLiteral("/pictures"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
