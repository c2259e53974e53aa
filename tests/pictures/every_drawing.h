#pragma once
#include <QIcon>
#include <QPixmap>
#include <QSize>

#include <vector>

#include "ui/pictures/picture_set.h"

namespace rindel::ui {

// Every drawing of a set: the catalogue, the screens' pictures, the icon's sizes.
inline std::vector<QPixmap> everyDrawing(const PictureSet& set) {
  std::vector<QPixmap> drawings;
  for (int n = 0; n <= kLastPicture; ++n) drawings.push_back(set.picture(Pic(n)));
  for (int e = 0; e < kExtraCount; ++e) drawings.push_back(set.extra(Extra(e)));
  const QIcon icon = set.programIcon();
  for (const QSize& size : icon.availableSizes()) drawings.push_back(icon.pixmap(size, 1.0));
  return drawings;
}

}  // namespace rindel::ui
