#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

namespace rindel::ui {

// The pictures as drawn from their SVG sources, kept in the cache folder
// ($XDG_CACHE_HOME/rindel/pictures, else ~/.cache/rindel/pictures), so that
// a start after the first shows the title without parsing any SVG. An entry
// holds the drawing's exact pixels (premultiplied ARGB, as the drawing
// made them) and is named by everything the drawing depends on: the source
// as built into the program, the size in pixels, the scale and ratio, the
// toolkit's version. An entry that does not match its name byte for byte,
// is cut short or whose pixels fail their checksum is not used: the picture
// is drawn again and the entry written anew.
namespace picture_cache {

// What an entry is known by; `source` is the SVG as built in.
QByteArray key(const QString& name, const QByteArray& source, QSize pixels, QSize drawn, qreal ratio, qreal scale);

// The folder in use; empty keeps nothing (no home and no XDG_CACHE_HOME).
QString folder();
// Another folder from now on (the tests); empty turns the cache off.
void setFolder(const QString& folder);

// The entry's path in `folder` for `key`.
QString entryPath(const QString& folder, const QByteArray& key, QSize pixels);

// The kept drawing of `key` at `pixels` (device pixels), or a null image
// when there is none or it is damaged.
QImage load(const QByteArray& key, QSize pixels);
// Keeps a drawing (written whole or not at all). At most kMaxEntries are
// kept, in at most kMaxBytes: the oldest go first.
void store(const QByteArray& key, const QImage& image);
constexpr int kMaxEntries = 400;
constexpr qint64 kMaxBytes = 64LL << 20;

// While writes are held, what is to be kept waits in memory (up to
// kMaxBytes; more is not kept this time): the program holds them until its
// first window is on the screen, so a first start draws its title without
// writing files first. Releasing writes what waited.
void holdWrites();
void releaseWrites();

}  // namespace picture_cache
}  // namespace rindel::ui
