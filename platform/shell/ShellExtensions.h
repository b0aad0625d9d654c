#pragma once
// What a file manager hands a context-menu handler, and the two interfaces the handler answers:
// the selection as a data object holding a dropped-file list (CF_HDROP), the menu to add items
// to, the invocation record of a chosen item, IShellExtInit and IContextMenu. The file manager's
// side (tests, the desktop entry's runner) builds these; the handler reads them as it would the
// platform's.

#include "platform/clipboard/Clipboard.h"
#include "platform/com/Interfaces.h"
#include "platform/com/RefCounted.h"

#include <memory>
#include <string>
#include <vector>

namespace corvane::shell {

inline constexpr uint16_t CF_HDROP = 15;
inline constexpr uint32_t DVASPECT_CONTENT = 1;
inline constexpr uint32_t TYMED_HGLOBAL = 1;

struct FORMATETC {
    uint16_t format = 0;
    void* targetDevice = nullptr;
    uint32_t aspect = DVASPECT_CONTENT;
    int32_t index = -1;
    uint32_t tymed = TYMED_HGLOBAL;
};

// The dropped-file list: full paths of the selected files, in order.
struct DropFiles {
    std::vector<std::string> paths;
};

// A storage medium as GetData hands it out; ReleaseStgMedium gives it back.
struct STGMEDIUM {
    uint32_t tymed = 0;
    std::shared_ptr<DropFiles> files; // the global memory of a CF_HDROP
};
void ReleaseStgMedium(STGMEDIUM& medium);

class IDataObject : public com::IUnknown {
public:
    static constexpr com::IID kIid = com::GuidOf("{0000010E-0000-0000-C000-000000000046}");
    using Base = com::IUnknown;
    // DV_E_FORMATETC when the object holds nothing of that format.
    virtual com::HRESULT GetData(const FORMATETC& format, STGMEDIUM* medium) = 0;
};
inline constexpr com::HRESULT DV_E_FORMATETC = static_cast<com::HRESULT>(0x80040064);

// A data object of the selected files, as the file manager makes one.
com::ComPtr<IDataObject> MakeFileSelection(std::vector<std::string> paths);

// A pop-up menu: string items with their command ids and optional bitmaps.
inline constexpr uint32_t MF_STRING = 0x0;
inline constexpr uint32_t MF_BYPOSITION = 0x400;
struct MenuItem {
    uint32_t id = 0;
    std::u16string text;
    std::shared_ptr<platform::Bitmap> uncheckedBitmap;
    std::shared_ptr<platform::Bitmap> checkedBitmap;
};
struct Menu {
    std::vector<MenuItem> items;
};
// Inserts before `position` (an index; past the end appends). False for a null menu.
bool InsertMenuW(Menu* menu, uint32_t position, uint32_t flags, uint32_t id, std::u16string text);
// Sets the bitmaps of the item at `position`; false when there is no such item.
bool SetMenuItemBitmaps(Menu* menu, uint32_t position, uint32_t flags,
                        std::shared_ptr<platform::Bitmap> unchecked,
                        std::shared_ptr<platform::Bitmap> checked);

// QueryContextMenu flags.
inline constexpr uint32_t CMF_NORMAL = 0x0;
inline constexpr uint32_t CMF_DEFAULTONLY = 0x1;
// GetCommandString types.
inline constexpr uint32_t GCS_VERBA = 0x0;
inline constexpr uint32_t GCS_HELPTEXTA = 0x1;
inline constexpr uint32_t GCS_UNICODE = 0x4;
inline constexpr uint32_t GCS_HELPTEXTW = 0x5;

// The invocation record: `verb` is a command offset when its value fits the low word (a number
// given as a pointer value) and a verb name otherwise.
struct CMINVOKECOMMANDINFO {
    uint32_t size = sizeof(CMINVOKECOMMANDINFO);
    uint32_t mask = 0;
    void* window = nullptr;
    const char* verb = nullptr;
    const char* parameters = nullptr;
    const char* directory = nullptr;
    int show = 1;
};
// A command offset as the verb field carries it.
inline const char* MakeIntVerb(uint16_t offset) {
    return reinterpret_cast<const char*>(static_cast<uintptr_t>(offset));
}

// A success result carrying a count, as QueryContextMenu returns it.
constexpr com::HRESULT MakeSuccess(uint16_t code) {
    return static_cast<com::HRESULT>(code);
}

class IShellExtInit : public com::IUnknown {
public:
    static constexpr com::IID kIid = com::GuidOf("{000214E8-0000-0000-C000-000000000046}");
    using Base = com::IUnknown;
    virtual com::HRESULT Initialize(const void* folder, IDataObject* data, const void* progIdKey) = 0;
};

class IContextMenu : public com::IUnknown {
public:
    static constexpr com::IID kIid = com::GuidOf("{000214E4-0000-0000-C000-000000000046}");
    using Base = com::IUnknown;
    virtual com::HRESULT QueryContextMenu(Menu* menu, uint32_t index, uint32_t firstCommand,
                                          uint32_t lastCommand, uint32_t flags) = 0;
    virtual com::HRESULT InvokeCommand(const CMINVOKECOMMANDINFO* info) = 0;
    // `buffer` holds `size` characters: char16_t when `type` has GCS_UNICODE, char otherwise.
    virtual com::HRESULT GetCommandString(uintptr_t command, uint32_t type, uint32_t* reserved,
                                          void* buffer, uint32_t size) = 0;
};

} // namespace corvane::shell
