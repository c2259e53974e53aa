// The window sizes: every screen keeps its layout at 100, 150, 200 and 300 %,
// with text and pictures drawn at the real pixel size, and the full screen
// keeps the play screen's proportions.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QScreen>

#include <functional>
#include <set>

#include "ui/forms/st15_form.h"
#include "ui/forms/window_size.h"
#include "ui/kit/scaling.h"
#include "ui/settings/settings.h"
#include "ui_fixture.h"

namespace rindel::ui::testing {
namespace {

class WindowSize : public ScreensTest {
 protected:
  void TearDown() override {
    setScalePercent(100);
    ScreensTest::TearDown();
  }
  // A picture as the label shows it, device pixels and all.
  static QImage pixels(QLabel* label) { return label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32); }
};

// The default is the largest size whose versus window fits comfortably.
TEST(WindowSizeDefault, PicksTheLargestSizeThatFits) {
  const struct {
    QSize available;
    int percent;
  } cases[] = {
      {{800, 600}, 100},   {{1280, 1024}, 150}, {{1366, 740}, 150}, {{1920, 1080}, 200},
      {{2560, 1440}, 300}, {{3840, 2160}, 300}, {{640, 480}, 100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fittingScalePercent(c.available), c.percent) << c.available.width() << "x" << c.available.height();
  }
}

TEST_F(WindowSize, TwiceTheSizeIsTwiceEveryElementDrawnSharp) {
  openVersus();
  game().loadStage(Screen::Versus, 1);
  const QSize window = MainForm->size();
  ASSERT_TRUE(setScalePercent(200));
  EXPECT_EQ(MainForm->clientArea()->size(), QSize(2 * 657, 2 * 394));
  EXPECT_EQ(MainForm->size(), QSize(2 * 657, 2 * 394 + MainForm->menuBar()->height()));
  EXPECT_EQ(MainForm->menuBar()->font().pointSizeF(), QApplication::font().pointSizeF())
      << "menus keep the desktop's size";

  struct Element {
    const char* name;
    QRect at;  // at 200 %
  };
  for (const Element& e : {Element{"a11", {32, 464, 64, 48}}, Element{"Image67", {32, 704, 384, 48}},
                           Element{"scoreB", {672, 576, 192, 42}}, Element{"Label3", {640, 176, 32, 576}}}) {
    QWidget* w = child(MainForm->clientArea(), e.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry(), e.at) << e.name;
  }
  EXPECT_EQ(child<GameLabel>(MainForm->clientArea(), "scoreA")->font().pixelSize(), 42);

  // A cell's picture has twice the device pixels of the layout's, drawn from
  // its source at that size: the same as the set drawn for a display twice
  // as dense, not the 32 x 24 picture stretched.
  auto* cell = child<PictureLabel>(MainForm->clientArea(), "a11");
  const qreal ratio = PictureSet::instance().devicePixelRatio();
  EXPECT_EQ(cell->pixmap().size(), (QSizeF(64, 48) * ratio).toSize());
  const PictureSet dense(2 * ratio);
  EXPECT_EQ(pixels(cell), dense.picture(cell->shownPicture()).toImage().convertToFormat(QImage::Format_ARGB32));
  const QImage stretched = PictureSet::instance()
                               .picture(cell->shownPicture())
                               .toImage()
                               .scaled(cell->pixmap().size())
                               .convertToFormat(QImage::Format_ARGB32);
  EXPECT_NE(pixels(cell), stretched);

  // A cursor moved by the game stands where it belongs at this size.
  QTest::keyClick(MainForm, 'd');
  EXPECT_EQ(child(MainForm->clientArea(), "yajiA")->geometry(), QRect(2 * 112, 2 * 280, 64, 48));

  // Back at 100 % everything is where the layout puts it, cursor included.
  ASSERT_TRUE(setScalePercent(100));
  EXPECT_EQ(MainForm->size(), window);
  EXPECT_EQ(child(MainForm->clientArea(), "yajiA")->geometry(), QRect(112, 280, 32, 24));
  EXPECT_EQ(child(MainForm->clientArea(), "a11")->geometry(), QRect(16, 232, 32, 24));
  EXPECT_EQ(cell->pixmap().size(), (QSizeF(32, 24) * ratio).toSize());
}

// Dialogs and help screens take the size when they open; their texts are set
// at the scaled pixel size.
TEST_F(WindowSize, DialogsAndHelpScreensOpenAtTheChosenSize) {
  startTitle();
  ASSERT_TRUE(setScalePercent(150));
  struct Screen {
    QWidget* form;
    QSize layout;
  };
  for (const Screen& s : {Screen{Mw1Form, {329, 290}}, Screen{SlForm, {290, 290}}, Screen{ChForm, {506, 450}},
                          Screen{St15Form, {458, 427}}}) {
    s.form->show();
    EXPECT_EQ(s.form->size(), (QSizeF(s.layout) * 1.5).toSize()) << s.form->objectName().toStdString();
    s.form->hide();
  }
  Mw1Form->show();
  EXPECT_EQ(child<GameLabel>(Mw1Form, "Labell1")->font().pixelSize(), qRound(37 * 1.5));
  EXPECT_EQ(child(Mw1Form, "return1")->geometry(), QRect(192, 384, 113, 38));
  Mw1Form->hide();
}

// A size that is not offered is refused and changes nothing.
TEST_F(WindowSize, AnotherSizeIsRefused) {
  openVersus();
  const QSize before = MainForm->size();
  for (int percent : {0, 120, -100, 400}) {
    EXPECT_FALSE(setScalePercent(percent)) << percent;
    EXPECT_EQ(scalePercent(), 100);
    EXPECT_EQ(MainForm->size(), before);
  }
}

// The menu items choose the size; their marks follow it.
TEST_F(WindowSize, MenuItemsChooseTheSize) {
  openTraining();
  QAction* item = SubForm->item(QStringLiteral("size300"));
  ASSERT_NE(item, nullptr);
  item->trigger();
  EXPECT_EQ(scalePercent(), 300);
  EXPECT_EQ(SubForm->clientArea()->size(), QSize(3 * 449, 3 * 394));
  auto* sizes = SubForm->menuBar()->findChild<QMenu*>(QStringLiteral("sizesl"));
  ASSERT_NE(sizes, nullptr);
  emit sizes->aboutToShow();
  for (int percent : kScalePercents) {
    EXPECT_EQ(SubForm->item(QStringLiteral("size%1").arg(percent))->isChecked(), percent == 300) << percent;
  }
}

// The program ends with a play screen full screen (its window closed, a
// quit, a stop signal): the screens go without the full screen being undone
// on a screen already half gone.
TEST_F(WindowSize, TheProgramEndsWhileAPlayScreenIsFullScreen) {
  openVersus();
  QTest::keyClick(MainForm, Qt::Key_F11);
  ASSERT_TRUE(isShownFullScreen(*MainForm));
  time_.reset();
  screens_.reset();
}

// F11: as large as the screen allows below the menu bar, proportions kept and
// centred; F11 again gives the window back at the chosen size.
TEST_F(WindowSize, FullScreenFitsAndKeepsProportions) {
  openVersus();
  const QSize window = MainForm->size();
  QTest::keyClick(MainForm, Qt::Key_F11);
  ASSERT_TRUE(isShownFullScreen(*MainForm));
  const QRect screen = MainForm->screen()->geometry();
  EXPECT_EQ(MainForm->size(), screen.size());
  const int top = MainForm->menuBar()->height();
  const QRectF client = MainForm->clientArea()->geometry();
  const qreal scale = std::min(qreal(screen.width()) / 657, qreal(screen.height() - top) / 394);
  EXPECT_NEAR(client.width(), 657 * scale, 1.0);
  EXPECT_NEAR(client.height(), 394 * scale, 1.0);
  EXPECT_NEAR(client.center().x(), screen.width() / 2.0, 1.0);
  EXPECT_NEAR(client.center().y(), top + (screen.height() - top) / 2.0, 1.0);
  EXPECT_EQ(child<PictureLabel>(MainForm->clientArea(), "a11")->pixmap().size(),
            (QSizeF(32, 24) * scale * PictureSet::instance().devicePixelRatio()).toSize());

  QTest::keyClick(MainForm, Qt::Key_F11);
  EXPECT_FALSE(isShownFullScreen(*MainForm));
  EXPECT_EQ(MainForm->size(), window);
  EXPECT_EQ(MainForm->clientArea()->geometry(), QRect(QPoint(0, top), QSize(657, 394)));
}

// The stage clock's big digits stand whole inside their square at every
// size: no ink on the square's outer columns.
TEST_F(WindowSize, TrainingClockDigitsStandWhole) {
  openTraining();
  for (int percent : kScalePercents) {
    ASSERT_TRUE(setScalePercent(percent));
    for (const char* time : {"88", "95", "10", "5"}) {
      game().trainingView.stageTimeLabel = time;
      SubForm->sync();
      auto* label = child<GameLabel>(SubForm->clientArea(), "cantime");
      ASSERT_EQ(label->caption(), QString::fromLatin1(time));
      const QImage image = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
      for (int x : {0, image.width() - 1}) {
        for (int y = 0; y < image.height(); ++y) {
          ASSERT_EQ(QColor(image.pixel(x, y)), QColor(0, 255, 0)) << percent << "% " << time << " at " << x << "," << y;
        }
      }
    }
  }
}

// Pictures of every screen at every size for a look by eye. Not run by
// default: run ui_tests --gtest_also_run_disabled_tests
// --gtest_filter='*Screenshots*' on a real or virtual X display with
// RINDEL_SHOT_DIR naming the folder for the PNG files.
TEST_F(WindowSize, DISABLED_Screenshots) {
  const QString dir = qEnvironmentVariable("RINDEL_SHOT_DIR", QStringLiteral("."));
  auto shoot = [&](QWidget* form, const QString& name) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QTest::qWait(300);
    EXPECT_TRUE(form->screen()->grabWindow(0).save(QDir(dir).filePath(name + QStringLiteral("_screen.png"))));
    EXPECT_TRUE(form->grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
  };
  startTitle();
  screens_->clock().useManualTime();
  for (int percent : kScalePercents) {
    setScalePercent(percent);
    const QString p = QString::number(percent);
    MenuForm->hide();
    MenuForm->two1()->click();
    game().loadStage(Screen::Versus, 1);
    screens_->clock().advanceBy(2000);
    shoot(MainForm, QStringLiteral("versus_") + p);
    // The cues: a clear on side A, a refused key on side B's used-up slot.
    for (int r = 1; r <= 4; ++r) game().match.sideA.board.at(2, r) = Eye;
    game().match.sideA.landing(2) = 5;
    game().match.sideB.supply.count(3) = 9;
    screens_->clock().advanceBy(100);
    QTest::keyClick(MainForm, '5');
    shoot(MainForm, QStringLiteral("versus_cues_") + p);
    MainForm->hide();
    MenuForm->one1()->click();
    game().loadStage(Screen::Training, 1);
    screens_->clock().advanceBy(2000);
    shoot(SubForm, QStringLiteral("training_") + p);
    SubForm->hide();
    game().versusView.B.roundEnd = RoundEnd::WhatTimeUp;
    game().trainingView.A.roundEnd = RoundEnd::Overflow;
    for (auto [form, name] : {std::pair<QWidget*, const char*>{Mw1Form, "mw1"}, {SlForm, "sl"}, {ChForm, "ch"},
                              {St15Form, "st15"}, {TekuForm, "teku"}, {AboutBox, "about"}, {MenuForm, "title"},
                              {HelpForm, "help"}, {VhelpForm, "vhelp"}, {SousaForm, "sousa"}, {SwForm, "sw"},
                              {Mw2Form, "mw2"}}) {
      shoot(form, QString::fromLatin1(name) + QStringLiteral("_") + p);
      form->hide();
    }
  }
  setScalePercent(100);
  MenuForm->hide();
  MenuForm->two1()->click();
  game().loadStage(Screen::Versus, 1);
  screens_->clock().advanceBy(2000);
  MainForm->show();
  toggleFullScreen(*MainForm);
  shoot(MainForm, QStringLiteral("versus_full"));
  toggleFullScreen(*MainForm);
  MainForm->hide();
  MenuForm->one1()->click();
  SubForm->show();
  toggleFullScreen(*SubForm);
  shoot(SubForm, QStringLiteral("training_full"));
  toggleFullScreen(*SubForm);
}

// Only the sizes whose window fits are offered, on the screens players have;
// a size saved on a larger screen opens as the largest that fits this one.
TEST_F(WindowSize, OnlySizesThatFitAreOfferedAndASavedSizeFallsBack) {
  const struct {
    QSize screen;
    std::vector<int> offered;
  } cases[] = {
      {{1366, 768}, {100, 150}},
      {{1920, 1080}, {100, 150, 200}},
      {{3840, 2160}, {100, 150, 200, 300}},
  };
  openVersus();
  auto* sizes = MainForm->menuBar()->findChild<QMenu*>(QStringLiteral("sizesl"));
  ASSERT_NE(sizes, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen.width());
    EXPECT_EQ(offeredScalePercents(c.screen), c.offered);
    useScreen(c.screen);
    emit sizes->aboutToShow();
    std::vector<int> shown;
    for (int percent : kScalePercents) {
      if (MainForm->item(QStringLiteral("size%1").arg(percent))->isVisible()) shown.push_back(percent);
    }
    EXPECT_EQ(shown, c.offered);
    // The largest offered size really fits: its versus window with frame
    // and menu bar stays on the screen.
    setScalePercent(c.offered.back());
    EXPECT_LE(MainForm->width() + 8, c.screen.width());
    EXPECT_LE(MainForm->height() + 32, c.screen.height());
  }

