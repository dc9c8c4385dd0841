#pragma once
// The live connections of one server run, so that stopping can end them and a new connection
// can take the place of an idle one. Any thread may call; the set holds its connections weakly
// and each connection removes itself when it is destroyed. No reference to a connection is
// dropped while the set's lock is held: the last one runs the connection's destructor, which
// takes the lock (Remove).

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ovisto::dsrest {

// What the set needs of a connection.
class TrackedConnection {
 public:
  virtual ~TrackedConnection() = default;
  // Since when the connection waits for its client; nothing while it handles a request or once
  // it is closing. From any thread.
  virtual std::optional<std::chrono::steady_clock::time_point> WaitingSince() const = 0;
  virtual void Close() = 0;  // from any thread
};

class ConnectionSet {
 public:
  void Add(const std::shared_ptr<TrackedConnection>& connection);
  void Remove(const TrackedConnection* connection);
  void CloseAll();
  // Closes the connection that has waited longest for its client (handshake, request or idle
  // between requests); false when every connection is busy with a request.
  bool CloseOldestIdle();
  std::size_t Size() const;

 private:
  // The connections alive now, taken under the lock; the caller drops them after it.
  std::vector<std::shared_ptr<TrackedConnection>> Live() const;

  mutable std::mutex mutex_;
  std::unordered_map<const TrackedConnection*, std::weak_ptr<TrackedConnection>> connections_;
};

}  // namespace ovisto::dsrest
