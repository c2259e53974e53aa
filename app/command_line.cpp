/*
 * Reads the command line before main() creates its QApplication, and either prints an answer and
 * returns an exit status or lets the start go on. The arguments are parsed here only to sort them
 * into known, unknown and malformed; main() parses them again later for its own use. An option
 * that main() accepts must therefore be declared here too, or the program ends with status 2
 * before main() gets to it.
 */
#include "app/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>

namespace rindel::app {
namespace {

// Printed as it stands by --help. The options below carry empty descriptions, so a new one shows
// up for the user only when a line is added here.
constexpr const char* kUsage =
    "Usage: rindel [OPTION]...\n"
    "Rindel, a puzzle game for two: drop faces and mirrors, make runs of one part.\n"
    "\n"
    "  --host PORT        host a network versus game on PORT (1 to 65535)\n"
    "  --join HOST:PORT   join a network versus game, e.g. --join 192.168.1.5:47100\n"
    "  --record FILE      write this session as a rindel-sim script to FILE\n"
    "  --replay FILE      play the recording FILE back, then go on\n"
    "  --server HOST[:PORT] --player NAME --room create|join CODE|watch CODE\n"
    "                     create, join or watch a room on a match server\n"
    "  -h, --help         show this help and exit\n"
    "  -v, --version      show the version and exit\n"
    "\n"
    "In the game: F1 opens the help, F11 the full screen, P pauses a round,\n"
    "Ctrl+Q quits. The game starts in the folder that holds its music and help.\n";

// `--join` needs a host and a port 1..65535, `--host` a port.
bool validPort(const QString& text) {
  // toInt() clears ok on empty text, letters or a number too large for int. 70000 converts but
  // fails the upper bound.
  bool ok = false;
  const int port = text.toInt(&ok);
  return ok && port >= 1 && port <= 65535;
}

}  // namespace

std::optional<int> answerWithoutDisplay(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")}, QString());
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
  // The value name makes the option take a value: `--record` as the last word fails the parse
  // without counting as an unknown name.
  const QCommandLineOption record(QStringLiteral("record"), QString(), QStringLiteral("FILE"));
  const QCommandLineOption replay(QStringLiteral("replay"), QString(), QStringLiteral("FILE"));
  const QCommandLineOption host(QStringLiteral("host"), QString(), QStringLiteral("PORT"));
  const QCommandLineOption join(QStringLiteral("join"), QString(), QStringLiteral("HOST:PORT"));
  const QCommandLineOption server(QStringLiteral("server"), QString(), QStringLiteral("HOST:PORT"));
  const QCommandLineOption player(QStringLiteral("player"), QString(), QStringLiteral("NAME"));
  const QCommandLineOption room(QStringLiteral("room"), QString(), QStringLiteral("ACTION"));
  parser.addOptions({help, version, record, replay, host, join, server, player, room});
  // Qt's own window-system options (-platform, -display...) reach Qt untouched.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  // parse() only reports a failure, where process() would print it and exit, so some failures can
  // be let through below.
  if (!parser.parse(arguments)) {
    // A Qt option such as -platform is left to Qt, which reads it itself.
    const QStringList unknown = parser.unknownOptionNames();
    static const QStringList kQtOptions = {
        QStringLiteral("platform"),     QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),       QStringLiteral("display"),            QStringLiteral("style"),
        QStringLiteral("stylesheet"),   QStringLiteral("geometry"),           QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowtitle"), QStringLiteral("qwindowicon"),        QStringLiteral("title"),
        QStringLiteral("name"),         QStringLiteral("session"),            QStringLiteral("reverse"),
        QStringLiteral("sync"),         QStringLiteral("nograb"),             QStringLiteral("dograb"),
        QStringLiteral("visual"),       QStringLiteral("ncols"),              QStringLiteral("cmap"),
        QStringLiteral("widgetcount"),  QStringLiteral("fontengine"),         QStringLiteral("qmljsdebugger")};
    // A failure with no unknown name, such as a missing value, starts as false and is refused.
    // Otherwise one foreign name is enough: `-platform xcb --foo` yields platform and foo, and foo
    // turns the result false.
    bool onlyQt = !unknown.isEmpty();
    for (const QString& name : unknown) onlyQt = onlyQt && kQtOptions.contains(name);
    if (!onlyQt) {
      std::fprintf(stderr, "rindel: %s\nTry 'rindel --help' for the options (--host PORT, --join HOST:PORT).\n", qPrintable(parser.errorText()));
      return 2;
    }
  }
  // Help is tested first, so `-v -h` prints only the help.
  if (parser.isSet(help)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (parser.isSet(version)) {
    std::printf("rindel %s\nMIT licence. Written by the Rindel team.\n", RINDEL_VERSION);
    return 0;
  }
  // A bad address is said here too, on the terminal; the game still starts
  // and says it on screen.
  if (parser.isSet(join)) {
    const QString value = parser.value(join);
    // The last colon splits, so a host may hold colons itself. In `example:47100` it is at 7 and
    // mid(8) gives the port; no colon gives -1 and an empty host 0, both refused.
    const int colon = value.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0 || !validPort(value.mid(colon + 1))) {
      std::fprintf(stderr, "rindel: bad --join %s: give HOST:PORT, e.g. --join 192.168.1.5:47100 (port 1 to 65535)\n",
                   qPrintable(value));
    }
  }
  if (parser.isSet(host) && !validPort(parser.value(host))) {
    std::fprintf(stderr, "rindel: bad --host %s: give a PORT from 1 to 65535, e.g. --host 47100\n",
                 qPrintable(parser.value(host)));
  }
  return std::nullopt;
}

}  // namespace rindel::app
