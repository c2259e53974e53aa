// picture-sheet: draws every picture of the game on one PNG, enlarged, with
// its name, so the set can be reviewed at a glance; a sample board at the end
// shows the pieces the way a player meets them.
//
//   picture-sheet [--ratio R] [--zoom Z] OUT.png
//
// By default the pictures are drawn at ratio 1 and enlarged pixel by pixel,
// which shows exactly what a normal display shows; --ratio 2 shows the
// drawing a dense display gets.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "ui/pictures/picture_set.h"

using rindel::Pic;
using rindel::ui::Extra;
using rindel::ui::PictureSet;

namespace {

struct Item {
  QString name;
  const QPixmap* pixmap;
};

struct Sheet {
  int zoom = 3;
  int width = 0;
  int y = 16;
  QPainter* painter = nullptr;  // null while measuring

  static constexpr int kMargin = 16;
  static constexpr int kGap = 12;
  static constexpr int kLabel = 18;
  static constexpr int kNameWidth = 80;  // room for a name under a small picture

  QSize zoomed(const QPixmap& p) const { return p.deviceIndependentSize().toSize() * zoom; }

  void heading(const QString& text) {
    if (painter) {
      painter->setPen(QColor(240, 240, 240));
      painter->setFont(QFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold));
      painter->drawText(QRect(kMargin, y, 2000, 24), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    y += 30;
  }

  // Lays a row of pictures out left to right, wrapping at `wrap` pixels.
  void row(const std::vector<Item>& items, int wrap = 1800) {
    int x = kMargin;
    int rowHeight = 0;
    for (const Item& item : items) {
      const QSize size = zoomed(*item.pixmap);
      if (x > kMargin && x + size.width() > wrap) {
        y += rowHeight + kLabel + kGap;
        x = kMargin;
        rowHeight = 0;
      }
      if (painter) draw(item, QRect(QPoint(x, y), size));
      x += std::max(size.width(), kNameWidth) + kGap;
      rowHeight = std::max(rowHeight, size.height());
      width = std::max(width, x + kMargin);
    }
    y += rowHeight + kLabel + kGap;
  }

  // Rows of several groups, a wider gap between groups.
  void groups(const std::vector<std::vector<Item>>& list) {
    int x = kMargin;
    int rowHeight = 0;
    for (const auto& group : list) {
      for (const Item& item : group) {
        const QSize size = zoomed(*item.pixmap);
        if (painter) draw(item, QRect(QPoint(x, y), size));
        x += std::max(size.width(), kNameWidth) + kGap;
        rowHeight = std::max(rowHeight, size.height());
      }
      x += 3 * kGap;
      width = std::max(width, x + kMargin);
    }
    y += rowHeight + kLabel + kGap;
  }

  void draw(const Item& item, const QRect& target) {
    // A checkerboard under the picture shows where it is transparent.
    const int square = 4 * zoom;
    for (int cy = 0; cy < target.height(); cy += square) {
      for (int cx = 0; cx < target.width(); cx += square) {
        const bool dark = ((cx + cy) / square) % 2;
        painter->fillRect(QRect(target.x() + cx, target.y() + cy, std::min(square, target.width() - cx),
                                std::min(square, target.height() - cy)),
                          dark ? QColor(90, 90, 90) : QColor(120, 120, 120));
      }
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawPixmap(target, *item.pixmap);
    painter->setPen(QColor(200, 200, 200));
    painter->setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    painter->drawText(QRect(target.x(), target.bottom() + 2, target.width() + 40, kLabel),
                      Qt::AlignLeft | Qt::AlignTop, item.name);
  }

  // A board as the play screen shows it: empty tiles, pieces, an empty top row.
  void board(const PictureSet& set) {
    static const char* const kRows[] = {
        // row 9 at the top down to row 1; '.' is empty, digits are piece codes
        "......", "......", ".7....", ".3..9.", "61.42.", "21.3.8", "514253", "332145", "111452",
    };
    const QSize cell = QSize(32, 24) * zoom;
    const int left = kMargin;
    if (painter) {
      painter->fillRect(QRect(left, y, cell.width() * 6, cell.height()), QColor(255, 0, 0));
      painter->setPen(Qt::black);
      painter->setFont(QFont(QStringLiteral("DejaVu Sans"), 24 * zoom / 2, QFont::Bold));
      painter->drawText(QRect(left, y, cell.width() * 6, cell.height()), Qt::AlignCenter, QStringLiteral("OUT ZONE"));
      painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
      for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 6; ++c) {
          const char ch = kRows[r][c];
          const Pic pic = ch == '.' ? rindel::emptyTile(c + 1) : rindel::pieceStill(ch - '0', 'a');
          painter->drawPixmap(QRect(QPoint(left + c * cell.width(), y + (r + 1) * cell.height()), cell),
                              set.picture(pic));
        }
      }
      // The slot row under the board with its cursor, as a player sees it.
      const int slotsTop = y + 11 * cell.height();
      painter->fillRect(QRect(left, slotsTop - cell.height(), cell.width() * 6, cell.height() * 2), Qt::black);
      painter->drawPixmap(QRect(QPoint(left + 2 * cell.width(), slotsTop - cell.height()), cell),
                          set.extra(Extra::SlotCursor));
      const int offers[] = {1, 10, 6, 4, 10, 9};
      for (int s = 0; s < 6; ++s) {
        const Pic pic = rindel::pieceStill(offers[s], 'a');
        painter->drawPixmap(QRect(QPoint(left + s * cell.width(), slotsTop), cell), set.picture(pic));
      }
    }
    width = std::max(width, left + cell.width() * 6 + kMargin);
    y += cell.height() * 12 + kGap;
  }
};

void layout(Sheet& sheet, const PictureSet& set, const std::vector<QString>& names) {
  auto still = [&](Pic pic) { return Item{QString::fromStdString(rindel::picName(pic)), &set.picture(pic)}; };
  sheet.heading(QStringLiteral("Pieces (a, b, c) and the used-up marker"));
  // Three pieces to a line, each piece's variants side by side.
  for (int first = 1; first <= 10; first += 3) {
    std::vector<std::vector<Item>> groups;
    for (int code = first; code <= std::min(first + 2, 10); ++code) {
      groups.emplace_back();
      for (char v : {'a', 'b', 'c'}) groups.back().push_back(still(rindel::pieceStill(code, v)));
    }
    sheet.groups(groups);
  }
  sheet.heading(QStringLiteral("Empty cells"));
  std::vector<Item> tiles;
  for (int c = 1; c <= 6; ++c) tiles.push_back(still(rindel::emptyTile(c)));
  tiles.push_back(still(rindel::kNoPicture));
  sheet.row(tiles);
  sheet.heading(QStringLiteral("Faces"));
  for (int ch = 1; ch <= 2; ++ch) {
    std::vector<Item> faces;
    for (char v : {'a', 'b', 'c'}) faces.push_back(still(rindel::faceStill(ch, v)));
    sheet.row(faces);
  }
  sheet.heading(QStringLiteral("Screen pictures"));
  std::vector<Item> small;
  for (int e = 1; e < rindel::ui::kExtraCount; ++e) small.push_back({names[e], &set.extra(Extra(e))});
  sheet.row(small);
  sheet.row({{names[0], &set.extra(Extra::Title)}}, 100000);
  sheet.heading(QStringLiteral("A board"));
  sheet.board(set);
}

}  // namespace

