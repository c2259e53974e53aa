// What a network round allows, tried with two rindel-sim processes on
// 127.0.0.1: what one computer does on its own (pause, a computer player
// for the other side, a fixture, a restored choice) is refused and never
// parts the two games; a computer player on a computer's own side plays
// through the session like a person.
#include <gtest/gtest.h>

#include <random>

#include "tests/net/net_process.h"

namespace rindel::testing {
namespace {

using nlohmann::json;

const std::string kSim = RINDEL_SIM_PATH;

struct Pair {
  int hostExit = -1, guestExit = -1;
  std::vector<json> host, guest;
  std::string hostErrors, guestErrors;
};

// `hostBody` and `guestBody` follow the connection; both must take the same
// virtual time so that their prints fall at the same moments.
Pair runPair(const std::string& name, const std::string& hostStart, const std::string& hostBody,
             const std::string& guestStart, const std::string& guestBody, int offset, int limitMs) {
  TempDir dir(name);
  const std::string port = std::to_string(testPort(offset));
  std::ofstream(dir.file("host.txt")) << "wait 500\nmode versus\n" << hostStart << "net host " << port
                                      << "\ndialogs 500\nprint\n" << hostBody;
  std::ofstream(dir.file("guest.txt")) << "wait 500\nmode versus\n" << guestStart << "net join 127.0.0.1:" << port
                                       << "\ndialogs 500\nprint\n" << guestBody;
  Process host({kSim, dir.file("host.txt")}, dir.path, dir.file("host.out"), dir.file("host.err"));
  Process guest({kSim, dir.file("guest.txt")}, dir.path, dir.file("guest.out"), dir.file("guest.err"));
  Pair p;
  p.guestExit = guest.wait(limitMs);
  p.hostExit = host.wait(limitMs);
  p.host = readPrints(dir.file("host.out"));
  p.guest = readPrints(dir.file("guest.out"));
  p.hostErrors = readFile(dir.file("host.err"));
  p.guestErrors = readFile(dir.file("guest.err"));
  return p;
}

// The versus game without who plays each side here (the computer player
// of one computer is a person on the other).
json game(const json& print) {
  json versus = print["versus"];
  for (const char* side : {"A", "B"}) versus[side].erase("cpu");
  return versus;
}

void expectInStep(const Pair& p) {
  ASSERT_EQ(p.host.size(), p.guest.size()) << p.hostErrors << p.guestErrors;
  for (size_t i = 0; i < p.host.size(); ++i) {
    ASSERT_EQ(p.host[i]["t"], p.guest[i]["t"]) << "print " << i;
    ASSERT_EQ(game(p.host[i]), game(p.guest[i])) << "print " << i << "\nhost:  " << game(p.host[i]).dump()
                                                 << "\nguest: " << game(p.guest[i]).dump();
    ASSERT_EQ(p.host[i]["net"]["state"], "connected") << "print " << i;
    ASSERT_EQ(p.guest[i]["net"]["state"], "connected") << "print " << i;
  }
}

std::vector<json> refusals(const std::vector<json>& prints) {
  std::vector<json> found;
  for (const json& print : prints) {
    for (const json& e : print["events"]) {
      if (e["event"] == "refused") found.push_back(e);
    }
  }
  return found;
}

// Random keys of both key sets, one every 100..400 ms, for `ms`.
std::string keys(uint32_t seed, int64_t ms) {
  std::mt19937 random(seed);
  std::string script;
  const char* keys = "adsADS465";
  for (int64_t t = 0; t < ms;) {
    const int64_t step = std::min<int64_t>(ms - t, std::uniform_int_distribution<int64_t>(100, 400)(random));
    script += "wait " + std::to_string(step) + "\n";
    t += step;
    if (t < ms) script += std::string("key ") + keys[std::uniform_int_distribution<int>(0, 8)(random)] + "\n";
  }
  return script;
}

TEST(NetworkRound, WhatOneComputerDoesAloneIsRefusedAndTheGamesStayInStep) {
  // The host chose a computer player for side B before the session (as a
  // start restores it); in the round it tries everything that would part
  // the two games, then lets its computer play its own side.
  std::string host = "stage 1\nwait 300\npause\ncpu B 3\nput A 1 1 3\nsetscore B 500\nunlock 3\nrelock\ncharacter 2\n"
                     "switch versus boff1\ncpu A 2\nwait 1700\nprint\n";
  std::string guest = "wait 300\npause\ncpu A 1\nstage 4\ndrops A 2 3\n" + keys(7, 1700) + "print\n";
  for (int i = 0; i < 14; ++i) {
    host += "wait 2000\nprint\n";
    if (i == 6) host += "pause\ncpu B 1\n";
    guest += keys(100 + i, 2000) + "print\n";
  }
  const Pair p = runPair("refusals", "cpu B 3\n", host, "", guest, 11, 60000);
  ASSERT_EQ(p.hostExit, 0) << p.hostErrors;
  ASSERT_EQ(p.guestExit, 0) << p.guestErrors;
  ASSERT_EQ(p.host.size(), 16u);
  expectInStep(p);

  // The choice made before the session is not carried into it.
  EXPECT_EQ(p.host[0]["versus"]["B"]["cpu"], 0);
  EXPECT_EQ(p.host[1]["versus"]["A"]["cpu"], 2);
  EXPECT_EQ(p.host.back()["versus"]["B"]["cpu"], 0);
  EXPECT_EQ(p.guest.back()["versus"]["A"]["cpu"], 0);
  EXPECT_EQ(p.host.back()["versus"]["paused"], 0);

  const std::vector<std::pair<std::string, std::string>> hostRefused = {
      {"pause", "network-pause"},         {"cpu B 3", "other-side"},          {"put A 1 1 3", "network-fixture"},
      {"setscore B 500", "network-fixture"}, {"unlock 3", "network-restore"}, {"relock", "network-restore"},
      {"character 2", "network-restore"}, {"switch versus boff1", "network-restore"},
      {"pause", "network-pause"},         {"cpu B 1", "other-side"}};
  const std::vector<std::pair<std::string, std::string>> guestRefused = {
      {"pause", "network-pause"}, {"cpu A 1", "other-side"}, {"stage 4", "host-chooses-stage"}, {"drops A 2 3", "network-fixture"}};
  for (const auto& [prints, expected] : {std::pair{&p.host, &hostRefused}, std::pair{&p.guest, &guestRefused}}) {
    const std::vector<json> seen = refusals(*prints);
    ASSERT_EQ(seen.size(), expected->size());
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i]["command"], (*expected)[i].first);
      EXPECT_EQ(seen[i]["reason"], (*expected)[i].second) << (*expected)[i].first;
    }
  }
  // The host's computer player really played, through the session.
  const json& last = p.host.back()["versus"];
  EXPECT_NE(last["A"]["board"], p.host[1]["versus"]["A"]["board"]);
}