  // 300 % was saved on a large screen; the next start is on a 1920 x 1080 one.
  MainForm->item(QStringLiteral("size300"))->trigger();
  useScreen(QSize(1920, 1080));
  SetUpWithout({});
  startTitle();
  EXPECT_EQ(scalePercent(), 200);
  EXPECT_EQ(screens_->settings().scalePercent(), 300) << "the player's own choice is kept for a larger screen";
}

// At the size chosen for a 1366 x 768 screen every screen fits on it, the
// tall help screens included: they open smaller than the chosen size rather
// than run off the bottom.
TEST_F(WindowSize, EveryScreenFitsAtTheSizeChosenForA1366x768Screen) {
  const QSize screen(1366, 768);
  const int percent = fittingScalePercent(screen);
  ASSERT_EQ(percent, 150);
  useScreen(screen);
  startTitle();
  ASSERT_TRUE(setScalePercent(percent));
  for (GameForm* form : std::initializer_list<GameForm*>{MenuForm, AboutBox, ChForm, HelpForm, Mw1Form, Mw2Form,
                                                         SlForm, SwForm, SousaForm, St15Form, TekuForm, VhelpForm,
                                                         MainForm, SubForm}) {
    SCOPED_TRACE(form->objectName().toStdString());
    form->show();
    EXPECT_LE(form->width() + 8, screen.width());
    EXPECT_LE(form->height() + 32, screen.height()) << "runs off the bottom of the screen";
    EXPECT_GE(form->scale(), 1.0);
    // The OK button, where there is one, is on the screen whole.
    if (QWidget* ok = form->findChild<QWidget*>(QStringLiteral("return1"))) {
      EXPECT_LE(ok->geometry().bottom(), form->height());
    }
    form->hide();
  }
  // The Techniques screen is the tallest: it opens below the chosen size.
  TekuForm->show();
  EXPECT_LT(TekuForm->scale(), 1.5);
  TekuForm->hide();
}

}  // namespace
}  // namespace rindel::ui::testing

