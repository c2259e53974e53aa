// The title's faces shown by the X server itself (ui/kit/server_picture.h),
// on a real X server (Xvfb, started by on_xvfb.sh). The game's clock is
// moved by hand; only the X server's replies are waited for.
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdlib>

#include "tests/ui/ui_fixture.h"

namespace rindel::ui::testing {
namespace {

xcb_connection_t* x() { return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection(); }

// Until the server has done every request sent so far and every event it
// sent back has been handled (exposures, errors).
void settle() {
  for (int i = 0; i < 4; ++i) {
    std::free(xcb_get_input_focus_reply(x(), xcb_get_input_focus(x()), nullptr));
    QTest::qWait(15);
  }
}

// What the display shows where `window` lies, whatever is on top of it.
QImage onScreen(QWidget* window) {
  xcb_connection_t* c = x();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  auto* at = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, xcb_window_t(window->winId()), root, 0, 0),
                                             nullptr);
  if (at == nullptr) return {};
  const QSize size = (QSizeF(window->size()) * window->devicePixelRatio()).toSize();
  auto* image = xcb_get_image_reply(c,
                                    xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, at->dst_x, at->dst_y,
                                                  uint16_t(size.width()), uint16_t(size.height()), ~0u),
                                    nullptr);
  std::free(at);
  if (image == nullptr) return {};
  QImage shown = QImage(xcb_get_image_data(image), size.width(), size.height(), QImage::Format_RGB32).copy();
  std::free(image);
  return shown;
}

// The windows the server has inside `window` (the title has no native
// widgets of the toolkit: only the faces' own).
std::vector<xcb_window_t> windowsIn(QWidget* window, xcb_connection_t* c = x()) {
  auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(window->winId())), nullptr);
  if (tree == nullptr) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree);
  std::vector<xcb_window_t> found(children, children + xcb_query_tree_children_length(tree));
  std::free(tree);
  return found;
}

// How many pixmaps this program holds on the server.
int pixmapsHeld() {
  xcb_connection_t* c = x();
  auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 6, "PIXMAP"), nullptr);
  auto* reply = xcb_res_query_client_resources_reply(
      c, xcb_res_query_client_resources(c, xcb_get_setup(c)->resource_id_base), nullptr);
  int count = -1;
  if (atom != nullptr && reply != nullptr) {
    count = 0;
    const xcb_res_type_t* types = xcb_res_query_client_resources_types(reply);
    for (int i = 0; i < xcb_res_query_client_resources_types_length(reply); ++i) {
      if (types[i].resource_type == atom->atom) count = int(types[i].count);
    }
  }
  std::free(atom);
  std::free(reply);
  return count;
}

// Counts the paints the toolkit does of the widgets watched.
class Paints : public QObject {
 public:
  template <typename Widgets>
  explicit Paints(const Widgets& watched) {
    for (QWidget* w : watched) w->installEventFilter(this);
  }
  explicit Paints(std::initializer_list<QWidget*> watched) {
    for (QWidget* w : watched) w->installEventFilter(this);
  }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

class ServerPictures : public ScreensTest {
 protected:
  void TearDown() override {
    ScreensTest::TearDown();
    qunsetenv("RINDEL_NATIVE_PICTURES");
  }
  // A fresh program with the faces shown by the server or by the toolkit.
  void start(bool server) {
    qputenv("RINDEL_NATIVE_PICTURES", server ? "1" : "0");
    SetUpWithout({});
    startTitle();
    time().advance(500);  // the faces' first change once the window is there
    settle();
    face1 = child<PictureLabel>(MenuForm, "face1");
    face2 = child<PictureLabel>(MenuForm, "face2");
  }
  // The picture `label` shows, as it looks on the screen's black, in the
  // display's pixels.
  static QImage faceOnBlack(PictureLabel* label, Pic pic) {
    const QPixmap drawn = PictureSet::scaled(MenuForm->scale()).picture(pic);
    const qreal ratio = MenuForm->devicePixelRatio();
    QImage want((QSizeF(label->size()) * ratio).toSize(), QImage::Format_RGB32);
    want.setDevicePixelRatio(ratio);
    want.fill(Qt::black);
    {
      QPainter painter(&want);
      painter.drawPixmap(0, 0, drawn);
    }
    want.setDevicePixelRatio(1);
    return want;
  }
  static QImage part(const QImage& shot, QWidget* label) {
    const qreal ratio = MenuForm->devicePixelRatio();
    return shot.copy(QRect((QPointF(label->mapTo(MenuForm, QPoint(0, 0))) * ratio).toPoint(),
                           (QSizeF(label->size()) * ratio).toSize()));
  }
  // A message window opened over the left face, half covering it.
  static std::unique_ptr<QWidget> dialogOverTheLeftFace(PictureLabel* face) {
    auto dialog = std::make_unique<QWidget>(nullptr, Qt::Dialog);
    auto* layout = new QVBoxLayout(dialog.get());
    layout->addWidget(new QLabel(QStringLiteral("Rindel"), dialog.get()));
    const QPoint middle = face->mapToGlobal(QPoint(face->width() / 2, face->height() / 2));
    dialog->setGeometry(QRect(middle - QPoint(100, 40), QSize(200, 80)));
    return dialog;
  }

