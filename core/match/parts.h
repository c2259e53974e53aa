#pragma once
#include <cstdint>

namespace rindel {

// The parts of the game a periodic task can depend on, one bit each. Every
// task names the parts whose values decide what its run does (Task::reads):
// a task found to change nothing stays known to change nothing while only
// other parts change (core/navigation/quiet_tasks.h). The cut follows what
// moves while a round stands idle: the pictures' frames and the slots that
// copy them every half second, the countdowns every second. None of the
// rules' passes looks at those, so after such a blink they need not run
// again to be known quiet.
//
// A part is a set of fields; what is not named in a finer part belongs to
// the rest of its structure ("rules", "view", "shell"), so a field added
// later is in a part without being listed.
namespace part {

// shell.animationPhase and the stills the current frames show
// (pieceFrameVariant, faceFrameVariant).
inline constexpr uint32_t kAnimation = 1u << 0;
// shell.face1, face2: the title's faces.
inline constexpr uint32_t kTitleFaces = 1u << 1;
// The rest of the shell (start directory, buttons, files, character).
inline constexpr uint32_t kShell = 1u << 2;

// match, but the sides' countdown seconds (whatTime, whereTime).
inline constexpr uint32_t kVersusRules = 1u << 3;
// match.sideA/B.whatTime, whereTime and the labels that show them
// (versusView.A/B.whatTimeLabel, whereTimeLabel).
inline constexpr uint32_t kVersusCountdowns = 1u << 4;
// versusView.A/B.slotPicture, slotFrame: what the slots copied.
inline constexpr uint32_t kVersusSlots = 1u << 5;
// The rest of versusView.
inline constexpr uint32_t kVersusView = 1u << 6;

// training, but its countdowns' seconds (side.whatTime, side.whereTime,
// timeLeft).
inline constexpr uint32_t kTrainingRules = 1u << 7;
// training.side.whatTime, whereTime, timeLeft and their labels
// (trainingView.A/B.whatTimeLabel, whereTimeLabel, stageTimeLabel).
inline constexpr uint32_t kTrainingCountdowns = 1u << 8;
// trainingView.A/B.slotPicture, slotFrame.
inline constexpr uint32_t kTrainingSlots = 1u << 9;
// The rest of trainingView, and trainingResult.
inline constexpr uint32_t kTrainingView = 1u << 10;

// What the game holds but a task's rules cannot look at (the Game has no
// reach to them): the screens in front and open, the tasks' switches and
// the screens' holds, and the events told to the world outside. A task may
// change them; only a task that names every part depends on them.
inline constexpr uint32_t kScreens = 1u << 11;
inline constexpr uint32_t kEvents = 1u << 12;

// The parts of the Game object itself (all but the screens and events).
inline constexpr uint32_t kGame = (1u << 11) - 1;
inline constexpr int kCount = 13;
// What a task that names nothing depends on: every part, also any added later.
inline constexpr uint32_t kEverything = ~0u;

}  // namespace part
}  // namespace rindel
