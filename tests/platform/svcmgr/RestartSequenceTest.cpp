/*
 * Drives RestartService against a scripted controller. The wait function writes "wait" into the
 * same call log, so each expected list fixes the exact order of stops, status checks, starts and
 * waits. The sequence is one stop, then up to ten rounds of stop, status and wait until Stopped,
 * then up to ten rounds of start, wait and status until Running, with a wait between rounds. Every
 * wait lasts 2000 ms. A refused first stop, or a wait that returns false, ends the sequence.
 */
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/svcmgr/RestartSequence.h"

namespace ovisto::svcmgr {
namespace {

// Answers scripted states (the last one repeats) and records every call, waits included.
class ScriptedService : public ServiceController {
 public:
  // firstStop_ is what the very first stop returns; every later stop is Sent.
  ScriptedService(std::deque<ServiceState> states, ControlOutcome firstStop = ControlOutcome::Sent)
      : states_(std::move(states)), firstStop_(firstStop) {}

  // Each call takes the next scripted state but keeps the last one, so a one-state script answers
  // the same state forever.
  ServiceState Status() override {
    calls.push_back("status");
    const ServiceState state = states_.front();
    if (states_.size() > 1) states_.pop_front();
    return state;
  }
  ControlOutcome Start() override {
    calls.push_back("start");
    return ControlOutcome::Sent;
  }
  ControlOutcome Stop() override {
    calls.push_back("stop");
    // calls.size() is 1 only when this stop is the first call of all.
    return calls.size() == 1 ? firstStop_ : ControlOutcome::Sent;
  }
  // The restart sequence under test needs no program path, so an empty one is enough.
  std::filesystem::path ProgramPath() override { return {}; }

  std::vector<std::string> calls;

 private:
  std::deque<ServiceState> states_;
  ControlOutcome firstStop_;
};

// Repeat(2, {a, b}) gives a, b, a, b.
std::vector<std::string> Repeat(int times, const std::vector<std::string>& calls) {
  std::vector<std::string> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), calls.begin(), calls.end());
  return all;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(RestartSequenceTest, StopsThenStartsEachPhaseBounded) {
  using S = ServiceState;
  struct Case {
    const char* name;
    std::deque<ServiceState> states;
    std::vector<std::string> calls;
  };
  // The third case gets ten rounds of stop, status and wait with no Stopped, then one last wait
  // and no start at all. The fourth case goes from Stopped to ten rounds of start, wait, status
  // and wait.
  const Case cases[] = {
      {"stops at once and runs at the first look",
       {S::Stopped, S::Running},
       {"stop", "stop", "status", "wait", "start", "wait", "status"}},
      {"stops in the third round, runs after the second start",
       {S::StopPending, S::StopPending, S::Stopped, S::StartPending, S::Running},
       Join({{"stop"},
             Repeat(2, {"stop", "status", "wait"}),
             {"stop", "status", "wait"},
             {"start", "wait", "status", "wait", "start", "wait", "status"}})},
      {"never reports stopped: never started",
       {S::Running},
       Join({{"stop"}, Repeat(10, {"stop", "status", "wait"}), {"wait"}})},
      {"stopped but never running: ten attempts",
       {S::Stopped, S::Stopped},
       Join({{"stop", "stop", "status", "wait"}, Repeat(10, {"start", "wait", "status", "wait"})})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedService service(c.states);
    std::vector<std::chrono::milliseconds> waits;
    // Returning true lets the sequence go on after every wait. Each wait's length is kept for the
    // check below.
    const ControlOutcome outcome = RestartService(service, [&](std::chrono::milliseconds time) {
      service.calls.push_back("wait");
      waits.push_back(time);
      return true;
    });
    EXPECT_EQ(outcome, ControlOutcome::Sent);
    EXPECT_EQ(service.calls, c.calls);
    for (const auto wait : waits) EXPECT_EQ(wait, std::chrono::milliseconds(2000));
  }
}

TEST(RestartSequenceTest, ARefusalOrACancelledWaitEndsTheSequence) {
  ScriptedService refused({ServiceState::Running}, ControlOutcome::AccessDenied);
  // AccessDenied on the first stop comes back at once, after that single call.
  EXPECT_EQ(RestartService(refused, [](auto) { return true; }), ControlOutcome::AccessDenied);
  EXPECT_EQ(refused.calls, std::vector<std::string>{"stop"});

  ScriptedService cancelled({ServiceState::StopPending});
  // The cancelling wait logs nothing, so the log ends at the status that answered StopPending. The
  // outcome is still Sent.
  EXPECT_EQ(RestartService(cancelled, [](auto) { return false; }), ControlOutcome::Sent);
  EXPECT_EQ(cancelled.calls, (std::vector<std::string>{"stop", "stop", "status"}));
}

}  // namespace
}  // namespace ovisto::svcmgr
