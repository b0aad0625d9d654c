/*
 * Builds and removes the add-in's toolbar and menu pop-up through late-bound calls wrapped in Try,
 * so each failed step stops only what depends on it. Installing first removes whatever an earlier
 * run left. It then adds the toolbar with its button and the menu bar's pop-up with its item; each
 * control gets the button caption as caption and Tag, plus a pasted face. Removal looks both up by
 * the toolbar name, which is also the pop-up's caption.
 */
#include "corvaneaddin/CommandBarSetup.h"

#include "corvaneaddin/ButtonFaces.h"
#include "corvaneaddin/LateBound.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/com/Automation.h"
#include "platform/com/ComError.h"
#include "platform/debug/DebugOutput.h"

#include <functional>

namespace corvane::addin {

namespace {

using com::Variant;

// Puts the face on the clipboard (the user's clipboard contents are replaced) and pastes it.
void PasteFace(com::IDispatch* control, int bitmapId) {
    if (platform::OpenClipboard()) {
        platform::EmptyClipboard();
        if (auto face = LoadButtonFace(bitmapId)) platform::SetClipboardBitmap(*face);
        platform::CloseClipboard();
    }
    Try([&] { return com::CallMethod(control, u"PasteFace"); });
}

void Trace(const char* line) {
    platform::outputDebugString(std::string_view(line));
}

} // namespace

// The kind parameter is not used; the bitmap id and the names carry every per-host difference.
void InstallCommandBars(com::IDispatch* application, HostKind, int bitmapId,
                        std::u16string_view toolbarName, std::u16string_view caption,
                        std::u16string_view menuBarName) {
    // Stale controls of an earlier run never pile up.
    RemoveCommandBars(application, toolbarName, menuBarName);

    auto bars = Try([&] { return com::GetProperty(application, u"CommandBars"); });
    com::IDispatch* commandBars = AsObject(bars);
    if (!commandBars) return;

    // An existing toolbar of that name is reused; otherwise Add creates one with the name and a
    // second argument of 1.
    auto toolbar = Try([&] { return com::CallMethod(commandBars, u"Item", {Variant(toolbarName)}); });
    if (!AsObject(toolbar))
        toolbar = Try([&] {
            return com::CallMethod(commandBars, u"Add", {Variant(toolbarName), Variant(int32_t{1})});
        });
    com::IDispatch* bar = AsObject(toolbar);
    if (!bar) return;

    Put(bar, u"Visible", Variant::Bool(true));
    auto controls = Try([&] { return com::GetProperty(bar, u"Controls"); });
    if (com::IDispatch* list = AsObject(controls)) {
        // Add with 1 creates the button. Per the tests, Style 1 here shows the face alone, and
        // Style 3 on the menu item shows face and caption.
        auto button = Try([&] { return com::CallMethod(list, u"Add", {Variant(int32_t{1})}); });
        if (com::IDispatch* b = AsObject(button)) {
            Put(b, u"Style", Variant(int32_t{1}));
            Put(b, u"Caption", Variant(caption));
            // Both controls carry the same Tag, so the host raises the click event of the sink
            // connected to this toolbar button for the menu item too.
            Put(b, u"Tag", Variant(caption));
            PasteFace(b, bitmapId);
        }
    }

    // A missing menu bar leaves the toolbar in place and skips only the pop-up.
    auto menuBar = Try([&] { return com::CallMethod(commandBars, u"Item", {Variant(menuBarName)}); });
    com::IDispatch* menu = AsObject(menuBar);
    if (!menu) return;
    auto menuControls = Try([&] { return com::GetProperty(menu, u"Controls"); });
    com::IDispatch* menuList = AsObject(menuControls);
    if (!menuList) return;
    // Control type 10 becomes the pop-up. Its caption is the toolbar name, which RemoveCommandBars
    // later uses to find it.
    auto popup = Try([&] { return com::CallMethod(menuList, u"Add", {Variant(int32_t{10})}); });
    com::IDispatch* p = AsObject(popup);
    if (!p) return;
    Put(p, u"Caption", Variant(toolbarName));
    Put(p, u"DescriptionText", Variant(toolbarName));
    auto items = Try([&] { return com::GetProperty(p, u"Controls"); });
    com::IDispatch* itemList = AsObject(items);
    if (!itemList) return;
    auto item = Try([&] { return com::CallMethod(itemList, u"Add", {Variant(int32_t{1})}); });
    if (com::IDispatch* i = AsObject(item)) {
        Put(i, u"Style", Variant(int32_t{3}));
        Put(i, u"Caption", Variant(caption));
        Put(i, u"Tag", Variant(caption));
        PasteFace(i, bitmapId);
    }
}

// The two deletions are independent: a missing toolbar still lets the pop-up go. A missing menu
// bar or Controls list ends the removal.
void RemoveCommandBars(com::IDispatch* application, std::u16string_view toolbarName,
                       std::u16string_view menuBarName) {
    // These trace lines only go to debug output and mark how far the removal got.
    Trace("UninstallToolbar, line 266");
    auto bars = Try([&] { return com::GetProperty(application, u"CommandBars"); });
    com::IDispatch* commandBars = AsObject(bars);
    if (!commandBars) return;
    auto toolbar = Try([&] { return com::CallMethod(commandBars, u"Item", {Variant(toolbarName)}); });
    if (com::IDispatch* t = AsObject(toolbar)) Try([&] { return com::CallMethod(t, u"Delete"); });
    Trace("UninstallToolbar, line 274");
    auto menuBar = Try([&] { return com::CallMethod(commandBars, u"Item", {Variant(menuBarName)}); });
    com::IDispatch* menu = AsObject(menuBar);
    if (!menu) return;
    auto controls = Try([&] { return com::GetProperty(menu, u"Controls"); });
    com::IDispatch* list = AsObject(controls);
    if (!list) return;
    Trace("UninstallToolbar, line 281");
    auto popup = Try([&] { return com::CallMethod(list, u"Item", {Variant(toolbarName)}); });
    if (com::IDispatch* p = AsObject(popup)) Try([&] { return com::CallMethod(p, u"Delete"); });
}

// Traces its own entry, then runs the common removal unchanged.
void RemoveWordCommandBars(com::IDispatch* application, std::u16string_view toolbarName,
                           std::u16string_view menuBarName) {
    Trace("UninstallWordToolbar, line 195");
    RemoveCommandBars(application, toolbarName, menuBarName);
}

} // namespace corvane::addin