  PictureLabel* face1 = nullptr;
  PictureLabel* face2 = nullptr;
};

// The screen holds the same pixels whether the server or the toolkit shows
// the faces: over face changes at 100 %, 150 % and 125 % (sizes between
// whole pixels of the layout), with a dialog opened over a face and closed
// again, and with the title hidden and shown again. While the server shows
// them, a face change paints nothing through the toolkit.
TEST_F(ServerPictures, TheScreenLooksTheSameAsWhenTheToolkitPaintsTheFaces) {
  const char* shots = std::getenv("RINDEL_SHOT_DIR");
  auto play = [&](bool server) {
    start(server);
    std::vector<QImage> seen;
    auto keep = [&] {
      seen.push_back(onScreen(MenuForm));
      if (shots != nullptr) {
        seen.back().save(
            QStringLiteral("%1/%2-%3.png")
                .arg(QString::fromLocal8Bit(shots), server ? QStringLiteral("server") : QStringLiteral("toolkit"))
                .arg(seen.size()));
      }
    };
    auto look = [&](const char* what) {
      settle();
      keep();
      EXPECT_EQ(face1->shownByServer(), server) << what;
      EXPECT_EQ(face2->shownByServer(), server) << what;
      EXPECT_EQ(windowsIn(MenuForm).size(), server ? 2u : 0u) << what;
      EXPECT_EQ(part(seen.back(), face1), faceOnBlack(face1, face1->shownPicture())) << what;
      EXPECT_EQ(part(seen.back(), face2), faceOnBlack(face2, face2->shownPicture())) << what;
    };
    for (qreal scale : {1.0, 1.5, 1.25}) {
      SCOPED_TRACE(scale);
      MenuForm->setScale(scale);
      look("new size");
      Paints paints({face1, face2});
      for (int i = 0; i < 3; ++i) {
        time().advance(500);
        look("face change");
      }
      if (server) {
        EXPECT_EQ(paints.count, 0) << "the toolkit painted a face the server shows";
      } else {
        EXPECT_GT(paints.count, 0);
      }
      std::unique_ptr<QWidget> dialog = dialogOverTheLeftFace(face1);
      dialog->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
      settle();
      keep();  // the dialog over the face
      time().advance(500);
      dialog->close();
      look("dialog closed");
    }
    MenuForm->hide();
    time().advance(500);
    MenuForm->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(MenuForm));
    look("shown again");
    return seen;
  };
  const std::vector<QImage> server = play(true);
  const std::vector<QImage> toolkit = play(false);
  ASSERT_EQ(server.size(), toolkit.size());
  for (size_t i = 0; i < server.size(); ++i) {
    ASSERT_FALSE(server[i].isNull());
    EXPECT_TRUE(server[i] == toolkit[i]) << "shot " << i + 1;
  }
  EXPECT_FALSE(server[1] == server[2]) << "the faces never changed";
}

// Another program takes a face's window from under it: the server refuses
// the next copy, and the toolkit paints that face from then on, with the
// picture of the moment; the other face stays the server's.
TEST_F(ServerPictures, AFaceTheServerCanNoLongerShowIsPaintedByTheToolkit) {
  start(true);
  ASSERT_TRUE(face1->shownByServer());
  const std::vector<xcb_window_t> ours = windowsIn(MenuForm);
  ASSERT_EQ(ours.size(), 2u);
  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(other), 0);
  auto* place = xcb_get_geometry_reply(other, xcb_get_geometry(other, ours.front()), nullptr);
  ASSERT_NE(place, nullptr);
  PictureLabel* lost = place->x == qRound(face1->x() * MenuForm->devicePixelRatio()) ? face1 : face2;
  PictureLabel* kept = lost == face1 ? face2 : face1;
  std::free(place);
  xcb_destroy_window(other, ours.front());
  std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
  xcb_disconnect(other);
  for (int i = 0; i < 3; ++i) {
    time().advance(500);
    settle();
    const QImage shot = onScreen(MenuForm);
    EXPECT_FALSE(lost->shownByServer());
    EXPECT_TRUE(kept->shownByServer());
    EXPECT_EQ(part(shot, lost), faceOnBlack(lost, lost->shownPicture())) << i;
    EXPECT_EQ(part(shot, kept), faceOnBlack(kept, kept->shownPicture())) << i;
  }
}

