/*
 * Holds the pieces of the built-in stages as a constant table and serves each stage as a ready
 * StageData. The first lookup copies the whole table and adds the norm and clock worked out by
 * stageNorm and stageTime; later lookups only index the finished array. Stage numbers count from 1
 * for callers, while stages, slots and positions count from 0 inside the arrays.
 */
#include "core/stages/stages.h"

#include <stdexcept>
#include <string>

namespace rindel {
namespace {

// The fourteen built-in stages: per slot 1..6, the pieces handed out at
// positions 1..8. Both players of a round get the same sequences.
constexpr int32_t kStageQueues[kBuiltInStages][kSlots][kQueueLength] = {
    {  // stage 1
        {5, 1, 3, 7, 9, 2, 3, 8},
        {6, 3, 2, 5, 1, 8, 5, 7},
        {1, 2, 4, 8, 4, 9, 1, 3},
        {3, 9, 5, 6, 2, 4, 9, 5},
        {4, 8, 9, 4, 5, 6, 4, 2},
        {2, 7, 1, 3, 8, 1, 8, 9},
    },
    {  // stage 2
        {9, 1, 8, 3, 6, 4, 5, 2},
        {7, 3, 5, 2, 1, 9, 8, 4},
        {6, 2, 4, 7, 1, 5, 3, 9},
        {8, 4, 2, 9, 6, 5, 1, 3},
        {9, 4, 1, 3, 8, 2, 7, 6},
        {8, 5, 3, 5, 4, 2, 1, 7},
    },
    {  // stage 3
        {1, 3, 2, 2, 4, 4, 9, 5},
        {1, 5, 8, 4, 7, 7, 5, 3},
        {4, 7, 7, 9, 1, 6, 4, 2},
        {5, 3, 1, 6, 8, 6, 7, 2},
        {2, 9, 1, 5, 6, 1, 7, 3},
        {2, 6, 6, 5, 3, 3, 4, 8},
    },
    {  // stage 4
        {3, 2, 8, 6, 3, 4, 1, 9},
        {3, 4, 2, 8, 7, 5, 6, 2},
        {9, 5, 3, 8, 6, 7, 1, 2},
        {7, 1, 1, 4, 4, 9, 5, 8},
        {8, 7, 7, 5, 9, 3, 6, 2},
        {6, 9, 1, 5, 4, 3, 2, 1},
    },
    {  // stage 5
        {2, 8, 1, 2, 2, 9, 7, 3},
        {3, 6, 8, 1, 9, 7, 9, 7},
        {4, 3, 6, 8, 7, 5, 4, 2},
        {5, 4, 9, 6, 8, 4, 5, 1},
        {1, 9, 7, 5, 6, 8, 6, 3},
        {3, 7, 5, 4, 3, 6, 2, 1},
    },
    {  // stage 6
        {5, 9, 3, 8, 9, 8, 9, 7},
        {4, 1, 9, 4, 2, 5, 6, 9},
        {6, 8, 2, 3, 4, 7, 3, 1},
        {2, 4, 5, 1, 6, 5, 4, 8},
        {8, 9, 6, 7, 5, 4, 2, 5},
        {5, 7, 8, 9, 3, 1, 8, 4},
    },
    {  // stage 7
        {6, 9, 5, 9, 1, 9, 5, 3},
        {2, 5, 9, 7, 4, 8, 2, 9},
        {1, 8, 3, 2, 5, 3, 6, 5},
        {4, 7, 1, 4, 5, 4, 7, 1},
        {3, 2, 6, 8, 6, 2, 4, 9},
        {8, 8, 4, 9, 3, 8, 1, 8},
    },
    {  // stage 8
        {5, 1, 3, 5, 1, 5, 9, 4},
        {9, 4, 7, 3, 6, 8, 6, 6},
        {7, 3, 8, 9, 7, 7, 4, 2},
        {2, 9, 6, 3, 5, 1, 8, 7},
        {4, 7, 6, 4, 9, 6, 8, 5},
        {1, 8, 5, 2, 8, 2, 4, 9},
    },
    {  // stage 9
        {1, 6, 9, 1, 5, 3, 5, 4},
        {8, 5, 4, 7, 2, 9, 1, 9},
        {6, 1, 3, 4, 4, 1, 6, 2},
        {4, 4, 2, 3, 5, 3, 3, 7},
        {3, 2, 5, 6, 1, 2, 5, 2},
        {5, 7, 3, 2, 8, 1, 4, 8},
    },
    {  // stage 10
        {1, 6, 6, 4, 7, 8, 2, 7},
        {5, 2, 1, 8, 1, 3, 6, 5},
        {7, 5, 5, 9, 4, 3, 7, 6},
        {2, 6, 3, 2, 9, 8, 5, 4},
        {5, 8, 4, 7, 3, 1, 5, 8},
        {2, 1, 9, 5, 9, 4, 9, 3},
    },
    {  // stage 11
        {1, 8, 5, 7, 7, 3, 2, 9},
        {6, 4, 7, 8, 6, 5, 9, 8},
        {5, 7, 1, 3, 2, 7, 9, 5},
        {4, 8, 5, 5, 6, 1, 4, 6},
        {9, 2, 2, 6, 4, 8, 9, 1},
        {3, 8, 9, 5, 3, 6, 5, 7},
    },
    {  // stage 12
        {5, 7, 4, 9, 3, 9, 5, 8},
        {1, 7, 3, 5, 8, 1, 2, 3},
        {5, 1, 4, 6, 5, 2, 7, 4},
        {6, 3, 1, 5, 1, 7, 1, 2},
        {2, 6, 4, 9, 2, 3, 5, 6},
        {5, 8, 2, 3, 8, 4, 9, 4},
    },
    {  // stage 13
        {5, 7, 9, 4, 5, 6, 9, 8},
        {1, 8, 9, 5, 3, 5, 2, 4},
        {6, 4, 5, 7, 2, 6, 1, 7},
        {1, 4, 5, 5, 8, 3, 7, 5},
        {5, 9, 6, 8, 1, 6, 9, 3},
        {2, 5, 2, 3, 7, 5, 8, 5},
    },
    {  // stage 14
        {3, 5, 7, 7, 9, 4, 4, 9},
        {1, 6, 3, 5, 1, 2, 1, 8},
        {8, 5, 8, 4, 5, 9, 3, 5},
        {1, 7, 2, 5, 2, 3, 8, 5},
        {4, 5, 1, 6, 4, 5, 6, 7},
        {2, 2, 5, 3, 5, 6, 9, 5},
    },
};

// Puts stage n at index n - 1. A plain array cannot be assigned to the nested std::array in
// StageData, so the pieces are copied one by one. For example, slot 2, position 4 of stage 3 is
// kStageQueues[2][1][3], a 4, and lands in stages[2].queues[1][3].
std::array<StageData, kBuiltInStages> buildStages() {
  std::array<StageData, kBuiltInStages> stages{};
  for (int n = 1; n <= kBuiltInStages; ++n) {
    StageData& stage = stages[n - 1];
    for (int s = 0; s < kSlots; ++s) {
      for (int p = 0; p < kQueueLength; ++p) stage.queues[s][p] = kStageQueues[n - 1][s][p];
    }
    // Each stage asks 300 points more in training and drops its mirrors
    // five seconds sooner.
    stage.normScore = stageNorm(n);
    // Stage 14 ends up with 1500 + 300 * 13 = 5400 points and 95 - 5 * 13 = 30 s. The time formula
    // would reach 0 at n = 20, which limits how far the list can grow with it.
    stage.stageTime = stageTime(n);
  }
  return stages;
}

}  // namespace

const StageData& builtInStage(int n) {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and callers share one read-only copy. The language runs this initialization once even if
  // several threads arrive together.
  static const std::array<StageData, kBuiltInStages> stages = buildStages();
  // Must come before the indexing, where 0 would turn into -1. kCustomStage, 15, throws too: its
  // pieces come from the editor's inputs.
  if (n < 1 || n > kBuiltInStages) throw std::out_of_range("no built-in stage " + std::to_string(n));
  return stages[n - 1];
}

}  // namespace rindel
