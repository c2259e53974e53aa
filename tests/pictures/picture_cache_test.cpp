// The drawings kept in the cache folder: a start that takes a picture from
// there shows exactly the pixels the drawing would have made, at every size
// and density; an entry that is damaged, swapped or not a file is drawn
// again (and replaced where it can be); the folder stays within its bounds;
// and a first start writes nothing before it is told to.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "ui/pictures/picture_cache.h"
#include "ui/pictures/picture_set.h"
#include "tests/pictures/every_drawing.h"

namespace rindel::ui {
namespace {

// Points the cache at a folder of the test's own for as long as it lives.
class CacheFolder {
 public:
  CacheFolder() : before_(picture_cache::folder()), path_(dir_.path() + QStringLiteral("/pictures")) {
    picture_cache::setFolder(path_);
  }
  ~CacheFolder() { picture_cache::setFolder(before_); }
  const QString& path() const { return path_; }
  QStringList entries() const { return QDir(path_).entryList(QDir::Files | QDir::System, QDir::Name); }
  // Every file's inode: a file written anew gets another one.
  std::map<QString, ino_t> inodes() const {
    std::map<QString, ino_t> result;
    for (const QString& name : entries()) {
      struct stat info {};
      if (::lstat(QFile::encodeName(path_ + QLatin1Char('/') + name).constData(), &info) == 0)
        result[name] = info.st_ino;
    }
    return result;
  }

 private:
  QTemporaryDir dir_;
  QString before_;
  QString path_;
};

void expectSamePixels(const QPixmap& got, const QPixmap& want, const std::string& what) {
  EXPECT_EQ(got.devicePixelRatio(), want.devicePixelRatio()) << what;
  EXPECT_EQ(got.hasAlphaChannel(), want.hasAlphaChannel()) << what;
  const QImage a = got.toImage(), b = want.toImage();
  EXPECT_EQ(a.format(), b.format()) << what;
  EXPECT_TRUE(a == b) << what << ": the pixels differ";
}

// At each density and zoom the screens use, a set drawn from the sources,
// one that wrote what it drew and one that found it all kept are the same
// pixels; the set that found everything kept wrote nothing.
TEST(PictureCache, KeptDrawingsAreTheDrawingsThemselves) {
  const struct { qreal ratio, scale; } cases[] = {{1.0, 1.0}, {1.0, 1.5}, {1.0, 2.0}, {2.0, 1.0}, {2.0, 1.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE("ratio " + std::to_string(c.ratio) + ", scale " + std::to_string(c.scale));
    std::vector<QPixmap> drawn;
    {
      CacheFolder off;
      picture_cache::setFolder(QString());
      drawn = everyDrawing(PictureSet(c.ratio, c.scale));
    }
    CacheFolder folder;
    const PictureSet first(c.ratio, c.scale);
    const std::vector<QPixmap> written = everyDrawing(first);
    const auto kept = folder.inodes();
    EXPECT_GE(kept.size(), std::size_t(kLastPicture)) << "one entry a drawing";

    const PictureSet second(c.ratio, c.scale);
    const std::vector<QPixmap> found = everyDrawing(second);
    EXPECT_EQ(folder.inodes(), kept) << "a kept drawing was drawn and written again";
    ASSERT_EQ(found.size(), drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      expectSamePixels(written[i], drawn[i], "written #" + std::to_string(i));
      expectSamePixels(found[i], drawn[i], "kept #" + std::to_string(i));
    }
  }
}

// What the toolkit draws from the source straight onto a transparent
// pixmap, at the pixmap's density, is what the set hands out.
TEST(PictureCache, DrawingsAreTheSourcesDrawnOntoATransparentPixmap) {
  const struct {
    Extra extra;
    const char* file;
    QSize size;
    qreal ratio, scale;
  } cases[] = {
      {Extra::Title, "title", {600, 216}, 1.0, 1.5},
      {Extra::ArrowRight, "arrow_right", {32, 32}, 2.0, 1.0},
      {Extra::ButtonTwo, "button_two", {24, 24}, 1.0, 2.0},
  };
  CacheFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    QPixmap direct((QSizeF(c.size) * c.scale * c.ratio).toSize());
    direct.setDevicePixelRatio(c.ratio);
    direct.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(c.file)));
    ASSERT_TRUE(renderer.isValid());
    {
      QPainter painter(&direct);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(c.size) * c.scale));
    }
    expectSamePixels(PictureSet(c.ratio, c.scale).extra(c.extra), direct, "drawn");
    expectSamePixels(PictureSet(c.ratio, c.scale).extra(c.extra), direct, "kept");
  }
}