namespace rindel::ui::testing {
namespace {

// The title's faces are laid on the screen's black once per picture, so a
// change repaints them alone: on screen they are still exactly the picture
// drawn over black, at every size, each time they change, and the screen
// under them is never painted for them.
// The pictures that change through an idle screen (the title's faces, the
// versus slots) are laid on the screen's black and painted opaque, alone:
// what shows is the picture drawn over black, at every size.
TEST_F(WindowSize, ThePicturesThatChangeWhileIdleLookAsTheirPictureOverBlack) {
  startTitle();
  // (The round's countdown runs out ten seconds after its start: the slots
  // are watched for six.)
  struct Case {
    std::function<GameForm*()> open;
    std::vector<const char*> names;
    int stepMs;  // between two looks
  };
  const Case cases[] = {
      {[]() -> GameForm* { return MenuForm; }, {"face1", "face2"}, 500},
      {[this]() -> GameForm* {
         openVersus();
         MainForm->item(QStringLiteral("stage1"))->trigger();
         return MainForm;
       },
       {"sa1", "sb6"},
       250},
  };
  for (const Case& c : cases) {
    GameForm* form = c.open();
    form->show();
    for (int percent : {100, 150, 200}) {
      SCOPED_TRACE(percent);
      ASSERT_TRUE(setScalePercent(percent));
      form->setScale(percent / 100.0);
      for (const char* name : c.names) {
        auto* label = form->findChild<PictureLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_TRUE(label->testAttribute(Qt::WA_OpaquePaintEvent)) << name;
        std::set<Pic> seen;
        for (int step = 0; step < 4; ++step) {
          const QPixmap picture = PictureSet::scaled(percent / 100.0).picture(label->shownPicture());
          QImage want((QSizeF(label->size()) * picture.devicePixelRatio()).toSize(), QImage::Format_ARGB32);
          want.setDevicePixelRatio(picture.devicePixelRatio());
          want.fill(Qt::black);
          {
            QPainter painter(&want);
            painter.drawPixmap(0, 0, picture);
          }
          const QRect area(label->mapTo(form, QPoint(0, 0)), label->size());
          const QImage shown = form->grab(area).toImage().convertToFormat(QImage::Format_ARGB32);
          EXPECT_EQ(shown, want) << name << " at step " << step;
          seen.insert(label->shownPicture());
          time().advance(c.stepMs);
        }
        EXPECT_GE(seen.size(), 2u) << name << " changed meanwhile";
      }
    }
    form->hide();
  }
}

}  // namespace
}  // namespace rindel::ui::testing

