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

// Built-in stage 1..14, with its training norm and stage time.
const StageData& builtInStage(int n);

}  // namespace rindel
