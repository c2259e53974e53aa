#include "ui/kit/server_picture.h"

#include <QEvent>
#include <QGuiApplication>
#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QImage>
#include <QPlatformSurfaceEvent>
#include <QWidget>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rindel::ui {
namespace {

xcb_connection_t* connection() {
  if (qGuiApp == nullptr) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

// What the toolkit's reader hands on from the X server: the exposures of our
// windows and the errors of our requests are ours, the rest is the toolkit's.
// And what the screens' elements do: one shown, hidden, moved or raised
// where a label the server shows lies makes the label look again whether it
// still lies on top (a pause panel, a refusal's frame over a slot).
class Events : public QObject, public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t kind = event->response_type & 0x7f;
    if (kind == XCB_EXPOSE) {
      const auto* expose = static_cast<const xcb_expose_event_t*>(message);
      for (ServerPicture* picture : pictures) {
        if (picture->window() != 0 && picture->window() == expose->window) {
          if (expose->count == 0) picture->exposed();  // the last of a series: one copy for all
          return true;
        }
      }
    } else if (kind == 0) {
      const auto* error = static_cast<const xcb_generic_error_t*>(message);
      for (ServerPicture* picture : pictures) {
        if (picture->sent(error->full_sequence)) {
          picture->refused(error->error_code, error->major_code);
          return true;
        }
      }
    }
    return false;
  }
  bool eventFilter(QObject* object, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::ZOrderChange: break;
      default: return false;
    }
    if (!object->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(object);
    if (widget->isWindow()) return false;
    for (ServerPicture* picture : pictures) picture->elementChanged(widget);
    return false;
  }
  std::vector<ServerPicture*> pictures;
};

Events& events() {
  static Events* filter = [] {
    auto* made = new Events;  // for the program's life: the toolkit holds it
    QCoreApplication::instance()->installNativeEventFilter(made);
    QCoreApplication::instance()->installEventFilter(made);
    return made;
  }();
  return *filter;
}

// What the pictures asked of the server goes out once, when the program is
// about to sleep: a blink of twelve slots is one write, and the server wakes
// once for it.
bool flushDue = false;
void flushSoon() {
  static const bool hooked = [] {
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [] {
      if (!flushDue) return;
      flushDue = false;
      if (xcb_connection_t* c = connection()) xcb_flush(c);
    });
    return true;
  }();
  (void)hooked;
  flushDue = true;
}

bool near(qreal value) { return std::abs(value - std::round(value)) < 1e-6; }

// Whether the server keeps a window of this depth and visual as 32-bit
// pixels in the toolkit's own order (blue, green, red, then the unused or
// alpha byte), so that a picture's pixels are sent as they are.
bool samePixels(xcb_connection_t* c, uint8_t depth, xcb_visualid_t visual) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || Q_BYTE_ORDER != Q_LITTLE_ENDIAN) return false;
  if (depth != 24 && depth != 32) return false;
  bool format = false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f)) {
    if (f.data->depth == depth) format = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
  }
  if (!format) return false;
  for (auto s = xcb_setup_roots_iterator(setup); s.rem > 0; xcb_screen_next(&s)) {
    for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem > 0; xcb_depth_next(&d)) {
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
        if (v.data->visual_id != visual) continue;
        return d.data->depth == depth && v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
               v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
      }
    }
  }
  return false;
}

constexpr size_t kSequencesKept = 64;
constexpr size_t kPixmapsKept = 24;  // a face has three stills, a slot its pieces and their blinks

}  // namespace

bool ServerPicture::available() {
  if (qEnvironmentVariable("RINDEL_NATIVE_PICTURES") == QLatin1String("0")) return false;
  return QGuiApplication::platformName() == QLatin1String("xcb") && connection() != nullptr;
}

ServerPicture* ServerPicture::forLabel(QWidget* label) { return available() ? new ServerPicture(label) : nullptr; }

void ServerPicture::elementChanged(QWidget* element) {
  if (failed_ || element == label_ || (window_ == 0 && refusedAt_.isNull())) return;
  QWidget* top = label_->window();
  if (element->window() != top) return;
  const QRect where(element->mapTo(top, QPoint(0, 0)), element->size());
  if (where.intersects(QRect(label_->mapTo(top, QPoint(0, 0)), label_->size()))) tryAgainSoon();
}

