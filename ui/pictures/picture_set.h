#pragma once
#include <QIcon>
#include <QPixmap>

#include <QImage>
#include <QPoint>

#include <optional>
#include <vector>

#include "core/match/view.h"

namespace rindel::ui {

// Pictures that only the screens use, outside the game's catalogue.
enum class Extra {
  Title,        // 600 x 216: the product name in large yellow letters on black
  ButtonOne,    // 24 x 24: small face of the first character
  ButtonTwo,    // 24 x 24: faces of both characters
  ButtonEnd,    // 24 x 24: the first character with closed eyes
  ArrowRight,   // 32 x 32: red arrow right on a dark grey square
  ArrowDown,    // 32 x 32: red arrow down; the slot cursor shows its top 32 x 24
  SlotCursor,   // 32 x 24: ArrowDown cut to a cell
  ProgramIcon,  // 32 x 32
};
constexpr int kExtraCount = 8;

// The name a picture is known by on the contact sheet ("title", "arrow_down").
const char* extraName(Extra e);

// A piece of a drawing that is not black, at its place in the drawing
// (device pixels): one byte a pixel and a table of its colours, at most 256
// (a piece with more is cut in two).
struct PicturePart {
  QPoint at;
  QImage image;
};
// An opaque drawing shown over black, held as the parts of it that are not
// black: painted over black at their places, the parts are the drawing's
// very pixels, in far less memory when the drawing has black around and
// between its shapes and few colours in each part (the title). Nothing for
// a drawing with a see-through pixel, which is to be held whole.
std::optional<std::vector<PicturePart>> partsOverBlack(const QPixmap& drawing);

// The picture catalogue, drawn by us. Each picture is rendered once, when
// first asked for, at the screen's device pixel ratio so it stays crisp on
// dense displays.
class PictureSet {
 public:
  static const PictureSet& instance();  // needs a QGuiApplication

  // Any still of the catalogue (uitem3a, un4, uface2c, toumei...). A current
  // frame (uitem3, uface1) gives the first picture of its animation order.
  const QPixmap& picture(Pic pic) const;
  const QPixmap& extra(Extra e) const;
  QIcon programIcon() const;
  // A picture that a single screen element shows (the title's large one),
  // drawn for it and not kept by the set: the element keeps the only copy.
  QPixmap drawnAlone(Extra e) const;

  // A whole set drawn at the given device pixel ratio, for the contact sheet
  // and the tests; instance() draws at the primary screen's ratio.
  explicit PictureSet(qreal devicePixelRatio);
  // A set whose every picture is `scale` times its layout size, drawn from
  // the sources at that size (never an enlarged bitmap) at the ratio given.
  PictureSet(qreal devicePixelRatio, qreal scale);
  // The set for screens shown at `scale` on the primary screen, drawn once
  // per scale and kept; scaled(1.0) is instance().
  static const PictureSet& scaled(qreal scale);
  qreal scale() const;

  // Which picture of the set a pixmap is a copy of, if any: what a screen
  // element showed at one scale tells which picture it needs at another.
  struct Which {
    bool extra = false;
    int index = 0;  // a Pic number or an Extra
  };
  std::optional<Which> identify(const QPixmap& pixmap) const;
  // The same, asking every set drawn so far.
  static std::optional<Which> identifyInAnySet(const QPixmap& pixmap);
  const QPixmap& picture(Which which) const;
  ~PictureSet();
  PictureSet(const PictureSet&) = delete;
  PictureSet& operator=(const PictureSet&) = delete;
  qreal devicePixelRatio() const;

 private:
  PictureSet();
  struct Impl;
  Impl* impl_;
};

}  // namespace rindel::ui
