#include "core/navigation/game_parts.h"

#include <cstring>
#include <type_traits>

namespace rindel {
namespace {

// The fields of the finer parts, each visited as a pair (`to`, `from`), so
// that comparing, taking and putting one always name the same fields.
struct AnimationFields {
  template <class To, class From, class F>
  void operator()(To& to, From& from, F&& f) const {
    f(to.animationPhase, from.animationPhase);
    f(to.pieceFrameVariant, from.pieceFrameVariant);
    f(to.faceFrameVariant, from.faceFrameVariant);
  }
};

struct FaceFields {
  template <class To, class From, class F>
  void operator()(To& to, From& from, F&& f) const {
    f(to.face1, from.face1);
    f(to.face2, from.face2);
  }
};

struct SideClockFields {
  template <class To, class From, class F>
  void operator()(To& to, From& from, F&& f) const {
    f(to.whatTime, from.whatTime);
    f(to.whereTime, from.whereTime);
  }
};

struct VersusClockFields {
  template <class To, class From, class F>
  void operator()(To& to, From& from, F&& f) const {
    SideClockFields{}(to.sideA, from.sideA, f);
    SideClockFields{}(to.sideB, from.sideB, f);
  }
};

struct TrainingClockFields {
  template <class To, class From, class F>
  void operator()(To& to, From& from, F&& f) const {
    SideClockFields{}(to.side, from.side, f);
    f(to.timeLeft, from.timeLeft);
  }
};

struct LabelFields {
  template <class To, class From, class F>
  void operator()(To& to, From& from, F&& f) const {
    f(to.A.whatTimeLabel, from.A.whatTimeLabel);
    f(to.A.whereTimeLabel, from.A.whereTimeLabel);
    f(to.B.whatTimeLabel, from.B.whatTimeLabel);
    f(to.B.whereTimeLabel, from.B.whereTimeLabel);
  }
};

struct TrainingLabelFields {
  template <class To, class From, class F>
  void operator()(To& to, From& from, F&& f) const {
    LabelFields{}(to, from, f);
    f(to.stageTimeLabel, from.stageTimeLabel);
  }
};

struct SlotFields {
  template <class To, class From, class F>
  void operator()(To& to, From& from, F&& f) const {
    f(to.A.slotPicture, from.A.slotPicture);
    f(to.A.slotFrame, from.A.slotFrame);
    f(to.B.slotPicture, from.B.slotPicture);
    f(to.B.slotFrame, from.B.slotFrame);
  }
};

// Calls fields(to, from, f) to compare: true when every field is equal.
template <class Fields, class To, class From>
bool same(Fields fields, const To& to, const From& from) {
  bool equal = true;
  fields(to, from, [&equal](const auto& a, const auto& b) { equal = equal && a == b; });
  return equal;
}

template <class Fields, class To, class From>
void copy(Fields fields, To& to, const From& from) {
  fields(to, from, [](auto& a, const auto& b) { a = b; });
}

// The rules' state is plain numbers: its bytes are compared (a difference
// in padding only ever counts as a change).
static_assert(std::is_trivially_copyable_v<MatchState> && std::is_trivially_copyable_v<TrainingState>);
template <class T>
bool sameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
template <class T>
void copyBytes(T& to, const T& from) {
  std::memcpy(&to, &from, sizeof(T));
}

// A finer part taken alone: its bit when its fields differed.
template <class Fields, class T>
uint32_t takeFine(Fields fields, T& known, const T& now, uint32_t fine) {
  if (same(fields, known, now)) return 0;
  copy(fields, known, now);
  return fine;
}

// Puts into `current` the rest of `saved`: all of it but the finer parts'
// fields, which keep what `current` holds. `put` copies a whole structure.
template <class T, class Put, class... Fine>
void putRest(T& current, const T& saved, Put put, Fine... fine) {
  T rest = saved;
  put(rest, saved);  // (the rules' state with its padding too)
  (copy(fine, rest, current), ...);
  put(current, rest);
}
const auto assign = [](auto& to, const auto& from) { to = from; };
const auto assignBytes = [](auto& to, const auto& from) { copyBytes(to, from); };

// A part split from the rest of its structure: the finer part's fields are
// compared and taken first, then the whole structure, which can then differ
// only in the rest.
template <class T, class Fields>
uint32_t split(T& known, const T& now, Fields fields, uint32_t fine, uint32_t rest) {
  uint32_t changed = takeFine(fields, known, now, fine);
  if (!(known == now)) {
    changed |= rest;
    known = now;
  }
  return changed;
}

// The same for the rules' state, compared as bytes.
template <class T, class Fields>
uint32_t splitBytes(T& known, const T& now, Fields fields, uint32_t fine, uint32_t rest) {
  if (sameBytes(known, now)) return 0;
  uint32_t changed = takeFine(fields, known, now, fine);
  if (!sameBytes(known, now)) {
    changed |= rest;
    copyBytes(known, now);
  }
  return changed;
}

// What the game holds, wherever it comes from (the game itself or another
// take).
struct Source {
  const MatchState& match;
  const TrainingState& training;
  const PlayView& versusView;
  const PlayView& trainingView;
  const TrainingResultView& trainingResult;
  const ShellState& shell;
  Screen front;
  const std::vector<Screen>& modal;
  uint64_t switches;
  size_t events;
  const std::string& lastEvent;
};

}  // namespace

struct GameParts::Access {
  // Compares `k` with `s` part by part, takes the parts that differ into
  // `k` and returns them.
  static uint32_t update(GameParts& k, const Source& s) {
    using namespace part;
    uint32_t changed = 0;
    if (s.switches != k.switches_ || s.front != k.front_ || s.modal != k.modal_) {
      changed |= kScreens;
      k.switches_ = s.switches;
      k.front_ = s.front;
      k.modal_ = s.modal;
    }
    if (s.events != k.events_ || s.lastEvent != k.lastEvent_) {
      changed |= kEvents;
      k.events_ = s.events;
      k.lastEvent_ = s.lastEvent;
    }
    if (!(s.shell == k.shell_)) {
      changed |= takeFine(AnimationFields{}, k.shell_, s.shell, kAnimation);
      changed |= split(k.shell_, s.shell, FaceFields{}, kTitleFaces, kShell);
    }
    if (!(s.versusView == k.versusView_)) {
      changed |= takeFine(SlotFields{}, k.versusView_, s.versusView, kVersusSlots);
      changed |= split(k.versusView_, s.versusView, LabelFields{}, kVersusCountdowns, kVersusView);
    }
    changed |= splitBytes(k.match_, s.match, VersusClockFields{}, kVersusCountdowns, kVersusRules);
    if (!(s.trainingView == k.trainingView_)) {
      changed |= takeFine(SlotFields{}, k.trainingView_, s.trainingView, kTrainingSlots);
      changed |= split(k.trainingView_, s.trainingView, TrainingLabelFields{}, kTrainingCountdowns, kTrainingView);
    }
    if (!(s.trainingResult == k.trainingResult_)) {
      changed |= kTrainingView;
      k.trainingResult_ = s.trainingResult;
    }
    changed |= splitBytes(k.training_, s.training, TrainingClockFields{}, kTrainingCountdowns, kTrainingRules);
    return changed;
  }
};

void GameParts::take(const Game& game, const Navigation& navigation, const report::EventLog& log) {
  copyBytes(match_, game.match);
  copyBytes(training_, game.training);
  versusView_ = game.versusView;
  trainingView_ = game.trainingView;
  trainingResult_ = game.trainingResult;
  shell_ = game.shell;
  front_ = navigation.front();
  modal_ = navigation.modal();
  switches_ = game.scheduler().switchChanges();
  events_ = log.events().size();
  lastEvent_ = log.events().empty() ? std::string() : log.events().back();
}

uint32_t GameParts::update(const Game& game, const Navigation& navigation, const report::EventLog& log) {
  static const std::string kNone;
  const auto& events = log.events();
  return Access::update(*this, {game.match, game.training, game.versusView, game.trainingView, game.trainingResult,
                                game.shell, navigation.front(), navigation.modal(), game.scheduler().switchChanges(),
                                events.size(), events.empty() ? kNone : events.back()});
}

uint32_t GameParts::differsFrom(const GameParts& other) const {
  GameParts mine = *this;
  return Access::update(
      mine, {other.match_, other.training_, other.versusView_, other.trainingView_, other.trainingResult_, other.shell_,
             other.front_, other.modal_, other.switches_, other.events_, other.lastEvent_});
}

void GameParts::putInto(Game& game, uint32_t parts) const {
  using namespace part;
  // A rest first (the whole structure, its finer parts kept as they were),
  // then the finer parts.
  if ((parts & kShell) != 0) putRest(game.shell, shell_, assign, AnimationFields{}, FaceFields{});
  if ((parts & kAnimation) != 0) copy(AnimationFields{}, game.shell, shell_);
  if ((parts & kTitleFaces) != 0) copy(FaceFields{}, game.shell, shell_);

  if ((parts & kVersusRules) != 0) putRest(game.match, match_, assignBytes, VersusClockFields{});
  if ((parts & kVersusView) != 0) putRest(game.versusView, versusView_, assign, LabelFields{}, SlotFields{});
  if ((parts & kVersusCountdowns) != 0) {
    copy(VersusClockFields{}, game.match, match_);
    copy(LabelFields{}, game.versusView, versusView_);
  }
  if ((parts & kVersusSlots) != 0) copy(SlotFields{}, game.versusView, versusView_);

  if ((parts & kTrainingRules) != 0) putRest(game.training, training_, assignBytes, TrainingClockFields{});
  if ((parts & kTrainingView) != 0) {
    putRest(game.trainingView, trainingView_, assign, TrainingLabelFields{}, SlotFields{});
    game.trainingResult = trainingResult_;
  }
  if ((parts & kTrainingCountdowns) != 0) {
    copy(TrainingClockFields{}, game.training, training_);
    copy(TrainingLabelFields{}, game.trainingView, trainingView_);
  }
  if ((parts & kTrainingSlots) != 0) copy(SlotFields{}, game.trainingView, trainingView_);
}

}  // namespace rindel
