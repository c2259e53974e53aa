#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/match/message.h"
#include "core/stages/stages.h"

namespace rindel {

// The custom stage lives in the editor's input boxes and nowhere else: the
// texts the player typed, kept as typed until they pass the validation.
struct CustomStage {
  CustomStage();

  std::array<std::string, 48> grid;  // pa11..pa68, index (slot-1)*8 + (position-1)
  std::string psc = "1500";          // norm score (training only)
  std::string ptm = "95";            // stage time (training only)
  bool normEnabled = true;           // psc and ptm can be edited

  static constexpr int kGridMaxLength = 1;
  static constexpr int kPscMaxLength = 5;
  static constexpr int kPtmMaxLength = 2;

  // The input named `pa11`..`pa68`, `psc` or `ptm`; null for any other name.
  std::string* input(std::string_view name);
  // Typing into an input replaces its text, cut to its maximum length.
  // False when the input does not exist or is disabled.
  bool edit(std::string_view name, std::string_view text);

  // The first bad input's message (NotAnInteger with what was typed, or
  // OutOfRange), or nothing when every input holds an integer in its range.
  std::optional<Message> validate() const;

  // The stage the inputs describe. Only called once they passed validation.
  StageData read() const;
};

// A text the editor accepts as an integer: optional sign and decimal digits,
// within 32 bits.
std::optional<int> parseInteger(std::string_view text);

}  // namespace rindel
