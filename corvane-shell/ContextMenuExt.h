#pragma once
// The context-menu handler of the file manager: for exactly one selected Word, Excel or
// PowerPoint file (.doc, .xls, .ppt in any letter case) whose application is installed, it adds
// one item; choosing it starts the launcher `corvane` beside this module with the application's
// switch and the file's path, as separate arguments.

#include "corvane-shell/OfficePresence.h"
#include "platform/com/Dispatch.h"
#include "platform/shell/ShellExtensions.h"

#include <functional>

namespace corvane::shellext {

inline constexpr com::CLSID kClsidContextMenuExt = com::GuidOf("{FA2E1B6D-0A65-47D6-A99C-8474EFEF8668}");
inline constexpr com::IID kAppIdShell = com::GuidOf("{3312D2CE-BD7E-42FC-827C-584A4A34E228}");
inline constexpr com::IID kShellTypeLib = com::GuidOf("{D65F539D-BCF1-4165-AFE1-6914C2B5EB38}");

// The class's default interface: dual, with no members of its own.
class IMSOContextMenuExt : public com::IDispatch {
public:
    static constexpr com::IID kIid = com::GuidOf("{FF51CD14-8BAA-4EE3-BBBE-617FE64D0A59}");
    using Base = com::IDispatch;
};

// Starts the launcher: the folder of this module, the program "corvane", the switch, the path.
using LauncherStart = std::function<bool(const std::vector<std::string>& argv)>;

class MSOContextMenuExt
    : public com::DispatchObject<MSOContextMenuExt, IMSOContextMenuExt, shell::IShellExtInit,
                                 shell::IContextMenu> {
public:
    // `launcherFolder` ends with a slash; `start` starts a program without waiting.
    MSOContextMenuExt(OfficePresence presence, std::string launcherFolder, LauncherStart start);
    ~MSOContextMenuExt() override;
    static std::span<const com::DispatchMember<MSOContextMenuExt>> Members() { return {}; }

    com::HRESULT Initialize(const void* folder, shell::IDataObject* data, const void* progIdKey) override;
    com::HRESULT QueryContextMenu(shell::Menu* menu, uint32_t index, uint32_t firstCommand,
                                  uint32_t lastCommand, uint32_t flags) override;
    com::HRESULT InvokeCommand(const shell::CMINVOKECOMMANDINFO* info) override;
    com::HRESULT GetCommandString(uintptr_t command, uint32_t type, uint32_t* reserved, void* buffer,
                                  uint32_t size) override;

    const std::string& Path() const { return path_; }
    int Kind() const { return kind_; }

private:
    OfficePresence presence_;
    std::string launcherFolder_;
    LauncherStart start_;
    std::string path_;
    int kind_ = -1;
};

} // namespace corvane::shellext
