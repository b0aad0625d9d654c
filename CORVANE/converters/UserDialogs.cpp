/*
 * Holds the dialogs the converters use: one registered set for the module, and a scoped set that
 * overrides it while a ScopedUserDialogs lives. Dialogs picks the scoped set first. Scopes nest,
 * and each one restores the set it replaced, so they unwind like a stack.
 */
#include "CORVANE/converters/UserDialogs.h"

#include <mutex>
#include <stdexcept>
#include <utility>

namespace corvane::converters {

namespace {

struct Installed {
    std::mutex lock;
    std::shared_ptr<UserDialogs> registered;
    std::shared_ptr<UserDialogs> scoped;
};

Installed& State() {
    static Installed state;
    return state;
}

} // namespace

void SetUserDialogs(std::shared_ptr<UserDialogs> dialogs) {
    auto& s = State();
    std::lock_guard guard(s.lock);
    s.registered = std::move(dialogs);
}

UserDialogs& Dialogs() {
    auto& s = State();
    std::lock_guard guard(s.lock);
    // Throws when neither a scoped nor a registered set is installed.
    UserDialogs* dialogs = s.scoped ? s.scoped.get() : s.registered.get();
    if (!dialogs) throw std::runtime_error("no dialogs are available in this module");
    return *dialogs;
}

ScopedUserDialogs::ScopedUserDialogs(std::shared_ptr<UserDialogs> dialogs) {
    auto& s = State();
    std::lock_guard guard(s.lock);
    // The replaced scoped set, possibly empty, is kept so the destructor can put it back.
    previous_ = std::exchange(s.scoped, std::move(dialogs));
}

ScopedUserDialogs::~ScopedUserDialogs() {
    auto& s = State();
    std::lock_guard guard(s.lock);
    s.scoped = std::move(previous_);
}

} // namespace corvane::converters
