#include "ui/pictures/picture_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

namespace rindel::ui::picture_cache {
namespace {

// The entry's layout: the magic, the key's length and bytes, the width and
// height in pixels, the pixels' checksum, then the pixels, row after row,
// four bytes each, in this computer's byte order (the cache never leaves it).
constexpr char kMagic[8] = {'R', 'N', 'D', 'L', 'P', 'X', '0', '1'};
constexpr qsizetype kMaxKey = 1024;
// A drawing is at most the title at 300 % on a display of ratio 3.
constexpr qint64 kMaxPixels = 6000LL * 2000LL;

struct Header {
  std::uint32_t keyLength;
  std::uint32_t width;
  std::uint32_t height;
  std::uint64_t checksum;
};

std::uint64_t fnv(std::uint64_t hash, const unsigned char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
  return hash;
}

// Four words of eight bytes at a time, each mixed on its own lane: a cut,
// a flipped bit or a run of zeros changes it, and a title's megabyte takes
// a tenth of a millisecond.
std::uint64_t checksum(const unsigned char* bytes, std::size_t size) {
  constexpr std::uint64_t kPrime = 0x100000001b3ULL;
  std::uint64_t lanes[4] = {0xcbf29ce484222325ULL, 0x84222325cbf29ce4ULL, 0x9e3779b97f4a7c15ULL, 0xc2b2ae3d27d4eb4fULL};
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    for (int lane = 0; lane < 4; ++lane) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i + 8 * lane, 8);
      lanes[lane] = (lanes[lane] ^ word) * kPrime;
      lanes[lane] ^= lanes[lane] >> 29;
    }
  }
  std::uint64_t hash = size;
  for (std::uint64_t lane : lanes) hash = (hash ^ lane) * kPrime;
  return fnv(hash, bytes + i, size - i);
}

QByteArray hex(std::uint64_t value) { return QByteArray::number(qulonglong(value), 16).rightJustified(16, '0'); }

QString defaultFolder() {
  const QByteArray xdg = qgetenv("XDG_CACHE_HOME");
  if (xdg.startsWith('/')) return QString::fromLocal8Bit(xdg) + QStringLiteral("/rindel/pictures");
  const QByteArray home = qgetenv("HOME");
  if (!home.isEmpty()) return QString::fromLocal8Bit(home) + QStringLiteral("/.cache/rindel/pictures");
  return QString();
}

std::optional<QString>& chosenFolder() {
  static std::optional<QString> chosen;
  return chosen;
}

bool readAll(int fd, void* into, std::size_t size) {
  auto* at = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t got = ::read(fd, at, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    size -= std::size_t(got);
  }
  return true;
}

// Makes room for `adding` bytes: the oldest entries go first (and pieces
// of writes that were cut, which are never read).
void prune(const std::filesystem::path& dir, std::uintmax_t adding) {
  struct Entry {
    std::filesystem::path path;
    std::filesystem::file_time_type written;
    std::uintmax_t bytes;
  };
  std::vector<Entry> entries;
  std::uintmax_t total = 0;
  std::error_code ec;
  for (const auto& item : std::filesystem::directory_iterator(dir, ec)) {
    std::error_code itemEc;
    if (!item.is_regular_file(itemEc)) continue;
    const std::uintmax_t bytes = item.file_size(itemEc);
    if (itemEc) continue;
    entries.push_back({item.path(), item.last_write_time(itemEc), bytes});
    total += bytes;
  }
  if (entries.size() < std::size_t(kMaxEntries) && total + adding <= std::uintmax_t(kMaxBytes)) return;
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.written < b.written; });
  std::size_t count = entries.size();
  for (const Entry& entry : entries) {
    if (count < std::size_t(kMaxEntries) && total + adding <= std::uintmax_t(kMaxBytes)) break;
    if (std::filesystem::remove(entry.path, ec)) {
      total -= entry.bytes;
      --count;
    }
  }
}

}  // namespace

QByteArray key(const QString& name, const QByteArray& source, QSize pixels, QSize drawn, qreal ratio, qreal scale) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(source.constData());
  QByteArray text = QByteArrayLiteral("rindel picture 1\n");
  text += name.toUtf8() + '\n';
  text += hex(fnv(0xcbf29ce484222325ULL, bytes, std::size_t(source.size()))) + ' ' + QByteArray::number(source.size()) + '\n';
  text += QByteArray::number(pixels.width()) + 'x' + QByteArray::number(pixels.height()) + " drawn " +
          QByteArray::number(drawn.width()) + 'x' + QByteArray::number(drawn.height()) + '\n';
  text += "ratio " + QByteArray::number(ratio, 'g', 17) + " scale " + QByteArray::number(scale, 'g', 17) + '\n';
  // Another toolkit may draw the same source with other pixels; a home
  // folder shared with a computer of the other byte order reads them apart.
  text += QByteArray("Qt ") + qVersion() + (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? " little" : " big") + " endian\n";
  return text;
}

QString folder() {
  std::optional<QString>& chosen = chosenFolder();
  if (!chosen) chosen = defaultFolder();
  return *chosen;
}

void setFolder(const QString& folder) { chosenFolder() = folder; }