TEST(NetworkRound, TwoComputerPlayersPlayEachOtherForTenVirtualMinutes) {
  std::string host = "cpuseed 5\ncpu A 3\nstage 1\n";
  std::string guest = "cpuseed 9\ncpu B 3\n";
  for (int i = 0; i < 60; ++i) {
    host += "wait 10000\nprint\n";
    // A round of two good players lasts two or three minutes; the host
    // starts the next stage every 170 s.
    if (i % 17 == 16) host += "stage " + std::to_string(i / 17 + 2) + "\n";
    guest += "wait 10000\nprint\n";
  }
  const Pair p = runPair("computers", "", host, "", guest, 12, 200000);
  ASSERT_EQ(p.hostExit, 0) << p.hostErrors;
  ASSERT_EQ(p.guestExit, 0) << p.guestErrors;
  ASSERT_EQ(p.host.size(), 61u);
  expectInStep(p);
  EXPECT_EQ(p.host.back()["net"]["tick"], 6000);
  EXPECT_EQ(p.host.back()["versus"]["A"]["cpu"], 3);
  EXPECT_EQ(p.guest.back()["versus"]["B"]["cpu"], 3);
  const json& last = p.host.back()["versus"];
  EXPECT_GE(last["A"]["winCount"].get<int>() + last["B"]["winCount"].get<int>(), 2) << "rounds were played out";
  EXPECT_GT(last["A"]["score"].get<int>(), 0);
  EXPECT_GT(last["B"]["score"].get<int>(), 0);
  for (const json& print : p.host) EXPECT_TRUE(refusals({print}).empty());
}

}  // namespace
}  // namespace rindel::testing
