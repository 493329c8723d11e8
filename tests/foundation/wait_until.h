#pragma once
// Waits for a condition that another thread brings about, yielding between
// checks. Returns whether the condition held. The limit in real time only ends
// a test whose condition never comes: a wait for something that must come
// keeps the default minute, however loaded the machine is; a short limit
// only suits a check that something does not happen.

#include <functional>
#include <thread>

inline bool WaitUntil(const std::function<bool()>& condition, int maxMs = 60000) {
  const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > due)
      return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}
