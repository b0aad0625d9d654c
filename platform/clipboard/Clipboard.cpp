/*
 * Keeps one process-wide bitmap behind a mutex, together with the id of the thread that has the
 * clipboard open. OpenClipboard claims it for the calling thread. EmptyClipboard and
 * SetClipboardBitmap act only for that thread, and CloseClipboard releases it. GetClipboardBitmap
 * reads without any opening.
 */
#include "platform/clipboard/Clipboard.h"

#include <mutex>
#include <thread>

namespace corvane::platform {

namespace {

struct ClipboardState {
    std::mutex mutex;
    // Empty while the clipboard is closed; OpenedByCaller compares it with the current thread, so
    // a thread other than the opener cannot close, empty or set the clipboard.
    std::optional<std::thread::id> owner;
    std::optional<Bitmap> bitmap;
};

ClipboardState& State() {
    static ClipboardState state;
    return state;
}

bool OpenedByCaller(const ClipboardState& state) {
    return state.owner && *state.owner == std::this_thread::get_id();
}

} // namespace

bool OpenClipboard() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (state.owner) return false;
    state.owner = std::this_thread::get_id();
    return true;
}

bool CloseClipboard() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (!OpenedByCaller(state)) return false;
    state.owner.reset();
    return true;
}

bool EmptyClipboard() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (!OpenedByCaller(state)) return false;
    state.bitmap.reset();
    return true;
}

bool SetClipboardBitmap(const Bitmap& bitmap) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (!OpenedByCaller(state) || !bitmap.valid()) return false;
    state.bitmap = bitmap;
    return true;
}

std::optional<Bitmap> GetClipboardBitmap() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.bitmap;
}

} // namespace corvane::platform
