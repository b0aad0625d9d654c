/*
 * Polls the condition every 5 ms until it holds or kWaitGuard has passed, checking the condition
 * before the deadline on each round.
 */
#include "support/Wait.h"

#include <thread>

namespace corvane::test {

bool WaitUntil(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + kWaitGuard;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace corvane::test
