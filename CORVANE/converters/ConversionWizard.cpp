/*
 * Keeps two wizard factories in one mutex-guarded static record. SetWizardFactory sets the
 * registered one, and ScopedWizardFactory installs and later restores the scoped one. MakeWizard
 * prefers the scoped factory when both exist.
 */
#include "CORVANE/converters/ConversionWizard.h"

#include <mutex>
#include <stdexcept>
#include <utility>

namespace corvane::converters {

namespace {

struct Factories {
    std::mutex lock;
    WizardFactory registered;
    WizardFactory scoped;
};

Factories& State() {
    static Factories state;
    return state;
}

} // namespace

void SetWizardFactory(WizardFactory factory) {
    auto& s = State();
    std::lock_guard guard(s.lock);
    s.registered = std::move(factory);
}

std::unique_ptr<ConversionWizard> MakeWizard(int16_t runType) {
    WizardFactory factory;
    {
        auto& s = State();
        std::lock_guard guard(s.lock);
        // The factory is copied under the lock and called after the lock is released, so a factory
        // that itself sets or scopes a factory cannot deadlock on the mutex.
        factory = s.scoped ? s.scoped : s.registered;
    }
    if (!factory) throw std::runtime_error("no conversion wizard is available in this module");
    auto wizard = factory(runType);
    if (!wizard) throw std::runtime_error("the conversion wizard could not be created");
    return wizard;
}

ScopedWizardFactory::ScopedWizardFactory(WizardFactory factory) {
    auto& s = State();
    std::lock_guard guard(s.lock);
    // Scopes nest: the earlier scoped factory is kept and put back by the destructor, so scoped
    // factories must end in the reverse order they began.
    previous_ = std::exchange(s.scoped, std::move(factory));
}

ScopedWizardFactory::~ScopedWizardFactory() {
    auto& s = State();
    std::lock_guard guard(s.lock);
    s.scoped = std::move(previous_);
}

} // namespace corvane::converters
