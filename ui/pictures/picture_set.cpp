#include "ui/pictures/picture_set.h"

#include "ui/pictures/picture_cache.h"
#include "ui/pictures/svg_module.h"

#include <QFile>
#include <QGuiApplication>
#include <QRectF>
#include <QResource>
#include <QScreen>
#include <QtGlobal>
#include <QList>
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <cmath>
#include <string>
#include <utility>

// The SVG sources live in a static library, so their resource block has to be
// registered by hand before the first look-up; Qt wants this outside any
// namespace.
static void registerPictureResources() { Q_INIT_RESOURCE(pictures); }

namespace rindel::ui {

namespace {

constexpr int kPicCount = 55;  // toumei, 10 pieces x 4, 6 tiles, 2 faces x 4
const QSize kCell(32, 24);
const QSize kFace(96, 96);

struct ExtraSource {
  Extra extra;
  const char* name;
  const char* file;
  QSize size;
};

// The slot cursor has no file of its own: it is the top of the down arrow, as
// the play screens show it in a cell-sized frame.
constexpr std::array<ExtraSource, kExtraCount> kExtras{{
    {Extra::Title, "title", "title", {600, 216}},
    {Extra::ButtonOne, "button_one", "button_one", {24, 24}},
    {Extra::ButtonTwo, "button_two", "button_two", {24, 24}},
    {Extra::ButtonEnd, "button_end", "button_end", {24, 24}},
    {Extra::ArrowRight, "arrow_right", "arrow_right", {32, 32}},
    {Extra::ArrowDown, "arrow_down", "arrow_down", {32, 32}},
    {Extra::SlotCursor, "slot_cursor", "arrow_down", {32, 24}},
    {Extra::ProgramIcon, "program_icon", "program_icon", {32, 32}},
}};

QString sourcePath(const QString& name) { return QStringLiteral(":/pictures/%1.svg").arg(name); }

// The SVG source as built into the program (compressed or not), which the
// kept drawings are named by.
QByteArray builtInSource(const QString& name) {
  static std::map<QString, QByteArray> sources;
  auto found = sources.find(name);
  if (found == sources.end()) {
    const QResource resource(sourcePath(name));
    QByteArray bytes;
    if (resource.isValid() && resource.data() != nullptr) {
      bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size());
      bytes.prepend(QByteArray::number(int(resource.compressionAlgorithm())) + ' ');
    }
    found = sources.emplace(name, bytes).first;
  }
  return found->second;
}

// Draws an SVG into a transparent pixmap of `logical` size at `ratio`. The
// drawing keeps the SVG's own size (`drawn`), so a smaller pixmap shows only
// its top-left part. A missing source leaves the pixmap transparent and says so.
// A drawing made before, at the same size from the same source, is taken
// from the cache folder instead: the same pixels, without parsing the SVG.
QPixmap render(const QString& name, QSize logical, QSize drawn, qreal ratio, qreal scale = 1.0) {
  const QSize pixels(qRound(logical.width() * scale * ratio), qRound(logical.height() * scale * ratio));
  const QByteArray source = builtInSource(name);
  const QByteArray key = source.isEmpty() ? QByteArray() : picture_cache::key(name, source, pixels, drawn, ratio, scale);
  QImage image = key.isEmpty() ? QImage() : picture_cache::load(key, pixels);
  if (image.isNull()) {
    // Drawn straight into the premultiplied pixels a pixmap with an alpha
    // channel holds, with the same painter and hints.
    image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // Drawn by the SVG module, loaded here the first time a picture is not
    // kept. Without it every picture stays transparent (said once), and
    // nothing is kept: the next start with the module draws them.
    std::string problem;
    const SvgModuleApi* svg = svgModule(problem);
    if (!svg) {
      static bool said = false;
      if (!std::exchange(said, true))
        qWarning("rindel: the pictures cannot be drawn and stay empty: %s", problem.c_str());
      return QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
    }
    if (!svg->draw(sourcePath(name), image, QRectF(QPointF(0, 0), QSizeF(drawn) * scale))) {
      qWarning("rindel: picture %s is missing or unreadable", qPrintable(name));
      return QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
    }
    picture_cache::store(key, image);
  }
  image.setDevicePixelRatio(ratio);
  // As it is: a pixmap of an opaque drawing keeps its alpha channel, as the
  // pixmaps drawn into directly had.
  return QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
}

QPixmap render(const QString& name, QSize size, qreal ratio, qreal scale = 1.0) {
  return render(name, size, size, ratio, scale);
}

// The variant a current frame shows before the animation's first step: face
// parts start with the closed or small form, mirrors, the marker and the faces
// with variant a.
char firstFrameVariant(int n) {
  if (n >= 1 && n <= 40) return (n - 1) / 4 + 1 <= 5 ? 'c' : 'a';
  return 'a';
}

bool isFrame(int n) { return (n >= 1 && n <= 40 && (n - 1) % 4 == 0) || n == 47 || n == 51; }

qreal primaryScreenRatio() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->devicePixelRatio() : 1.0;
}

}  // namespace

