/*
 * Implements the shell context-menu handler. Initialize reads the file-drop selection and accepts
 * it only when it holds one path of 1 to kMaxPath characters whose extension has a row in the kind
 * table and whose application the presence flags report; it then stores that path and kind.
 * QueryContextMenu inserts one item, GetCommandString answers help-text requests for that item,
 * and InvokeCommand hands an argument vector to the launcher start function. These later calls
 * depend only on path_ and kind_. Until an Initialize succeeds, kind_ stays -1, so no row is found
 * and no item is added.
 */
#include "corvane-shell/ContextMenuExt.h"

#include "corvane-shell/KindTable.h"
#include "corvane-shell/MenuTexts.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/com/ClassFactory.h"
#include "platform/text/Utf16.h"

#include <algorithm>
#include <cstring>

namespace corvane::shellext {

namespace {

// Longest path taken from the selection, as the platform's path buffers hold.
constexpr size_t kMaxPath = 260;

// The item's bitmap: 12 x 12, a page with a red band.
std::shared_ptr<platform::Bitmap> LoadMenuBitmap(int bitmapId) {
    // Only ids 201 to 203 have a colour triple below. Any other id gives no bitmap, and the caller
    // then adds the item without one.
    if (bitmapId != 201 && bitmapId != 202 && bitmapId != 203) return nullptr;
    auto bitmap = std::make_shared<platform::Bitmap>();
    bitmap->width = 12;
    bitmap->height = 12;
    static const char* rows[12] = {
        "..#######...", "..#wwwww##..", "..#wwwww#w#.", "..#wccccwww#", "..#wwwwwwww#",
        "rrrrrrrrrw#.", "rrrrrrrrrw#.", "..#wccccccw#", "..#wwwwwwww#", "..#wccccccw#",
        "..#wwwwwwww#", "..##########",
    };
    const uint8_t host[3][3] = {{154, 87, 43}, {70, 115, 33}, {42, 71, 183}}; // blue, green, red
    // The id picks the triple by its offset from 201: for example, 202 selects host[1], which is
    // then used for every 'c' pixel.
    const uint8_t* colour = host[bitmapId - 201];
    // Rows are walked top to bottom and pixels left to right, each appending three bytes in
    // blue-green-red order, so the buffer ends with 12 x 12 x 3 = 432 bytes.
    for (const char* row : rows)
        for (int x = 0; x < 12; ++x) {
            switch (row[x]) {
            case '#': bitmap->bgr.insert(bitmap->bgr.end(), {64, 64, 64}); break;
            case 'w': bitmap->bgr.insert(bitmap->bgr.end(), {255, 255, 255}); break;
            case 'c': bitmap->bgr.insert(bitmap->bgr.end(), {colour[0], colour[1], colour[2]}); break;
            case 'r': bitmap->bgr.insert(bitmap->bgr.end(), {30, 30, 200}); break;
            // Any other character, such as '.', gives the same bytes as 'w'.
            default: bitmap->bgr.insert(bitmap->bgr.end(), {255, 255, 255}); break;
            }
        }
    return bitmap;
}

} // namespace

MSOContextMenuExt::MSOContextMenuExt(OfficePresence presence, std::string launcherFolder,
                                     LauncherStart start)
    : presence_(presence), launcherFolder_(std::move(launcherFolder)), start_(std::move(start)) {
    // Counts live handlers for DllCanUnloadNow; the destructor's decrement keeps the count
    // balanced.
    ++com::ModuleUsage();
}

MSOContextMenuExt::~MSOContextMenuExt() {
    --com::ModuleUsage();
}

com::HRESULT MSOContextMenuExt::Initialize(const void*, shell::IDataObject* data, const void*) {
    // Each rejection in this method returns E_INVALIDARG and leaves path_ and kind_ as they were.
    if (!data) return com::E_INVALIDARG;
    shell::FORMATETC format{shell::CF_HDROP, nullptr, shell::DVASPECT_CONTENT, -1, shell::TYMED_HGLOBAL};
    shell::STGMEDIUM medium;
    // When GetData fails there is no medium to release, so this return comes before
    // ReleaseStgMedium.
    if (com::Failed(data->GetData(format, &medium)) || !medium.files) return com::E_INVALIDARG;
    // Offered for a single selection only.
    com::HRESULT hr = com::E_INVALIDARG;
    if (medium.files->paths.size() == 1 && !medium.files->paths[0].empty() &&
        medium.files->paths[0].size() <= kMaxPath) {
        const std::string& path = medium.files->paths[0];
        // For example, "/home/u/slides.Ppt" matches the ".ppt" row and gives kind 2, as long as
        // that row's application is present.
        const KindRow* row = RowOfPath(path);
        if (row && presence_.Has(row->application)) {
            path_ = path;
            kind_ = row->kind;
            hr = com::S_OK;
        }
    }
    // Reached on every route after GetData succeeded, whether or not the selection was accepted.
    shell::ReleaseStgMedium(medium);
    return hr;
}

com::HRESULT MSOContextMenuExt::QueryContextMenu(shell::Menu* menu, uint32_t index, uint32_t firstCommand,
                                                 uint32_t, uint32_t flags) {
    // Default-only requests get no item; the success code carries the number of items added, here
    // 0.
    if (flags & shell::CMF_DEFAULTONLY) return shell::MakeSuccess(0);
    const KindRow* row = RowOfKind(kind_);
    if (!row) return shell::MakeSuccess(0);
    // The item's id is firstCommand, so the shell later reports it as command offset 0.
    shell::InsertMenuW(menu, index, shell::MF_STRING | shell::MF_BYPOSITION, firstCommand,
                       MenuText(*row));
    // The item stays when its bitmap cannot be had.
    if (auto bitmap = LoadMenuBitmap(row->bitmapId))
        shell::SetMenuItemBitmaps(menu, index, shell::MF_BYPOSITION, bitmap, nullptr);
    return shell::MakeSuccess(1);
}

com::HRESULT MSOContextMenuExt::GetCommandString(uintptr_t command, uint32_t type, uint32_t*,
                                                 void* buffer, uint32_t size) {
    // Offset 0 is the only command. The type must share a bit with GCS_HELPTEXTA or GCS_UNICODE,
    // otherwise the request is refused.
    if (command != 0 || !(type & (shell::GCS_HELPTEXTA | shell::GCS_UNICODE))) return com::E_INVALIDARG;
    // size counts characters including the terminator; 0 is refused because size - 1 would wrap
    // around.
    if (!buffer || size == 0) return com::E_INVALIDARG;
    const KindRow* row = RowOfKind(kind_);
    const std::u16string help = row ? HelpText(*row) : std::u16string();
    if (type & shell::GCS_UNICODE) {
        auto* out = static_cast<char16_t*>(buffer);
        // At most size - 1 characters are copied and then the terminator is written: with size 8,
        // a 37-character help text comes back as its first 7.
        const size_t n = std::min<size_t>(help.size(), size - 1);
        std::copy_n(help.begin(), n, out);
        out[n] = 0;
    } else {
        // The narrow form is the UTF-8 of the same text, cut in bytes by the same size - 1 rule.
        const std::string narrow = platform::toUtf8(help);
        auto* out = static_cast<char*>(buffer);
        const size_t n = std::min<size_t>(narrow.size(), size - 1);
        std::memcpy(out, narrow.data(), n);
        out[n] = 0;
    }
    return com::S_OK;
}

com::HRESULT MSOContextMenuExt::InvokeCommand(const shell::CMINVOKECOMMANDINFO* info) {
    // Only command offset 0, given as a number (both words of the verb field zero).
    if (!info || reinterpret_cast<uintptr_t>(info->verb) != 0) return com::E_INVALIDARG;
    const KindRow* row = RowOfKind(kind_);
    // The path goes as an argument of its own: nothing parses it again.
    const std::vector<std::string> argv = {launcherFolder_ + "corvane", row ? row->launcherSwitch : "",
                                           path_};
    if (start_) start_(argv); // the launcher reports its own failures; none is given back here
    return com::S_OK;
}

} // namespace corvane::shellext
