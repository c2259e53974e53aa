#pragma once
#include <QDialog>
#include <QColor>
#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/match/frontend.h"
#include "core/match/view.h"

namespace rindel::ui {

// The game's font. The screens ask for "ＭＳ Ｐゴシック"; installGameFonts()
// substitutes IPA P Gothic, which draws the same captions at the same heights.
inline const QString kGameFontFamily = QStringLiteral("ＭＳ Ｐゴシック");
void installGameFonts();
QFont gameFont(int pixelHeight, bool bold = false);

QColor qcolor(Color color);

// A caption with "&" marks the next letter as its accelerator. Labels show
// that letter underlined without registering a shortcut of their own (a
// buddy label's Alt shortcut would collide with the menus').
QString underlinedCaption(const QString& caption);

enum class Align { Left, Center, Right };

// A fixed-size text label: it never grows with its text. With no background
// colour it is transparent.
class GameLabel : public QLabel {
 public:
  GameLabel(QWidget* parent, const QString& name, QRect geometry, const QString& caption, Color text,
            std::optional<Color> background, int pixelHeight, bool bold, Align align = Align::Center);
  void setCaption(const QString& caption);
  QString caption() const { return caption_; }
  void setBackground(std::optional<Color> background);  // nullopt: transparent
  void setTextColor(Color text);
  std::optional<Color> background() const { return background_; }

 private:
  void restyle();
  QString caption_;
  Color text_;
  std::optional<Color> background_;
};

// A label as wide as its caption, like the layouts' self-sizing labels: its
// text is never cut. A caption that would grow past `room` pixels (0: the
// right edge of its parent) is set a little tighter instead. Captioned
// anew, it fits again.
void fitToCaption(GameLabel* label, int room = 0);
inline constexpr const char* kFitsCaption = "fitsCaption";
// A message box of the game keeps the engine's message here (its identifier
// and arguments), so that it can be worded again in another language.
inline constexpr const char* kGameMessage = "gameMessage";

class ServerPicture;

// A 32 x 24 (or any size) element that shows a copy of a catalogue picture.
class PictureLabel : public QLabel {
 public:
  PictureLabel(QWidget* parent, const QString& name, QRect geometry, Pic picture);
  ~PictureLabel() override;
  void setPicture(Pic picture);
  Pic shownPicture() const { return picture_; }
  // Shows the picture again, drawn for the screen's present size.
  void redraw();
  // The label stands on a plain `background` and nothing else: each picture
  // is laid on it once, so a new picture repaints the label alone, with one
  // opaque copy (the title's faces, twice a second). It looks exactly as
  // the picture drawn over that background.
  void setOpaqueOver(const QColor& background);
  // The label is drawn by `painter`, a widget lying where it lies (a row of
  // such labels painted together): it stays hidden, and each change of its
  // picture repaints its area of `painter`.
  void paintedBy(QWidget* painter);
  // Laid on its background, on an X display, the label's pictures are shown
  // by the X server (ui/kit/server_picture.h): a new picture is one copy
  // there, and the toolkit paints nothing. Elsewhere nothing changes.
  void showFromServer();
  bool shownByServer() const { return !serverShown_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Pic picture_;
  void changed();
  std::optional<QColor> background_;
  QHash<qint64, QPixmap> laid_;  // by the source picture's cache key
  QWidget* painter_ = nullptr;
  ServerPicture* server_ = nullptr;
  QPixmap serverShown_;  // what the server shows, painted here when the toolkit asks (a grab)
};

enum class Border { CloseBoxOnly, Dialog };

// One of the fifteen screens: a fixed client size, a caption, a border and
// the program icon; black unless told otherwise. Centred when shown.
class GameForm : public QDialog {
 public:
  GameForm(Screen id, const QString& caption, QSize client, Border border, QWidget* parent = nullptr);
  Screen formId() const { return id_; }

  // Every closing of a shown screen (OK, the close box, Escape) asks this
  // first: false keeps the screen open, nothing means the screen is not one
  // the navigation opened and closes as it would by itself. The screen set
  // puts its navigation here, so a modal screen's closing is an input like
  // any other.
  static inline std::function<std::optional<bool>(GameForm*)> closingHook;
  void done(int result) override;

  // The screen at `scale` times its layout's size: every element keeps its
  // place, fonts are set at the scaled pixel size and pictures are drawn at
  // the real pixel size. Menus keep the desktop's size. A screen takes the
  // program's window size (scalePercent()) whenever it is shown.
  qreal scale() const { return scale_; }
  void setScale(qreal scale);
  // The scale showing the screen gives it now: the window size chosen, or
  // less when the screen would not fit.
  qreal showingScale() const;
  // While set, showing the screen leaves its scale alone (the full screen).
  void holdScale(bool hold) { scaleHeld_ = hold; }
  bool scaleHeld() const { return scaleHeld_; }
  // Centres a window's client area (not its frame) in `area`.
  static void centre(QWidget& window, const QRect& area);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct ScaleMemory;
  Screen id_;
  QSize client_;
  qreal scale_ = 1.0;
  bool scaleHeld_ = false;
  std::shared_ptr<ScaleMemory> memory_;  // the layout's sizes, noted at the first change of scale
};

// The program's error policy: an exception escaping a handler or a periodic
// task ends that handler, its text is shown in a message box, and the game
// goes on.
void guarded(const std::function<void()>& handler);

}  // namespace rindel::ui
