// The screen in front is one of the same Screen values the rest of the
// engine uses, and only the title and the two play screens can be in front.
#include <gtest/gtest.h>

#include "core/match/game.h"
#include "core/navigation/navigation.h"

namespace rindel {
namespace {

// The title's mode buttons take a play screen and nothing else: a screen
// that only opens modally, or the title itself, leaves the title in front.
TEST(Navigation, OnlyAPlayScreenComesToTheFront) {
  for (int n = static_cast<int>(Screen::Title); n <= static_cast<int>(Screen::Training); ++n) {
    const Screen screen = static_cast<Screen>(n);
    SCOPED_TRACE(formName(screen));
    Frontend frontend;
    Game game(frontend, "/rindel");
    game.shell.buttonsEnabled = true;  // as after the start-up step
    Navigation navigation(game);
    const bool play = screen == Screen::Versus || screen == Screen::Training;
    EXPECT_EQ(navigation.chooseMode(screen), play);
    EXPECT_EQ(navigation.front(), play ? screen : Screen::Title);
    EXPECT_EQ(navigation.onPlayScreen(), play);
    EXPECT_STREQ(screenName(navigation.front()), play ? (screen == Screen::Versus ? "versus" : "training") : "title");
  }
}

}  // namespace
}  // namespace rindel