namespace rindel::ui::testing {
namespace {

// The title's faces are laid on the screen's black once per picture, so a
// change repaints them alone: on screen they are still exactly the picture
// drawn over black, at every size, each time they change, and the screen
// under them is never painted for them.
TEST_F(WindowSize, TheTitlesFacesLookAsTheirPictureOverBlack) {
  startTitle();
  MenuForm->show();
  for (int percent : {100, 150, 200}) {
    SCOPED_TRACE(percent);
    ASSERT_TRUE(setScalePercent(percent));
    MenuForm->setScale(percent / 100.0);
    for (const char* name : {"face1", "face2"}) {
      auto* face = MenuForm->findChild<PictureLabel*>(QString::fromLatin1(name));
      ASSERT_NE(face, nullptr);
      EXPECT_TRUE(face->testAttribute(Qt::WA_OpaquePaintEvent)) << name;
      std::set<Pic> seen;
      for (int step = 0; step < 4; ++step) {
        const QPixmap picture = PictureSet::scaled(percent / 100.0).picture(face->shownPicture());
        QImage want((QSizeF(face->size()) * picture.devicePixelRatio()).toSize(), QImage::Format_ARGB32);
        want.setDevicePixelRatio(picture.devicePixelRatio());
        want.fill(Qt::black);
        {
          QPainter painter(&want);
          painter.drawPixmap(0, 0, picture);
        }
        const QImage shown = MenuForm->grab(face->geometry()).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(shown, want) << name << " at step " << step;
        seen.insert(face->shownPicture());
        time().advance(500);
      }
      EXPECT_GE(seen.size(), 2u) << "the faces changed meanwhile";
    }
  }
}

// The title's large picture is kept by its label alone, in its parts that
// are not black once the screen is painted (none of its pixels is
// see-through): on screen it is still exactly the picture drawn over
// black, at every size and after each change.
TEST_F(WindowSize, TheTitlesLargePictureLooksAsItsDrawingOverBlack) {
  startTitle();
  MenuForm->show();
  auto* label = MenuForm->findChild<QLabel*>(QStringLiteral("Image1"));
  ASSERT_NE(label, nullptr);
  for (int percent : {150, 100, 200, 150}) {
    SCOPED_TRACE(percent);
    ASSERT_TRUE(setScalePercent(percent));
    MenuForm->setScale(percent / 100.0);
    const PictureSet drawings(PictureSet::instance().devicePixelRatio(), percent / 100.0);
    const QPixmap picture = drawings.extra(Extra::Title);
    QImage want((QSizeF(label->size()) * picture.devicePixelRatio()).toSize(), QImage::Format_ARGB32);
    want.setDevicePixelRatio(picture.devicePixelRatio());
    want.fill(Qt::black);
    {
      QPainter painter(&want);
      painter.drawPixmap(0, 0, picture);
    }
    // As first painted, and once the screen holds it in its parts.
    EXPECT_EQ(MenuForm->grab(label->geometry()).toImage().convertToFormat(QImage::Format_ARGB32), want);
    QCoreApplication::processEvents();
    EXPECT_TRUE(label->pixmap().isNull()) << "the whole picture is let go";
    EXPECT_EQ(MenuForm->grab(label->geometry()).toImage().convertToFormat(QImage::Format_ARGB32), want);
  }
}

}  // namespace
}  // namespace rindel::ui::testing