// One entry, then something done to it: the next set draws the picture
// again, the same pixels, and a plain file at the path is a good entry again.
TEST(PictureCache, ADamagedEntryIsDrawnAgainAndReplaced) {
  auto flipByte = [](qint64 (*where)(qint64 size)) {
    return [where](const QString& path, const QString&) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      QByteArray bytes = file.readAll();
      bytes[where(bytes.size())] = char(bytes[where(bytes.size())] ^ 0x20);
      file.seek(0);
      file.write(bytes);
    };
  };
  auto cutTo = [](qint64 (*length)(qint64 size)) {
    return [length](const QString& path, const QString&) {
      ASSERT_TRUE(QFile::resize(path, length(QFileInfo(path).size())));
    };
  };
  const struct {
    const char* what;
    std::function<void(const QString& entry, const QString& other)> damage;
    bool replaced;
  } cases[] = {
      {"emptied", cutTo([](qint64) { return qint64(0); }), true},
      {"cut in its head", cutTo([](qint64) { return qint64(12); }), true},
      {"cut by one byte", cutTo([](qint64 size) { return size - 1; }), true},
      {"a byte longer",
       [](const QString& path, const QString&) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::Append));
         file.write("x", 1);
       },
       true},
      {"its first byte changed", flipByte([](qint64) { return qint64(0); }), true},
      {"a byte of its name changed", flipByte([](qint64) { return qint64(40); }), true},
      {"its last pixel changed", flipByte([](qint64 size) { return size - 1; }), true},
      {"a pixel in the middle changed", flipByte([](qint64 size) { return size / 2 + 17; }), true},
      {"another picture's entry of the same size in its place",
       [](const QString& path, const QString& other) {
         ASSERT_TRUE(QFile::remove(path));
         ASSERT_TRUE(QFile::copy(other, path));
       },
       true},
      {"a link to a good copy of it",
       [](const QString& path, const QString&) {
         ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".copy")));
         ASSERT_TRUE(QFile::link(path + QStringLiteral(".copy"), path));
       },
       true},
      {"a pipe in its place",
       [](const QString& path, const QString&) {
         ASSERT_TRUE(QFile::remove(path));
         ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
       },
       true},
      {"a folder in its place",
       [](const QString& path, const QString&) {
         ASSERT_TRUE(QFile::remove(path));
         ASSERT_TRUE(QDir().mkdir(path));
       },
       false},
  };
  QPixmap drawn;
  {
    CacheFolder off;
    picture_cache::setFolder(QString());
    drawn = PictureSet(1.0).extra(Extra::ButtonOne);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CacheFolder folder;
    PictureSet(1.0).extra(Extra::ButtonTwo);
    const QStringList others = folder.entries();
    ASSERT_EQ(others.size(), 1);
    PictureSet(1.0).extra(Extra::ButtonOne);
    QStringList entries = folder.entries();
    entries.removeAll(others.front());
    ASSERT_EQ(entries.size(), 1);
    const QString entry = folder.path() + QLatin1Char('/') + entries.front();
    c.damage(entry, folder.path() + QLatin1Char('/') + others.front());
    if (::testing::Test::HasFatalFailure()) return;

    expectSamePixels(PictureSet(1.0).extra(Extra::ButtonOne), drawn, "after the damage");
    const QFileInfo after(entry);
    EXPECT_EQ(after.isFile() && !after.isSymLink(), c.replaced);
    if (c.replaced) {
      // Good again: the next set takes it as it is.
      const auto kept = folder.inodes();
      expectSamePixels(PictureSet(1.0).extra(Extra::ButtonOne), drawn, "from the new entry");
      EXPECT_EQ(folder.inodes(), kept);
    }
  }
}

// A first start holds its writes until its window is on the screen; what
// it drew meanwhile is written then.
TEST(PictureCache, HeldWritesWaitUntilReleased) {
  CacheFolder folder;
  picture_cache::holdWrites();
  const PictureSet set(1.0, 1.5);
  set.extra(Extra::Title);
  set.picture(faceStill(1, 'a'));
  EXPECT_TRUE(folder.entries().isEmpty());
  picture_cache::releaseWrites();
  EXPECT_EQ(folder.entries().size(), 2);
  // From now on each drawing is written at once.
  set.picture(faceStill(2, 'a'));
  EXPECT_EQ(folder.entries().size(), 3);
}

// However full the folder is, a new entry finds room: the oldest files go
// until the count and the bytes are within bounds.
TEST(PictureCache, TheFolderStaysWithinItsBounds) {
  const struct {
    const char* what;
    int files;
    qint64 bytesEach;
  } cases[] = {
      {"as many entries as it may hold", picture_cache::kMaxEntries, 16},
      {"one file as large as the folder may be", 1, picture_cache::kMaxBytes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CacheFolder folder;
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    const auto now = std::filesystem::file_time_type::clock::now();
    for (int i = 0; i < c.files; ++i) {
      const QString name = folder.path() + QStringLiteral("/old-%1.px").arg(i, 4, 10, QLatin1Char('0'));
      QFile file(name);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      ASSERT_TRUE(file.resize(c.bytesEach));  // sparse: takes no room
      file.close();
      std::filesystem::last_write_time(QFile::encodeName(name).toStdString(), now - std::chrono::hours(c.files - i));
    }
    PictureSet(1.0).extra(Extra::ButtonOne);
    const QStringList entries = folder.entries();
    qint64 bytes = 0;
    for (const QString& name : entries) bytes += QFileInfo(folder.path() + QLatin1Char('/') + name).size();
    EXPECT_LE(entries.size(), picture_cache::kMaxEntries);
    EXPECT_LE(bytes, picture_cache::kMaxBytes);
    EXPECT_TRUE(entries.filter(QStringLiteral("button_one")).size() == 1);
    if (c.files > 1) {
      EXPECT_FALSE(entries.contains(QStringLiteral("old-0000.px")));  // the oldest went
      EXPECT_TRUE(entries.contains(QStringLiteral("old-%1.px").arg(c.files - 1, 4, 10, QLatin1Char('0'))));
    }
  }
}

}  // namespace
}  // namespace rindel::ui
