/*
 * Implements the file manager's side of the context-menu contract. A data object answers GetData
 * only for a CF_HDROP in global memory, handing out the shared list of selected paths, and two
 * menu calls edit a Menu's item vector in place. Handlers read the list through GetData and give
 * the medium back with ReleaseStgMedium.
 */
#include "platform/shell/ShellExtensions.h"

#include "platform/com/ComObject.h"

namespace corvane::shell {

namespace {

class FileSelection : public com::ComObject<IDataObject> {
public:
    explicit FileSelection(std::vector<std::string> paths)
        : files_(std::make_shared<DropFiles>(DropFiles{std::move(paths)})) {}
    // The medium is cleared first, so a refused format leaves it empty rather than holding stale
    // contents.
    com::HRESULT GetData(const FORMATETC& format, STGMEDIUM* medium) override {
        if (!medium) return com::E_POINTER;
        *medium = {};
        if (format.format != CF_HDROP || !(format.tymed & TYMED_HGLOBAL) ||
            format.aspect != DVASPECT_CONTENT)
            return DV_E_FORMATETC;
        medium->tymed = TYMED_HGLOBAL;
        // The medium shares the list with the object, so each successful GetData hands out another
        // reference to the same paths.
        medium->files = files_;
        return com::S_OK;
    }

private:
    std::shared_ptr<DropFiles> files_;
};

} // namespace

void ReleaseStgMedium(STGMEDIUM& medium) {
    // Resetting drops the medium's reference to the file list; the data object keeps its own.
    medium = {};
}

com::ComPtr<IDataObject> MakeFileSelection(std::vector<std::string> paths) {
    return com::ComPtr<IDataObject>(new FileSelection(std::move(paths)));
}

bool InsertMenuW(Menu* menu, uint32_t position, uint32_t, uint32_t id, std::u16string text) {
    if (!menu) return false;
    // The position is clamped: with two items, position 10 inserts at index 2 and so appends. The
    // flags argument is not read.
    const size_t at = std::min<size_t>(position, menu->items.size());
    menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(at),
                       MenuItem{id, std::move(text), nullptr, nullptr});
    return true;
}

bool SetMenuItemBitmaps(Menu* menu, uint32_t position, uint32_t,
                        std::shared_ptr<platform::Bitmap> unchecked,
                        std::shared_ptr<platform::Bitmap> checked) {
    // An out-of-range position changes nothing and reports false, unlike insertion, which appends.
    if (!menu || position >= menu->items.size()) return false;
    menu->items[position].uncheckedBitmap = std::move(unchecked);
    menu->items[position].checkedBitmap = std::move(checked);
    return true;
}

} // namespace corvane::shell
