#include "ui/kit/kit.h"

#include <QPainter>

#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>
#include <exception>

#include "ui/kit/scaling.h"
#include "ui/kit/language.h"
#include "ui/kit/server_picture.h"
#include "ui/pictures/picture_set.h"

namespace rindel::ui {

void installGameFonts() {
  QFont::insertSubstitutions(kGameFontFamily, {QStringLiteral("IPAPGothic"), QStringLiteral("IPA P Gothic"),
                                               QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")});
}

QFont gameFont(int pixelHeight, bool bold) {
  QFont font(kGameFontFamily);
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

QColor qcolor(Color color) {
  switch (color) {
    case Color::Black: return QColor(0, 0, 0);
    case Color::White: return QColor(255, 255, 255);
    case Color::Red: return QColor(255, 0, 0);
    case Color::Lime: return QColor(0, 255, 0);
    case Color::Green: return QColor(0, 128, 0);
    case Color::Yellow: return QColor(255, 255, 0);
    case Color::Blue: return QColor(0, 0, 255);
    case Color::Navy: return QColor(0, 0, 128);
    case Color::Aqua: return QColor(0, 255, 255);
    case Color::Fuchsia: return QColor(255, 0, 255);
    case Color::Purple: return QColor(128, 0, 128);
    case Color::Teal: return QColor(0, 128, 128);
  }
  return QColor(0, 0, 0);
}

QString underlinedCaption(const QString& caption) {
  QString html;
  for (int i = 0; i < caption.size(); ++i) {
    const QChar ch = caption[i];
    if (ch == QLatin1Char('&') && i + 1 < caption.size()) {
      const QChar next = caption[++i];
      if (next == QLatin1Char('&')) {
        html += QStringLiteral("&amp;");
      } else {
        html += QStringLiteral("<u>") + QString(next).toHtmlEscaped() + QStringLiteral("</u>");
      }
    } else {
      html += QString(ch).toHtmlEscaped();
    }
  }
  return html;
}

GameLabel::GameLabel(QWidget* parent, const QString& name, QRect geometry, const QString& caption, Color text,
                     std::optional<Color> background, int pixelHeight, bool bold, Align align)
    : QLabel(parent), text_(text), background_(background) {
  setObjectName(name);
  setGeometry(geometry);
  setFont(gameFont(pixelHeight, bold));
  setAlignment((align == Align::Left    ? Qt::AlignLeft
                : align == Align::Right ? Qt::AlignRight
                                        : Qt::AlignHCenter) |
               Qt::AlignTop);
  setContentsMargins(0, 0, 0, 0);
  setMargin(0);
  setIndent(0);
  setWordWrap(false);
  setCaption(caption);
  restyle();
}

void GameLabel::setCaption(const QString& caption) {
  if (caption == caption_ && !text().isEmpty()) return;
  caption_ = caption;
  if (caption.contains(QLatin1Char('&'))) {
    setTextFormat(Qt::RichText);
    setText(underlinedCaption(caption));
  } else {
    setTextFormat(Qt::PlainText);
    setText(caption);
  }
}

void GameLabel::setBackground(std::optional<Color> background) {
  if (background == background_) return;
  background_ = background;
  restyle();
}

void GameLabel::setTextColor(Color text) {
  if (text == text_) return;
  text_ = text;
  restyle();
}

void GameLabel::restyle() {
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, qcolor(text_));
  if (background_) {
    pal.setColor(QPalette::Window, qcolor(*background_));
    setAutoFillBackground(true);
  } else {
    setAutoFillBackground(false);
  }
  setPalette(pal);
  update();
}

void fitToCaption(GameLabel* label, int room) {
  QFont font = label->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
  font.setStretch(QFont::AnyStretch);
  const QString text = QString(label->caption()).remove(QLatin1Char('&'));
  auto measure = [&text](const QFont& f) { return QFontMetrics(f).horizontalAdvance(text) + 2; };
  int width = measure(font);
  const QWidget* parent = label->parentWidget();
  const int limit = room > 0 ? room : parent != nullptr ? parent->width() - label->x() : width;
  if (width > limit && text.size() > 1) {
    // A pixel or two less between the letters, or narrower letters when
    // that is not enough.
    constexpr int kMostSpacing = 2;
    const int over = width - limit;
    if (over > kMostSpacing * text.size()) {
      font.setStretch(std::max(50, 100 * limit / width));
      width = measure(font);
    }
    if (width > limit) {
      font.setLetterSpacing(QFont::AbsoluteSpacing, -qreal((width - limit + text.size() - 1) / text.size()));
      width = measure(font);
    }
  }
  label->setFont(font);
  label->resize(width, label->height());
  label->setProperty(kFitsCaption, room);
}

namespace {

// Whether `picture` fills the whole `area` (in pixels) with opaque pixels:
// drawn over any background it shows itself alone.
bool coversOpaquely(const QPixmap& picture, QSize area) {
  if (picture.size() != area) return false;
  if (!picture.hasAlphaChannel()) return true;
  // (A picture set's pixmap holds an image: reading it shares its pixels.)
  const QImage image = picture.toImage();
  if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_ARGB32) return false;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(line[x]) != 255) return false;
    }
  }
  return true;
}

}  // namespace

