#pragma once
#include <array>
#include <cstdint>

#include "core/match/state.h"

namespace rindel {

struct StageData {
  std::array<std::array<int32_t, kQueueLength>, kSlots> queues{};  // [slot-1][position-1]
  int32_t normScore = 0;   // training only
  int32_t stageTime = 0;   // training only
};

constexpr int kBuiltInStages = 14;
constexpr int kCustomStage = 15;

// Each built-in stage asks 300 points more than the one before, and its
// clock drops the mirrors 5 s sooner: stage 1 is 1500 points in 95 s.
constexpr int32_t stageNorm(int n) { return 1500 + 300 * (n - 1); }
constexpr int32_t stageTime(int n) { return 95 - 5 * (n - 1); }

// Built-in stage 1..14, with its training norm and stage time.
const StageData& builtInStage(int n);

}  // namespace rindel
