#pragma once
// An application's command bars (toolbars and menu bars with their controls) as the user has
// customised them, kept in the host's own customisation file so they survive from one start to
// the next. Every change is written at once (atomic replace), so a host that ends abruptly loses
// none. The store also routes click events: a click on a control is raised on the sinks
// connected to every control that shares its Tag.

#include "platform/clipboard/Clipboard.h"
#include "platform/com/Interfaces.h"
#include "platform/com/RefCounted.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace corvane::office {

struct CommandBarControl {
    int id = 0;   // unique in the store, kept in the file
    int type = 0; // msoControlButton, msoControlPopup
    int style = 0;
    std::u16string caption;
    std::u16string tag;
    std::u16string description;
    platform::Bitmap face;
    std::vector<std::shared_ptr<CommandBarControl>> controls; // a pop-up's items
    bool deleted = false;
};

struct CommandBar {
    std::u16string name;
    int position = 1;
    bool visible = true;
    bool menuBar = false;
    bool builtIn = false;
    std::vector<std::shared_ptr<CommandBarControl>> controls;
    bool deleted = false;
};

class CommandBarStore {
public:
    // The store of `application` ("Word", "Excel", "PowerPoint") in `file`; a missing file gives
    // the application's built-in bars. A file that does not read is set aside (renamed with
    // ".damaged") and the built-in bars are used, so the host still starts.
    CommandBarStore(std::u16string application, std::filesystem::path file);

    // The folder of the customisation files: $CORVANE_OFFICE_SETTINGS_DIR, else
    // $XDG_CONFIG_HOME/corvane/office, else ~/.config/corvane/office.
    static std::filesystem::path DefaultFolder();
    static std::filesystem::path DefaultFile(const std::u16string& application);

    const std::vector<std::shared_ptr<CommandBar>>& Bars() const { return bars_; }
    std::shared_ptr<CommandBar> FindBar(std::u16string_view name) const;
    std::shared_ptr<CommandBar> AddBar(std::u16string name, int position);
    std::shared_ptr<CommandBarControl> AddControl(std::vector<std::shared_ptr<CommandBarControl>>& to,
                                                  int type);
    // Removes a bar or control from its parent.
    void Delete(const std::shared_ptr<CommandBar>& bar);
    void Delete(const std::shared_ptr<CommandBarControl>& control);

    // Writes the file; called after each change by the automation objects. Throws
    // std::runtime_error when the file cannot be written.
    void Save();

    // Click events: sinks (IDispatch) connected to a control, by cookie.
    uint32_t Advise(int controlId, com::ComPtr<com::IDispatch> sink);
    bool Unadvise(uint32_t cookie);
    // Raises Click(button, cancel) on every sink connected to a control with the clicked
    // control's Tag (the control itself when its Tag is empty), each sink once. `button` is the
    // clicked control's automation object. The first failure, else S_OK.
    com::HRESULT Click(const CommandBarControl& control, com::IDispatch* button);

    // Every live control in the store, depth first, bars in order.
    std::vector<std::shared_ptr<CommandBarControl>> AllControls() const;

private:
    void Load();
    void UseBuiltInBars();

    std::u16string application_;
    std::filesystem::path file_;
    std::vector<std::shared_ptr<CommandBar>> bars_;
    int nextId_ = 1;
    struct Connection {
        int controlId;
        com::ComPtr<com::IDispatch> sink;
    };
    std::map<uint32_t, Connection> connections_;
    uint32_t nextCookie_ = 1;
};

} // namespace corvane::office
