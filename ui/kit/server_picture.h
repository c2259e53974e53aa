#pragma once
#include <QObject>
#include <QPixmap>
#include <QRect>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

namespace rindel::ui {

// On an X display, a label whose picture changes while the game is idle
// (the title's faces and a round's slots, twice a second) shows it from the
// X server itself: each picture is sent to the server once, as a pixmap of
// its own, and a change of picture is one copy there into a small window
// lying where the label lies. The toolkit then neither paints the label
// into the window's image nor sends that image to the server again, which
// is most of what an idle repaint costs. Everywhere else (another platform,
// RINDEL_NATIVE_PICTURES=0, a display the pictures cannot be shown on pixel
// for pixel, something of the screen lying over the label, anything the
// server refuses) the label is painted by the toolkit as any other.
class ServerPicture : public QObject {
 public:
  // The server picture of `label`, owned by it, or null where none is to be
  // had (not on X11, or switched off).
  static ServerPicture* forLabel(QWidget* label);
  // Whether labels would have one here.
  static bool available();
  ~ServerPicture() override;

  // Shows `laid`, a picture that covers the label with opaque pixels at its
  // pixel size. False when the toolkit must paint it instead: the label is
  // not on the screen yet, something of its screen lies over it, its size
  // is not a whole number of the display's pixels, or the server refused
  // something before.
  bool show(const QPixmap& laid);
  // Called when the server stops showing the label's picture after show()
  // said it would (the label hidden, its window gone, an error of the
  // server): the toolkit paints the label again.
  std::function<void()> onLeft;
  // Called when show() said no for a moment only (the window not yet on the
  // screen, the screen's elements moving): the label shows its picture again.
  std::function<void()> tryAgain;

  // (The X event filter's side.)
  uint32_t window() const { return window_; }
  bool sent(uint32_t sequence) const;
  void exposed();
  void refused(int error, int request);
  void elementChanged(QWidget* element);  // shown, hidden, moved or raised

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit ServerPicture(QWidget* label);
  bool ready();  // the window there and fit for it
  void leave();  // the server's window and pixmaps go
  void freePixmaps();
  uint32_t upload(const QPixmap& laid);
  void note(uint32_t sequence);
  void tryAgainSoon();

  struct Sent {
    qint64 key;
    uint32_t pixmap;
  };
  QWidget* label_;
  QObject* surface_ = nullptr;  // the top-level window watched for its end
  uint32_t parent_ = 0;         // the top-level's X window
  uint32_t window_ = 0;         // ours, inside it
  uint32_t gc_ = 0;
  uint8_t depth_ = 0;
  QRect placed_;          // where our window lies, in the display's pixels
  QRect refusedAt_;       // where something lay over the label, looked at again once
  bool waiting_ = false;  // for the window to be exposed
  bool againDue_ = false;
  uint32_t shown_ = 0;  // the pixmap on show
  std::vector<Sent> pixmaps_;
  std::deque<uint32_t> sequences_;  // of our latest requests, for the errors they may bring
  bool failed_ = false;
};

}  // namespace rindel::ui
