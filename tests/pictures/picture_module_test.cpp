// Drawing from the sources is the SVG module's (librindel-svg.so): a start
// that finds every picture kept never loads it, the first picture that is
// not kept does; without it the pictures stay transparent, that is said
// once, nothing is kept, and the game goes on.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ui/pictures/picture_cache.h"
#include "ui/pictures/picture_set.h"
#include "tests/pictures/every_drawing.h"

namespace rindel::ui {
namespace {

bool svgModuleLoaded() {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find("/librindel-svg.so") != std::string::npos;
}

bool transparent(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) != 0) return false;
    }
  }
  return true;
}

// Each start is this test run again in a new process: the folders the
// first one made reach the others through the environment.
class FreshPictureProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (const char* shared = std::getenv("RINDEL_TEST_PICTURE_DIR")) {
      folder_ = QString::fromLocal8Bit(shared);
    } else {
      own_ = std::make_unique<QTemporaryDir>();
      folder_ = own_->path();
      qputenv("RINDEL_TEST_PICTURE_DIR", QFile::encodeName(folder_));
      first_ = true;
    }
    cache_ = folder_ + QStringLiteral("/pictures");
    before_ = picture_cache::folder();
  }
  void TearDown() override {
    picture_cache::setFolder(before_);
    if (first_) qunsetenv("RINDEL_TEST_PICTURE_DIR");
  }
  bool first_ = false;  // the test's own process, not a start it made
  QString folder_, cache_, before_;

 private:
  std::unique_ptr<QTemporaryDir> own_;
};

TEST_F(FreshPictureProcess, OnlyAPictureNotKeptLoadsTheModule) {
  if (first_) {
    picture_cache::setFolder(cache_);
    everyDrawing(PictureSet(1.0, 1.5));
  }
  EXPECT_EXIT(
      {
        picture_cache::setFolder(cache_);
        everyDrawing(PictureSet(1.0, 1.5));
        const bool keptOnly = svgModuleLoaded();
        PictureSet(1.0, 2.0).extra(Extra::Title);
        std::exit(!keptOnly && svgModuleLoaded() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

int warnings = 0;
std::string said;
void countWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  // The game's own messages (the toolkit may have others of its own).
  if (type != QtWarningMsg || !message.startsWith(QStringLiteral("rindel:"))) return;
  ++warnings;
  said = message.toStdString();
  std::fprintf(stderr, "%s\n", said.c_str());
}

// Missing, something that is not a library under its name, or a library
// that is not this game's picture module: the same for the player.
TEST_F(FreshPictureProcess, WithoutTheModuleThePicturesStayEmptySaidOnceAndNothingIsKept) {
  const struct {
    const char* what;
    const char* file;  // put in the folder under the module's name
  } cases[] = {
      {"missing", nullptr},
      {"a text file", "text"},
      {"another library", RINDEL_TEST_OTHER_MODULE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString modules = folder_ + QStringLiteral("/modules-") + QString::number(&c - cases);
    if (first_) {
      ASSERT_TRUE(QDir().mkpath(modules));
      const QString module = modules + QStringLiteral("/librindel-svg.so");
      if (c.file && std::string(c.file) == "text") {
        QFile text(module);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a library\n");
      } else if (c.file) {
        ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(c.file), module));
      }
    }
    EXPECT_EXIT(
        {
          qputenv("RINDEL_MODULE_DIR", QFile::encodeName(modules));
          picture_cache::setFolder(cache_ + QString::number(&c - cases));
          qInstallMessageHandler(countWarnings);
          const PictureSet set(1.0, 1.5);
          bool empty = true;
          for (const QPixmap& drawing : everyDrawing(set)) empty = empty && !drawing.isNull() && transparent(drawing);
          const bool sizes = set.extra(Extra::Title).size() == QSize(900, 324);
          const bool keptNothing = QDir(picture_cache::folder()).entryList(QDir::Files).isEmpty();
          std::exit(empty && sizes && keptNothing && warnings == 1 && said.find("librindel-svg.so") != std::string::npos
                        ? 0
                        : 1);
        },
        ::testing::ExitedWithCode(0), "pictures cannot be drawn.*librindel-svg.so");
  }
}

}  // namespace
}  // namespace rindel::ui