PictureLabel::PictureLabel(QWidget* parent, const QString& name, QRect geometry, Pic picture)
    : QLabel(parent), picture_(Pic(-1)) {
  setObjectName(name);
  setGeometry(geometry);
  // A picture never changes the label's size: fixed, a new picture only
  // repaints the label and asks nothing of the screen's layout (the title's
  // faces change twice a second, a board's cells at every step). The
  // screen's scaling keeps it fixed at each size.
  setFixedSize(geometry.size());
  setContentsMargins(0, 0, 0, 0);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setPicture(picture);
}

// The server's picture goes before the label's parts do: nothing it does
// on leaving reaches a label half destroyed.
PictureLabel::~PictureLabel() { delete server_; }

void PictureLabel::setPicture(Pic picture) {
  if (picture == picture_) return;
  picture_ = picture;
  redraw();
}

void PictureLabel::redraw() {
  if (picture_ == kNoPicture) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    clear();  // the empty picture: what lies beneath shows through
    changed();
    return;
  }
  const QPixmap& source = PictureSet::scaled(scaleOf(this)).picture(picture_);
  if (!background_) {
    setPixmap(source);
    changed();
    return;
  }
  auto laid = laid_.find(source.cacheKey());
  if (laid == laid_.end()) {
    if (laid_.size() >= 32) laid_.clear();
    const qreal ratio = source.devicePixelRatio();
    const QSize area = (QSizeF(size()) * ratio).toSize();
    if (coversOpaquely(source, area)) {
      // Nothing of the background would show: the picture is its own
      // laying, and no second copy of its pixels is kept (the title's six
      // faces are 83 KB each at 150 %).
      laid = laid_.insert(source.cacheKey(), source);
    } else {
      // The label's whole area, at the picture's pixel density: the
      // background, and the picture over it from the top left as the label
      // itself would draw it.
      QPixmap pixmap(area);
      pixmap.setDevicePixelRatio(ratio);
      pixmap.fill(*background_);
      {
        QPainter painter(&pixmap);
        painter.drawPixmap(0, 0, source);
      }
      laid = laid_.insert(source.cacheKey(), pixmap);
    }
  }
  setAttribute(Qt::WA_OpaquePaintEvent, true);
  if (server_ != nullptr && server_->show(*laid)) {
    serverShown_ = *laid;
    return;
  }
  if (!serverShown_.isNull()) {
    // Painted here again: what was painted here last may be older.
    serverShown_ = QPixmap();
    update();
  }
  setPixmap(*laid);
  changed();
}

void PictureLabel::showFromServer() {
  if (server_ != nullptr || !background_) return;
  server_ = ServerPicture::forLabel(this);
  if (server_ == nullptr) return;
  server_->onLeft = [this] {
    if (serverShown_.isNull()) return;
    // The toolkit paints the label again, from the picture of the moment.
    const QPixmap shown = serverShown_;
    serverShown_ = QPixmap();
    setPixmap(shown);
    update();
  };
  server_->tryAgain = [this] { redraw(); };
}

void PictureLabel::paintedBy(QWidget* painter) {
  painter_ = painter;
  hide();
  changed();
}

void PictureLabel::changed() {
  if (painter_ != nullptr) painter_->update(QRect(geometry().topLeft() - painter_->geometry().topLeft(), size()));
}

void PictureLabel::paintEvent(QPaintEvent* event) {
  // Laid on its background the picture covers the whole label: one copy to
  // the top left, as the label would place it, without its frame, alignment
  // and style steps (the slots repaint twelve of these at every blink).
  if (background_ && testAttribute(Qt::WA_OpaquePaintEvent)) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, serverShown_.isNull() ? pixmap() : serverShown_);
    return;
  }
  QLabel::paintEvent(event);
}

void PictureLabel::setOpaqueOver(const QColor& background) {
  background_ = background;
  laid_.clear();
  redraw();
}

GameForm::GameForm(Screen id, const QString& caption, QSize client, Border border, QWidget* parent)
    : QDialog(parent), id_(id), client_(client) {
  setObjectName(QString::fromLatin1(formName(id)));
  setWindowTitle(caption);
  setFixedSize(client);
  setFont(gameFont(12));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);
  setWindowIcon(PictureSet::instance().programIcon());
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  if (border == Border::CloseBoxOnly) flags |= Qt::WindowSystemMenuHint;
  setWindowFlags(flags);
  setSizeGripEnabled(false);
}

void GameForm::showEvent(QShowEvent* event) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!scaleHeld_) setScale(showingScale());
  if (screen != nullptr && !scaleHeld_) centre(*this, screen->availableGeometry());
  QDialog::showEvent(event);
}

qreal GameForm::showingScale() const { return fittingScale(client_, screenArea(), scalePercent() / 100.0); }

void GameForm::centre(QWidget& window, const QRect& area) {
  // The window's own area is placed, not its frame: the frame is known only
  // once the window manager has framed the window, so placing the frame
  // would move every screen by its title bar the second time it is shown.
  window.setGeometry(QRect(area.center() - QPoint(window.width() / 2, window.height() / 2), window.size()));
}

void GameForm::done(int result) {
  if (isVisible() && closingHook) {
    const std::optional<bool> verdict = closingHook(this);
    if (verdict && !*verdict) return;
  }
  QDialog::done(result);
}


namespace {

void showError(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok);
  box.exec();
}

}  // namespace

void guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    showError(QString::fromUtf8(error.what()));
  } catch (...) {
    showError(QCoreApplication::translate("Rindel", "不明なエラーです"));
  }
}

}  // namespace rindel::ui