// The slots of a versus round, shown by the server: a round left alone
// between a few keys, a refused key's red frame over a slot, and a pause
// over the boards, at 100 %, 150 % and 125 %. The screen holds the same
// pixels as when the toolkit paints the slots (a side's six as one row), and
// left alone the slots blink without the toolkit painting one.
TEST_F(ServerPictures, ARoundsSlotsLookTheSameAsWhenTheToolkitPaintsThem) {
  auto play = [&](bool server, qreal scale) {
    qputenv("RINDEL_NATIVE_PICTURES", server ? "1" : "0");
    SetUpWithout({});
    openVersus();
    MainForm->setScale(scale);
    MainForm->item(QStringLiteral("stage1"))->trigger();
    std::vector<PictureLabel*> offers;
    for (const char* name : {"sa1", "sa2", "sa3", "sa4", "sa5", "sa6", "sb1", "sb2", "sb3", "sb4", "sb5", "sb6"}) {
      offers.push_back(child<PictureLabel>(MainForm, name));
    }
    std::vector<QImage> seen;
    auto look = [&] {
      settle();
      seen.push_back(onScreen(MainForm));
    };
    auto idle = [&](int ms) {
      for (int t = 0; t < ms; t += 250) {
        time().advance(250);
        look();
      }
    };
    auto key = [&](char k) {
      QTest::keyClick(MainForm, k);
      look();
    };
    idle(1000);
    game().match.sideA.supply.count(3) = 9;  // a used-up slot: its key is refused
    key('s');
    EXPECT_TRUE(child<QWidget>(MainForm, "refusedA")->isVisible());
    if (server) {
      EXPECT_FALSE(offers[2]->shownByServer()) << "the refusal's frame lies over the slot";
    }
    idle(500);
    for (char k : {'a', 'd', 'd'}) {
      key(k);
      idle(500);
    }
    key('p');
    idle(1000);
    key('p');
    // Out of sight for a while (the slots go on changing) and shown again.
    MainForm->hide();
    time().advance(1250);
    MainForm->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(MainForm));
    look();
    Paints paints(offers);
    idle(1500);
    for (PictureLabel* slot : offers) EXPECT_EQ(slot->shownByServer(), server) << slot->objectName().toStdString();
    if (server) {
      EXPECT_EQ(windowsIn(MainForm).size(), 12u);
      EXPECT_EQ(paints.count, 0) << "the toolkit painted a slot the server shows";
    }
    return seen;
  };
  for (qreal scale : {1.0, 1.5, 1.25}) {
    SCOPED_TRACE(scale);
    const std::vector<QImage> server = play(true, scale);
    const std::vector<QImage> toolkit = play(false, scale);
    ASSERT_EQ(server.size(), toolkit.size());
    for (size_t i = 0; i < server.size(); ++i) {
      ASSERT_FALSE(server[i].isNull());
      EXPECT_TRUE(server[i] == toolkit[i]) << "shot " << i + 1;
      if (!(server[i] == toolkit[i]) && std::getenv("RINDEL_SHOT_DIR") != nullptr) {
        server[i].save(
            QStringLiteral("%1/round-server-%2.png").arg(qEnvironmentVariable("RINDEL_SHOT_DIR")).arg(i + 1));
        toolkit[i].save(
            QStringLiteral("%1/round-toolkit-%2.png").arg(qEnvironmentVariable("RINDEL_SHOT_DIR")).arg(i + 1));
      }
    }
    EXPECT_FALSE(server.front() == server[1]) << "the slots never blinked";
  }
}

// The pictures sent to the server are let go when the size changes and when
// the title goes: after sizes over and over, the server holds what one size
// needs, and nothing once the program's screens are gone.
TEST_F(ServerPictures, NoPictureIsLeftOnTheServer) {
  settle();
  const int before = pixmapsHeld();
  ASSERT_GE(before, 0);
  start(true);
  MenuForm->setScale(1.0);
  time().advance(1500);  // all three stills of each face shown
  settle();
  ASSERT_TRUE(face1->shownByServer());
  const int oneSize = pixmapsHeld();
  EXPECT_GT(oneSize, before);
  for (int round = 0; round < 3; ++round) {
    for (qreal scale : {1.5, 1.25, 2.0, 1.0}) {
      MenuForm->setScale(scale);
      time().advance(1500);
    }
    settle();
    ASSERT_TRUE(face1->shownByServer());
    EXPECT_EQ(pixmapsHeld(), oneSize) << "after round " << round + 1;
  }
  time_.reset();
  screens_.reset();
  settle();
  EXPECT_LE(pixmapsHeld(), before);
}

}  // namespace
}  // namespace rindel::ui::testing
