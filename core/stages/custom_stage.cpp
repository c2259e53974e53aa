#include "core/stages/custom_stage.h"

#include <charconv>

namespace rindel {
namespace {

struct Range {
  int lo;
  int hi;
};
constexpr Range kGridRange{1, 9};
constexpr Range kPscRange{1, 99999};
constexpr Range kPtmRange{1, 99};

// Grid inputs are named pa + slot + position: pa11 .. pa68.
int gridIndex(std::string_view name) {
  if (name.size() != 4 || name.substr(0, 2) != "pa") return -1;
  const int s = name[2] - '0';
  const int p = name[3] - '0';
  if (s < 1 || s > kSlots || p < 1 || p > kQueueLength) return -1;
  return (s - 1) * kQueueLength + (p - 1);
}

std::optional<Message> check(const std::string& text, Range range) {
  const auto value = parseInteger(text);
  if (!value) return Message{MessageId::NotAnInteger, {text}};
  if (*value < range.lo || *value > range.hi) return Message{MessageId::OutOfRange, {}};
  return std::nullopt;
}

// The first `count` characters of a UTF-8 text: a maximum length counts
// characters, and a cut must never split one.
std::string_view firstCharacters(std::string_view text, size_t count) {
  size_t i = 0;
  for (size_t seen = 0; i < text.size() && seen < count; ++seen) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

}  // namespace

std::optional<int> parseInteger(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string_view digits = text;
  bool negative = false;
  if (digits.front() == '+' || digits.front() == '-') {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return std::nullopt;
  }
  long long value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (result.ec != std::errc() || value > 2147483648LL) return std::nullopt;
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<int>(value);
}

CustomStage::CustomStage() { grid.fill("1"); }

std::string* CustomStage::input(std::string_view name) {
  if (name == "psc") return &psc;
  if (name == "ptm") return &ptm;
  const int index = gridIndex(name);
  return index < 0 ? nullptr : &grid[index];
}

bool CustomStage::edit(std::string_view name, std::string_view text) {
  std::string* target = input(name);
  if (target == nullptr) return false;
  const bool norm = name == "psc" || name == "ptm";
  if (norm && !normEnabled) return false;
  const size_t maxLength = name == "psc" ? kPscMaxLength : name == "ptm" ? kPtmMaxLength : kGridMaxLength;
  *target = std::string(firstCharacters(text, maxLength));
  return true;
}

std::optional<Message> CustomStage::validate() const {
  // The first bad input in the order of the grid, then norm, then time, is
  // the one the player hears about; the norm and time are checked even while
  // greyed out.
  for (const std::string& text : grid) {
    if (auto error = check(text, kGridRange)) return error;
  }
  if (auto error = check(psc, kPscRange)) return error;
  if (auto error = check(ptm, kPtmRange)) return error;
  return std::nullopt;
}

StageData CustomStage::read() const {
  StageData stage;
  for (int s = 0; s < kSlots; ++s) {
    for (int p = 0; p < kQueueLength; ++p) {
      stage.queues[s][p] = parseInteger(grid[s * kQueueLength + p]).value_or(Eye);
    }
  }
  // An unreadable norm or time falls back to the first stage's.
  stage.normScore = parseInteger(psc).value_or(stageNorm(1));
  stage.stageTime = parseInteger(ptm).value_or(stageTime(1));
  return stage;
}

}  // namespace rindel
