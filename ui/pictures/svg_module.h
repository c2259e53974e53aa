#pragma once
#include <string>

class QImage;
class QRectF;
class QString;

namespace rindel::ui {

// Drawing a picture from its SVG source is done by a module of the game's
// own, librindel-svg.so, which alone links the toolkit's SVG library: a
// start that finds every picture kept in the cache folder (every start but
// the first) never loads it, nor the library's code and data.
struct SvgModuleApi {
  int version;
  // Draws the SVG at `path` (a file or a built-in resource) into `bounds` of
  // `image`, antialiased, with smooth scaling of the pictures it holds;
  // false, with nothing drawn, when the source is missing or unreadable.
  bool (*draw)(const QString& path, QImage& image, const QRectF& bounds);
};
constexpr int kSvgModuleVersion = 1;

// The module, loaded the first time it is asked for and kept for the
// process. Without it (missing, or not this game's), nullptr: the reason is
// in `problem`, and it is not looked for again.
const SvgModuleApi* svgModule(std::string& problem);

}  // namespace rindel::ui

extern "C" const rindel::ui::SvgModuleApi* rindel_svg_module();