ServerPicture::ServerPicture(QWidget* label) : QObject(label), label_(label) {
  label->installEventFilter(this);
  events().pictures.push_back(this);
}

ServerPicture::~ServerPicture() {
  auto& all = events().pictures;
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  onLeft = nullptr;  // the label is going too
  leave();
}

bool ServerPicture::sent(uint32_t sequence) const {
  return std::find(sequences_.begin(), sequences_.end(), sequence) != sequences_.end();
}

void ServerPicture::note(uint32_t sequence) {
  sequences_.push_back(sequence);
  if (sequences_.size() > kSequencesKept) sequences_.pop_front();
}

bool ServerPicture::show(const QPixmap& laid) {
  if (failed_ || !ready()) return false;
  QWidget* top = label_->window();
  const qreal ratio = top->windowHandle()->devicePixelRatio();
  const QPointF at = QPointF(label_->mapTo(top, QPoint(0, 0))) * ratio;
  const QSizeF size = QSizeF(label_->size()) * ratio;
  const QRect place(at.toPoint(), size.toSize());
  // Pixel for pixel, or not at all: a label between two of the display's
  // pixels is painted by the toolkit.
  bool fits = near(at.x()) && near(at.y()) && near(size.width()) && near(size.height()) &&
              laid.size() == size.toSize() && std::abs(laid.devicePixelRatio() - ratio) < 1e-6;
  // Nothing of the screen may lie over the label: our window would cover it.
  for (QWidget* w = label_; fits && w != top; w = w->parentWidget()) {
    const QObjectList& siblings = w->parentWidget()->children();
    for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
      auto* above = qobject_cast<QWidget*>(siblings[i]);
      if (above != nullptr && !above->isWindow() && above->isVisible() && above->geometry().intersects(w->geometry())) {
        fits = false;
        break;
      }
    }
  }
  if (!fits) {
    leave();
    // Looked at once more when the screen has done moving its elements (a
    // new size moves them one by one, and one not yet moved may lie over
    // the label for a moment); not again for the same place.
    if (place != refusedAt_) {
      refusedAt_ = place;
      tryAgainSoon();
    }
    return false;
  }
  refusedAt_ = QRect();
  xcb_connection_t* c = connection();
  if (window_ == 0) {
    window_ = xcb_generate_id(c);
    // No background: the server leaves what lies there until we copy.
    const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, XCB_EVENT_MASK_EXPOSURE};
    note(xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, parent_, int16_t(place.x()), int16_t(place.y()),
                           uint16_t(place.width()), uint16_t(place.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                           XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values)
             .sequence);
    gc_ = xcb_generate_id(c);
    // A copy that asks for no exposure events of its own: nothing comes back.
    const uint32_t noExposures = 0;
    note(xcb_create_gc(c, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures).sequence);
    note(xcb_map_window(c, window_).sequence);
    placed_ = place;
  } else if (place != placed_) {
    if (place.size() != placed_.size()) freePixmaps();
    const uint32_t values[] = {uint32_t(place.x()), uint32_t(place.y()), uint32_t(place.width()),
                               uint32_t(place.height())};
    note(xcb_configure_window(
             c, window_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
             values)
             .sequence);
    placed_ = place;
  }
  shown_ = upload(laid);
  if (shown_ == 0) {
    leave();
    return false;
  }
  exposed();
  return true;
}

bool ServerPicture::ready() {
  QWidget* top = label_->window();
  QWindow* handle = top->windowHandle();
  if (handle == nullptr || handle->handle() == nullptr) {
    leave();
    return false;
  }
  if (surface_ != handle) {
    if (surface_ != nullptr) surface_->removeEventFilter(this);
    surface_ = handle;
    handle->installEventFilter(this);
  }
  const auto id = uint32_t(handle->winId());
  // A screen hidden keeps our window, unseen with its own: a picture set
  // meanwhile is copied when it is shown again (the server's exposure).
  if (window_ != 0 && id == parent_) {
    if (!top->isVisible() || label_->isVisible()) return true;
    leave();  // the label out of sight on a screen in sight
    return false;
  }
  // Started only once the window has been on the screen: its first pictures
  // come with its first paint, and nothing here holds its showing back.
  if (!label_->isVisible() || !handle->isExposed()) {
    waiting_ = true;  // until the window is on the screen
    return false;
  }
  waiting_ = false;
  if (window_ != 0) leave();  // a new window for the same screen
  xcb_connection_t* c = connection();
  if (id != parent_) {
    // The depth and visual of the window, asked once for each window.
    parent_ = 0;
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), &error);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    const bool fit = geometry != nullptr && attributes != nullptr && samePixels(c, geometry->depth, attributes->visual);
    if (geometry != nullptr) depth_ = geometry->depth;
    std::free(geometry);
    std::free(attributes);
    std::free(error);
    if (!fit) {
      failed_ = true;  // this display's pixels are not the toolkit's: painted by it for good
      return false;
    }
    parent_ = id;
  }
  return true;
}

