#pragma once
// The clipboard of this process: one bitmap at a time, as the command bars' button faces travel
// (a program puts a bitmap on it, a button's PasteFace takes it). Opening takes the clipboard
// for the caller until it closes it; while another caller has it open, OpenClipboard fails.
// Programs that load plug-in modules export their symbols, so a module and its host share it.

#include <cstdint>
#include <optional>
#include <vector>

namespace corvane::platform {

inline constexpr uint32_t CF_BITMAP = 2;

// A device-independent bitmap of 24 bits per pixel: blue, green, red, rows from the top.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr; // width * height * 3 bytes

    bool valid() const {
        return width > 0 && height > 0 &&
               bgr.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    }
    friend bool operator==(const Bitmap&, const Bitmap&) = default;
};

bool OpenClipboard();
bool CloseClipboard();
// Both need the clipboard open by the caller.
bool EmptyClipboard();
bool SetClipboardBitmap(const Bitmap& bitmap);
// What stands on the clipboard; none when it holds no bitmap. Needs no opening.
std::optional<Bitmap> GetClipboardBitmap();

} // namespace corvane::platform
