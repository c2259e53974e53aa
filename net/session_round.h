#pragma once
#include "core/command/network_round.h"
#include "net/session.h"

namespace rindel::net {

static_assert(Session::kTickMs == command::kNetworkTickMs, "a replayed network game keeps the session's ticks");

// A session as the command layer sees it: this computer's side, and the
// keys, stage choices and leaving that go to both computers.
class SessionRound final : public command::NetworkRound {
 public:
  explicit SessionRound(Session& session) : session_(session) {}
  bool running() const override { return session_.active(); }
  int ownSide() const override { return session_.role() == Role::Host ? 0 : 1; }
  bool choosesStage() const override { return session_.canChooseStage(); }
  void key(char key) override { session_.key(key); }
  void stage(int n) override { session_.chooseStage(n); }
  void leave() override { session_.leave(); }
  int64_t keyDelayMs() const override { return int64_t{session_.delay()} * Session::kTickMs; }

 private:
  Session& session_;
};

}  // namespace rindel::net
