/*
 * Tracks the connections of one server run in a map keyed by address that holds only weak
 * references, so the set never keeps a connection alive. Live copies strong references under the
 * lock. CloseAll and CloseOldestIdle then act on that copy after the lock is gone, because Close,
 * or dropping the last reference, can reach Remove, which takes the same lock.
 */
#include "platform/dsrest/ConnectionSet.h"

namespace ovisto::dsrest {

void ConnectionSet::Add(const std::shared_ptr<TrackedConnection>& connection) {
  std::lock_guard lock(mutex_);
  connections_.emplace(connection.get(), connection);
}

void ConnectionSet::Remove(const TrackedConnection* connection) {
  std::lock_guard lock(mutex_);
  connections_.erase(connection);
}

std::vector<std::shared_ptr<TrackedConnection>> ConnectionSet::Live() const {
  std::vector<std::shared_ptr<TrackedConnection>> live;
  const std::lock_guard lock(mutex_);
  live.reserve(connections_.size());
  for (const auto& [key, weak] : connections_) {
    // An entry whose connection is being destroyed but has not yet removed itself fails to lock
    // and is skipped.
    if (auto connection = weak.lock()) live.push_back(std::move(connection));
  }
  return live;
}

void ConnectionSet::CloseAll() {
  for (const auto& connection : Live()) connection->Close();
}

bool ConnectionSet::CloseOldestIdle() {
  const auto live = Live();
  TrackedConnection* oldest = nullptr;
  std::chrono::steady_clock::time_point since;
  for (const auto& connection : live) {
    const auto waiting = connection->WaitingSince();
    // A connection with no waiting time (busy or closing) is never picked; on equal times the
    // first one found stays.
    if (waiting && (oldest == nullptr || *waiting < since)) {
      oldest = connection.get();
      since = *waiting;
    }
  }
  if (oldest == nullptr) return false;
  oldest->Close();
  return true;
}

std::size_t ConnectionSet::Size() const {
  std::lock_guard lock(mutex_);
  return connections_.size();
}

}  // namespace ovisto::dsrest
