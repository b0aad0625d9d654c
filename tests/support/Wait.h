#pragma once
// Waiting in tests for something another thread or process does: polled, and bounded by a guard
// against a hang. Nothing is measured against the guard.

#include <chrono>
#include <functional>

namespace corvane::test {

inline constexpr std::chrono::seconds kWaitGuard{60};

// Polls `condition` every few milliseconds until it holds; false when it still did not after
// the guard.
bool WaitUntil(const std::function<bool()>& condition);

} // namespace corvane::test