QString entryPath(const QString& folder, const QByteArray& key, QSize pixels) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(key.constData());
  const QByteArray hash = hex(fnv(0xcbf29ce484222325ULL, bytes, std::size_t(key.size())));
  QString name = QString::fromUtf8(key.mid(key.indexOf('\n') + 1));
  name.truncate(name.indexOf(QLatin1Char('\n')));
  return folder + QLatin1Char('/') + name + QLatin1Char('-') + QString::number(pixels.width()) + QLatin1Char('x') +
         QString::number(pixels.height()) + QLatin1Char('-') + QString::fromLatin1(hash) + QStringLiteral(".px");
}

QImage load(const QByteArray& key, QSize pixels) {
  const QString dir = folder();
  if (dir.isEmpty() || pixels.isEmpty() || qint64(pixels.width()) * pixels.height() > kMaxPixels || key.size() > kMaxKey)
    return QImage();
  const QByteArray path = QFile::encodeName(entryPath(dir, key, pixels));
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return QImage();
  QImage image;
  struct stat info {};
  const std::size_t pixelBytes = std::size_t(pixels.width()) * std::size_t(pixels.height()) * 4;
  const std::size_t expected = sizeof kMagic + sizeof(Header) + std::size_t(key.size()) + pixelBytes;
  char magic[sizeof kMagic];
  Header header{};
  QByteArray storedKey(key.size(), Qt::Uninitialized);
  // Only a plain file of exactly the expected length, with this key and
  // these pixels, is used.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && std::size_t(info.st_size) == expected &&
      readAll(fd, magic, sizeof magic) && std::memcmp(magic, kMagic, sizeof magic) == 0 &&
      readAll(fd, &header, sizeof header) && header.keyLength == std::uint32_t(key.size()) &&
      header.width == std::uint32_t(pixels.width()) && header.height == std::uint32_t(pixels.height()) &&
      readAll(fd, storedKey.data(), std::size_t(key.size())) && storedKey == key) {
    image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || std::size_t(image.sizeInBytes()) != pixelBytes || !readAll(fd, image.bits(), pixelBytes) ||
        checksum(image.constBits(), pixelBytes) != header.checksum) {
      image = QImage();
    }
  }
  ::close(fd);
  return image;
}

namespace {

struct Waiting {
  QByteArray key;
  QImage image;
};

struct Writes {
  bool held = false;
  std::vector<Waiting> waiting;
  qint64 waitingBytes = 0;
};

Writes& writes() {
  static Writes state;
  return state;
}

bool writeAll(int fd, const void* from, std::size_t size) {
  const auto* at = static_cast<const char*>(from);
  while (size > 0) {
    const ssize_t put = ::write(fd, at, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    at += put;
    size -= std::size_t(put);
  }
  return true;
}

void write(const QString& dir, const QByteArray& key, const QImage& image) {
  if (!QDir().mkpath(dir)) return;
  const std::size_t pixelBytes = std::size_t(image.sizeInBytes());
  prune(std::filesystem::path(QFile::encodeName(dir).toStdString()),
        sizeof kMagic + sizeof(Header) + std::size_t(key.size()) + pixelBytes);
  const Header header{std::uint32_t(key.size()), std::uint32_t(image.width()), std::uint32_t(image.height()),
                      checksum(image.constBits(), pixelBytes)};
  // Written beside the entry and renamed over it: another copy of the game
  // starting now reads the whole entry or none. Not synced to the disk: an
  // entry a power cut spoilt fails its checks and is drawn again.
  const QByteArray path = QFile::encodeName(entryPath(dir, key, image.size()));
  const QByteArray part = path + ".part" + QByteArray::number(qint64(::getpid()));
  const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return;
  const bool written = writeAll(fd, kMagic, sizeof kMagic) && writeAll(fd, &header, sizeof header) &&
                       writeAll(fd, key.constData(), std::size_t(key.size())) &&
                       writeAll(fd, image.constBits(), pixelBytes);
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(part.constData(), path.constData()) != 0) ::unlink(part.constData());
}

}  // namespace

void store(const QByteArray& key, const QImage& image) {
  const QString dir = folder();
  if (dir.isEmpty() || image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied ||
      qint64(image.width()) * image.height() > kMaxPixels || key.size() > kMaxKey ||
      image.bytesPerLine() != qsizetype(image.width()) * 4)
    return;
  Writes& state = writes();
  if (!state.held) {
    write(dir, key, image);
    return;
  }
  if (state.waitingBytes + image.sizeInBytes() > kMaxBytes) return;
  state.waitingBytes += image.sizeInBytes();
  state.waiting.push_back({key, image});  // shares the pixels, copies nothing
}

void holdWrites() { writes().held = true; }

void releaseWrites() {
  Writes& state = writes();
  state.held = false;
  std::vector<Waiting> waiting = std::move(state.waiting);
  state.waiting.clear();
  state.waitingBytes = 0;
  const QString dir = folder();
  if (dir.isEmpty()) return;
  for (const Waiting& entry : waiting) write(dir, entry.key, entry.image);
}

}  // namespace rindel::ui::picture_cache