int main(int argc, char** argv) {
  // The sheet is only a file: draw it without a window system unless asked.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  QStringList args = app.arguments().mid(1);
  double ratio = 1.0;
  int zoom = 3;
  QString out;
  for (int i = 0; i < args.size(); ++i) {
    bool ok = true;
    if (args[i] == QLatin1String("--ratio") && i + 1 < args.size()) {
      ratio = args[++i].toDouble(&ok);
      ok = ok && ratio > 0 && ratio <= 8;
    } else if (args[i] == QLatin1String("--zoom") && i + 1 < args.size()) {
      zoom = args[++i].toInt(&ok);
      ok = ok && zoom >= 1 && zoom <= 8;
    } else if (out.isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
      out = args[i];
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "picture-sheet: bad argument '%s'\n", qPrintable(args[i]));
      out.clear();
      break;
    }
  }
  if (out.isEmpty()) {
    std::fprintf(stderr, "usage: picture-sheet [--ratio R (0..8)] [--zoom Z (1..8)] OUT.png\n");
    return 2;
  }

  const PictureSet set(ratio);
  std::vector<QString> names;
  for (int e = 0; e < rindel::ui::kExtraCount; ++e) names.push_back(QString::fromLatin1(rindel::ui::extraName(Extra(e))));

  Sheet measure;
  measure.zoom = zoom;
  layout(measure, set, names);

  QImage image(measure.width, measure.y, QImage::Format_ARGB32);
  image.fill(QColor(43, 43, 43));
  QPainter painter(&image);
  Sheet sheet;
  sheet.zoom = zoom;
  sheet.painter = &painter;
  layout(sheet, set, names);
  painter.end();

  if (!image.save(out, "PNG")) {
    std::fprintf(stderr, "picture-sheet: cannot write %s\n", qPrintable(out));
    return 1;
  }
  std::printf("%s: %d x %d\n", qPrintable(out), image.width(), image.height());
  return 0;
}
