// The SVG module's entry: the toolkit's SVG renderer, loaded only when a
// picture is not found kept in the cache folder.
#include "ui/pictures/svg_module.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSvgRenderer>

namespace rindel::ui {
namespace {

bool draw(const QString& path, QImage& image, const QRectF& bounds) {
  QSvgRenderer renderer(path);
  if (!renderer.isValid()) return false;
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  renderer.render(&painter, bounds);
  return true;
}

const SvgModuleApi api{kSvgModuleVersion, draw};

}  // namespace
}  // namespace rindel::ui

extern "C" __attribute__((visibility("default"))) const rindel::ui::SvgModuleApi* rindel_svg_module() {
  return &rindel::ui::api;
}