const char* extraName(Extra e) {
  for (const ExtraSource& source : kExtras) {
    if (source.extra == e) return source.name;
  }
  return "?";
}

// Each picture is drawn the first time a screen asks for it: the title
// screen alone needs a handful of the catalogue, and a screen never shown
// needs none of it.
struct PictureSet::Impl {
  qreal ratio = 1.0;
  qreal scale = 1.0;
  std::array<QPixmap, kPicCount> pictures;
  std::array<bool, kPicCount> pictureDrawn{};
  std::array<QPixmap, kExtraCount> extras;
  std::array<bool, kExtraCount> extraDrawn{};
  QPixmap none;  // what an unknown number gets: an empty cell
  QIcon icon;
  bool iconDrawn = false;

  const QPixmap& picture(int n) {
    if (!pictureDrawn[n]) {
      if (n == 0) {
        pictures[n] = none;  // toumei: nothing at all
      } else if (isFrame(n)) {
        // A current frame is the same pixmap as its first still.
        pictures[n] = picture(n + (firstFrameVariant(n) - 'a') + 1);
      } else {
        const QSize size = n >= 47 ? kFace : kCell;
        pictures[n] = render(QString::fromStdString(picName(Pic(n))), size, ratio, scale);
      }
      pictureDrawn[n] = true;
    }
    return pictures[n];
  }

  QPixmap renderExtra(std::size_t i) const {
    const ExtraSource& source = kExtras[i];
    const QSize drawn = source.extra == Extra::SlotCursor ? QSize(32, 32) : source.size;
    return render(QString::fromLatin1(source.file), source.size, drawn, ratio, scale);
  }

  const QPixmap& extra(std::size_t i) {
    if (!extraDrawn[i]) {
      extras[i] = renderExtra(i);
      extraDrawn[i] = true;
    }
    return extras[i];
  }
};

PictureSet::PictureSet() : PictureSet(primaryScreenRatio()) {}

PictureSet::PictureSet(qreal devicePixelRatio) : PictureSet(devicePixelRatio, 1.0) {}

PictureSet::PictureSet(qreal devicePixelRatio, qreal scale) : impl_(new Impl) {
  registerPictureResources();
  const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
  scale = scale > 0 ? scale : 1.0;
  impl_->ratio = ratio;
  impl_->scale = scale;

  impl_->none = QPixmap(qRound(kCell.width() * scale * ratio), qRound(kCell.height() * scale * ratio));
  impl_->none.setDevicePixelRatio(ratio);
  impl_->none.fill(Qt::transparent);
  impl_->picture(0);
}

PictureSet::~PictureSet() { delete impl_; }

const PictureSet& PictureSet::instance() {
  static const PictureSet set;
  return set;
}

const QPixmap& PictureSet::picture(Pic pic) const {
  const int n = static_cast<int>(pic);
  if (n < 0 || n >= kPicCount) return impl_->none;
  return impl_->picture(n);
}

const QPixmap& PictureSet::extra(Extra e) const {
  for (std::size_t i = 0; i < kExtras.size(); ++i) {
    if (kExtras[i].extra == e) return impl_->extra(i);
  }
  return impl_->none;
}

QPixmap PictureSet::drawnAlone(Extra e) const {
  for (std::size_t i = 0; i < kExtras.size(); ++i) {
    if (kExtras[i].extra != e) continue;
    // One already kept is shared as it is.
    return impl_->extraDrawn[i] ? impl_->extras[i] : impl_->renderExtra(i);
  }
  return impl_->none;
}

namespace {

constexpr QRgb kBlack = 0xff000000;
constexpr int kPartLines = 8;  // a band of the drawing, cut into parts (8 x 32 pixels fit a table)
constexpr int kPartGap = 8;    // black columns fewer than this stay inside a part

// The part of `image` in `area` as one byte a pixel and its colour table,
// or a null image when it has more than 256 colours.
QImage indexedPart(const QImage& image, const QRect& area) {
  // Colours to their index, open addressing; no opaque colour is 0.
  constexpr int kSlots = 1024;
  std::array<QRgb, kSlots> keys{};
  std::array<uchar, kSlots> indices{};
  QList<QRgb> table;
  QImage part(area.size(), QImage::Format_Indexed8);
  for (int y = 0; y < area.height(); ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(area.top() + y)) + area.left();
    uchar* to = part.scanLine(y);
    for (int x = 0; x < area.width(); ++x) {
      const QRgb colour = from[x];
      unsigned slot = (colour * 2654435761u) >> 22;
      while (keys[slot] != 0 && keys[slot] != colour) slot = (slot + 1) % kSlots;
      if (keys[slot] == 0) {
        if (table.size() == 256) return QImage();
        keys[slot] = colour;
        indices[slot] = uchar(table.size());
        table.append(colour);
      }
      to[x] = indices[slot];
    }
  }
  part.setColorTable(table);
  return part;
}

