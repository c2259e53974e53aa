#pragma once

class QMenu;

namespace rindel::ui {

class TPlayScreen;

// The option menu's window sizes: after a separator, "表示サイズ" with the
// four sizes as radio items and the full screen (F11), which shows the play
// screen as large as the screen allows with its proportions kept, the rest
// black.
void addWindowSizeItems(TPlayScreen& form, QMenu* option);

// F11: into the full screen and back to the chosen window size.
void toggleFullScreen(TPlayScreen& form);
bool isShownFullScreen(const TPlayScreen& form);

}  // namespace rindel::ui