uint32_t ServerPicture::upload(const QPixmap& laid) {
  const qint64 key = laid.cacheKey();
  for (const Sent& sent : pixmaps_) {
    if (sent.key == key) return sent.pixmap;
  }
  QImage image = laid.toImage();
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied &&
      image.format() != QImage::Format_ARGB32) {
    image = image.convertToFormat(QImage::Format_RGB32);
  }
  if (image.isNull() || image.bytesPerLine() != image.width() * 4) return 0;
  if (pixmaps_.size() >= kPixmapsKept) freePixmaps();
  xcb_connection_t* c = connection();
  const uint32_t pixmap = xcb_generate_id(c);
  note(xcb_create_pixmap(c, depth_, pixmap, window_, uint16_t(image.width()), uint16_t(image.height())).sequence);
  // In bands that each fit one request.
  const size_t room = size_t(xcb_get_maximum_request_length(c)) * 4 - 64;
  const int lines = std::max(1, int(room / size_t(image.bytesPerLine())));
  for (int top = 0; top < image.height(); top += lines) {
    const int band = std::min(lines, image.height() - top);
    note(xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc_, uint16_t(image.width()), uint16_t(band), 0,
                       int16_t(top), 0, depth_, uint32_t(band * image.bytesPerLine()), image.constScanLine(top))
             .sequence);
  }
  pixmaps_.push_back({key, pixmap});
  return pixmap;
}

void ServerPicture::exposed() {
  if (window_ == 0 || shown_ == 0) return;
  xcb_connection_t* c = connection();
  note(xcb_copy_area(c, shown_, window_, gc_, 0, 0, 0, 0, uint16_t(placed_.width()), uint16_t(placed_.height()))
           .sequence);
  flushSoon();
}

void ServerPicture::refused(int error, int request) {
  if (failed_) return;
  failed_ = true;
  std::fprintf(stderr,
               "rindel: the X server refused a picture of \"%s\" (error %d, request %d); the toolkit paints it "
               "from now on\n",
               qPrintable(label_->objectName()), error, request);
  leave();
}

void ServerPicture::freePixmaps() {
  xcb_connection_t* c = connection();
  for (const Sent& sent : pixmaps_) note(xcb_free_pixmap(c, sent.pixmap).sequence);
  pixmaps_.clear();
  shown_ = 0;
}

void ServerPicture::leave() {
  if (window_ == 0) return;
  if (xcb_connection_t* c = connection()) {
    freePixmaps();
    note(xcb_free_gc(c, gc_).sequence);
    note(xcb_destroy_window(c, window_).sequence);
    xcb_flush(c);
  }
  window_ = 0;
  gc_ = 0;
  shown_ = 0;
  placed_ = QRect();
  if (onLeft) onLeft();
}

bool ServerPicture::eventFilter(QObject* watched, QEvent* event) {
  if (watched == label_ && event->type() == QEvent::Hide && !label_->isVisibleTo(label_->window())) {
    leave();  // the label itself hidden: so is its picture
  } else if (watched == surface_ && event->type() == QEvent::PlatformSurface &&
             static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                 QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
    leave();  // before the server takes our window with its parent
    parent_ = 0;
  } else if (watched == surface_ && event->type() == QEvent::Expose && waiting_ && window_ == 0 && !failed_) {
    waiting_ = false;
    tryAgainSoon();
  }
  return false;
}

void ServerPicture::tryAgainSoon() {
  if (againDue_) return;
  againDue_ = true;
  QTimer::singleShot(0, this, [this] {
    againDue_ = false;
    if (tryAgain && !failed_) tryAgain();
  });
}

}  // namespace rindel::ui