// A part with too many colours for its table is halved until its halves
// have few enough: at the latest when they hold no more than 256 pixels.
void addParts(const QImage& image, const QRect& area, qreal ratio, std::vector<PicturePart>& parts) {
  QImage part = indexedPart(image, area);
  if (part.isNull()) {
    const int half = area.width() / 2;
    addParts(image, QRect(area.left(), area.top(), half, area.height()), ratio, parts);
    addParts(image, QRect(area.left() + half, area.top(), area.width() - half, area.height()), ratio, parts);
    return;
  }
  part.setDevicePixelRatio(ratio);
  parts.push_back({area.topLeft(), std::move(part)});
}

}  // namespace

std::optional<std::vector<PicturePart>> partsOverBlack(const QPixmap& drawing) {
  const QImage image = drawing.toImage();
  if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32) {
    return std::nullopt;
  }
  // Every pixel opaque: premultiplied or not, the colours are the same.
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(line[x]) != 255) return std::nullopt;
    }
  }
  // Read line by line, without the toolkit's conversions: those of a
  // picture this large start a pool of threads that then stays.
  std::vector<PicturePart> parts;
  std::vector<bool> shown(std::size_t(image.width()));
  for (int top = 0; top < image.height(); top += kPartLines) {
    const int lines = std::min(kPartLines, image.height() - top);
    std::fill(shown.begin(), shown.end(), false);
    for (int y = top; y < top + lines; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        if (line[x] != kBlack) shown[std::size_t(x)] = true;
      }
    }
    for (int x = 0; x < image.width();) {
      if (!shown[std::size_t(x)]) {
        ++x;
        continue;
      }
      int end = x + 1;  // past the last column shown so far
      for (int next = end; next < image.width() && next < end + kPartGap; ++next) {
        if (shown[std::size_t(next)]) end = next + 1;
      }
      addParts(image, QRect(x, top, end - x, lines), drawing.devicePixelRatio(), parts);
      x = end;
    }
  }
  return parts;
}

QIcon PictureSet::programIcon() const {
  if (!impl_->iconDrawn) {
    // The window system picks the icon size it needs; offer the usual ones.
    for (int side : {16, 24, 32, 48, 64}) {
      impl_->icon.addPixmap(render(QStringLiteral("program_icon"), QSize(side, side), 1.0));
    }
    impl_->iconDrawn = true;
  }
  return impl_->icon;
}

qreal PictureSet::devicePixelRatio() const { return impl_->ratio; }

qreal PictureSet::scale() const { return impl_->scale; }

namespace {
// A few sizes at most are ever asked for (the menu's four and the full
// screen's), so every set drawn is kept for the program's life.
std::map<int, std::unique_ptr<PictureSet>>& scaledSets() {
  static std::map<int, std::unique_ptr<PictureSet>> sets;
  return sets;
}
}  // namespace

const PictureSet& PictureSet::scaled(qreal scale) {
  const int key = qRound(scale * 1000);
  if (key <= 0 || key == 1000) return instance();
  std::unique_ptr<PictureSet>& set = scaledSets()[key];
  if (!set) set.reset(new PictureSet(primaryScreenRatio(), key / 1000.0));
  return *set;
}

std::optional<PictureSet::Which> PictureSet::identifyInAnySet(const QPixmap& pixmap) {
  if (auto which = instance().identify(pixmap)) return which;
  for (const auto& [key, set] : scaledSets()) {
    if (auto which = set->identify(pixmap)) return which;
  }
  return std::nullopt;
}

std::optional<PictureSet::Which> PictureSet::identify(const QPixmap& pixmap) const {
  if (pixmap.isNull()) return std::nullopt;
  // A pixmap of this set was drawn when it was handed out: the pictures not
  // drawn yet cannot be it.
  const qint64 key = pixmap.cacheKey();
  for (int n = 0; n < kPicCount; ++n) {
    if (impl_->pictureDrawn[n] && impl_->pictures[n].cacheKey() == key) return Which{false, n};
  }
  for (int i = 0; i < kExtraCount; ++i) {
    if (impl_->extraDrawn[i] && impl_->extras[i].cacheKey() == key) return Which{true, i};
  }
  return std::nullopt;
}

const QPixmap& PictureSet::picture(Which which) const {
  if (which.extra) return which.index >= 0 && which.index < kExtraCount ? impl_->extra(static_cast<std::size_t>(which.index)) : impl_->none;
  return picture(Pic(which.index));
}

}  // namespace rindel::ui
