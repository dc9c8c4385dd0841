// The set of live connections, with connections of the test's own: which one makes room, and
// that a connection ending while the set looks at it does not stop the set.

#include <functional>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "platform/dsrest/ConnectionSet.h"

namespace ovisto::dsrest {
namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;

// Waits since `waiting` (nothing: busy or closing); removes itself from its set when destroyed,
// as a real connection does. `onAsked` runs when the set asks since when it waits.
class FakeConnection : public TrackedConnection {
 public:
  FakeConnection(ConnectionSet& set, std::optional<TimePoint> waiting)
      : set_(set), waiting_(waiting) {}
  ~FakeConnection() override { set_.Remove(this); }

  std::optional<TimePoint> WaitingSince() const override {
    if (onAsked) onAsked();
    return waiting_;
  }
  void Close() override { closed = true; }

  std::function<void()> onAsked;
  bool closed = false;

 private:
  ConnectionSet& set_;
  std::optional<TimePoint> waiting_;
};

struct RoomCase {
  const char* name;
  std::vector<std::optional<int>> waitingSince;  // seconds; nothing: busy
  int closed;                                    // index of the one closed, -1: none
};

TEST(ConnectionSet, TheConnectionWaitingLongestMakesRoomAndBusyOnesAreKept) {
  const std::vector<RoomCase> cases = {
      {"oldest of three", {5, 2, 9}, 1},
      {"busy ones are passed over", {std::nullopt, 7, std::nullopt, 3}, 3},
      {"every one busy", {std::nullopt, std::nullopt}, -1},
      {"none at all", {}, -1},
  };
  const TimePoint start = std::chrono::steady_clock::now();
  for (const RoomCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectionSet set;
    std::vector<std::shared_ptr<FakeConnection>> connections;
    for (const auto& seconds : c.waitingSince) {
      std::optional<TimePoint> waiting;
      if (seconds) waiting = start + std::chrono::seconds(*seconds);
      connections.push_back(std::make_shared<FakeConnection>(set, waiting));
      set.Add(connections.back());
    }
    EXPECT_EQ(set.CloseOldestIdle(), c.closed >= 0);
    for (std::size_t i = 0; i < connections.size(); ++i) {
      EXPECT_EQ(connections[i]->closed, static_cast<int>(i) == c.closed) << "connection " << i;
    }
  }
}

// A connection that was closed a moment before ends (its last handler lets go of it) while a
// newcomer's search looks at it: the search then holds its last reference, and the connection's
// destructor removes it from the set. That must not happen under the set's own lock.
TEST(ConnectionSet, AConnectionEndingWhileTheSearchLooksAtItDoesNotStopTheSet) {
  struct State {
    ConnectionSet set;
    std::shared_ptr<FakeConnection> ending, idle;
    std::promise<bool> searched;
  };
  // Shared with the search's thread, which keeps it if the set stops.
  auto state = std::make_shared<State>();
  state->ending = std::make_shared<FakeConnection>(state->set, std::nullopt);
  state->idle = std::make_shared<FakeConnection>(state->set, std::chrono::steady_clock::now());
  state->set.Add(state->ending);
  state->set.Add(state->idle);
  state->ending->onAsked = [&ending = state->ending] { ending.reset(); };

  auto result = state->searched.get_future();
  std::thread([state] { state->searched.set_value(state->set.CloseOldestIdle()); }).detach();
  ASSERT_EQ(result.wait_for(10s), std::future_status::ready) << "the set stopped";
  EXPECT_TRUE(result.get());
  EXPECT_TRUE(state->idle->closed);
  EXPECT_EQ(state->set.Size(), 1u) << "the ended connection left the set";
}

}  // namespace
}  // namespace ovisto::dsrest
