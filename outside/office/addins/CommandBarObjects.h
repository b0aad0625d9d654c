#pragma once
// The command-bar object model over a CommandBarStore: CommandBars, CommandBar,
// CommandBarControls and CommandBarControl (buttons and pop-ups). Every change is saved to the
// store's file at once. Buttons raise their click events through a connection point.

#include "outside/office/addins/CommandBarStore.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/Dispatch.h"

namespace corvane::office {

class CommandBarsObject : public com::DispatchObject<CommandBarsObject, com::IDispatch> {
public:
    explicit CommandBarsObject(std::shared_ptr<CommandBarStore> store) : store_(std::move(store)) {}
    static std::span<const com::DispatchMember<CommandBarsObject>> Members();

private:
    com::Variant Item(const com::Variant& index);
    std::shared_ptr<CommandBarStore> store_;
};

class CommandBarObject : public com::DispatchObject<CommandBarObject, com::IDispatch> {
public:
    CommandBarObject(std::shared_ptr<CommandBarStore> store, std::shared_ptr<CommandBar> bar)
        : store_(std::move(store)), bar_(std::move(bar)) {}
    static std::span<const com::DispatchMember<CommandBarObject>> Members();

private:
    void CheckAlive() const;
    std::shared_ptr<CommandBarStore> store_;
    std::shared_ptr<CommandBar> bar_;
};

// The controls of a bar or of a pop-up. `owner` keeps the list alive; `alive` tells whether
// the owner still exists.
class CommandBarControlsObject
    : public com::DispatchObject<CommandBarControlsObject, com::IDispatch> {
public:
    CommandBarControlsObject(std::shared_ptr<CommandBarStore> store,
                             std::shared_ptr<void> owner,
                             std::vector<std::shared_ptr<CommandBarControl>>* list,
                             const bool* ownerDeleted)
        : store_(std::move(store)), owner_(std::move(owner)), list_(list), ownerDeleted_(ownerDeleted) {}
    static std::span<const com::DispatchMember<CommandBarControlsObject>> Members();

private:
    void CheckAlive() const;
    com::Variant Item(const com::Variant& index);
    std::shared_ptr<CommandBarStore> store_;
    std::shared_ptr<void> owner_;
    std::vector<std::shared_ptr<CommandBarControl>>* list_;
    const bool* ownerDeleted_;
};

class CommandBarControlObject
    : public com::DispatchObject<CommandBarControlObject, com::IDispatch, com::IConnectionPointContainer> {
public:
    CommandBarControlObject(std::shared_ptr<CommandBarStore> store,
                            std::shared_ptr<CommandBarControl> control)
        : store_(std::move(store)), control_(std::move(control)) {}
    static std::span<const com::DispatchMember<CommandBarControlObject>> Members();

    com::HRESULT FindConnectionPoint(const com::IID& iid, com::IConnectionPoint** point) override;

    // What a person's click does: the click events of every control sharing this one's Tag.
    com::HRESULT Execute();
    const std::shared_ptr<CommandBarControl>& control() const { return control_; }

private:
    void CheckAlive() const;
    std::shared_ptr<CommandBarStore> store_;
    std::shared_ptr<CommandBarControl> control_;
};

// Caption match as Office's Controls.Item(name) does it: letter case and "&" ignored.
bool CaptionMatches(std::u16string_view caption, std::u16string_view name);

} // namespace corvane::office
