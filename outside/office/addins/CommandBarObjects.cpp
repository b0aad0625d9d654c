/*
 * Implements the scriptable command-bar objects over a shared CommandBarStore. CommandBars hands
 * out CommandBar wrappers, each bar's Controls hands out CommandBarControl wrappers, and pop-up
 * controls nest further Controls collections. Every wrapper holds the store and a shared pointer
 * to its bar or control, and each mutating member calls the store's Save after changing the model.
 * Wrappers read a deleted flag on the model and report "deleted" through CheckAlive. Button clicks
 * reach script sinks through a per-button connection point that registers them with the store.
 */
#include "outside/office/addins/CommandBarObjects.h"

#include "outside/office/addins/AddinInterfaces.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/com/ComError.h"
#include "platform/text/Utf16.h"

#include <cctype>

namespace corvane::office {

namespace {

constexpr uint16_t kGet = com::DISPATCH_PROPERTYGET;
constexpr uint16_t kPut = com::DISPATCH_PROPERTYPUT;
constexpr uint16_t kCall = com::DISPATCH_METHOD;

[[noreturn]] void NoSuchItem(const com::Variant& index) {
    throw com::ComError(com::E_INVALIDARG,
                        "Invalid procedure call or argument: no item " +
                            platform::toUtf8(index.ToString()));
}

// Thrown by every CheckAlive once the wrapped bar, control or owning item has been flagged
// deleted.
[[noreturn]] void Gone() {
    throw com::ComError(com::E_FAIL, "The object has been deleted");
}

// A 1-based index, or a name for `matches`.
template <class T, class Match>
std::shared_ptr<T> Pick(const std::vector<std::shared_ptr<T>>& list, const com::Variant& index,
                        Match matches) {
    // A string index is a name passed to `matches`, and the first match in list order wins. Any
    // other variant is converted to a 32-bit integer counted from 1, so 1 gives list[0] and Count
    // gives the last item. An index of 0, a negative index or one past the end gives nullptr.
    if (index.vt() == com::VT_BSTR) {
        for (const auto& item : list)
            if (matches(*item, index.bstr())) return item;
        return nullptr;
    }
    const int32_t i = index.ToI4();
    if (i < 1 || static_cast<size_t>(i) > list.size()) return nullptr;
    return list[static_cast<size_t>(i) - 1];
}

com::Variant Wrap(com::IDispatch* object) {
    return com::Variant(com::ComPtr<com::IDispatch>(object));
}

// The connection point of one button: click events go to the store's sinks for the control.
class ButtonConnectionPoint : public com::ComObject<com::IConnectionPoint> {
public:
    // Holds the store and a control id rather than the control, so sinks are keyed by id within
    // the store.
    ButtonConnectionPoint(std::shared_ptr<CommandBarStore> store, int controlId)
        : store_(std::move(store)), controlId_(controlId) {}

    // Reports the button events IID, so a caller can check which interface its sinks must answer.
    com::HRESULT GetConnectionInterface(com::IID* iid) override {
        if (!iid) return com::E_POINTER;
        *iid = kIidCommandBarButtonEvents;
        return com::S_OK;
    }
    // The cookie is zeroed first, so a rejected sink leaves the caller with 0. On success it holds
    // the store's key for Unadvise.
    com::HRESULT Advise(com::IUnknown* sink, uint32_t* cookie) override {
        if (!sink || !cookie) return com::E_POINTER;
        *cookie = 0;
        void* events = nullptr;
        // The event interface is a dispinterface: the sink answers it through its IDispatch.
        if (com::Failed(sink->QueryInterface(kIidCommandBarButtonEvents, &events)) &&
            com::Failed(sink->QueryInterface(com::IDispatch::kIid, &events)))
            return com::CONNECT_E_CANNOTCONNECT;
        auto dispatch = com::ComPtr<com::IDispatch>::Adopt(static_cast<com::IDispatch*>(events));
        *cookie = store_->Advise(controlId_, std::move(dispatch));
        return com::S_OK;
    }
    com::HRESULT Unadvise(uint32_t cookie) override {
        return store_->Unadvise(cookie) ? com::S_OK : com::CONNECT_E_NOCONNECTION;
    }

private:
    std::shared_ptr<CommandBarStore> store_;
    int controlId_;
};

} // namespace

// Names are compared ignoring ampersands and ASCII letter case, so "&Convert" matches "convert".
// Non-ASCII characters must match exactly.
bool CaptionMatches(std::u16string_view caption, std::u16string_view name) {
    auto plain = [](std::u16string_view s) {
        std::u16string out;
        for (char16_t c : s)
            if (c != u'&') out += c < 128 ? static_cast<char16_t>(std::tolower(c)) : c;
        return out;
    };
    return plain(caption) == plain(name);
}

// --- CommandBars -----------------------------------------------------------------------------------

com::Variant CommandBarsObject::Item(const com::Variant& index) {
    // Bars are matched by name through the store's own FindBar, so the store's naming rules apply.
    // A bar counts only if FindBar returns that very bar.
    auto bar = Pick(store_->Bars(), index, [this](const CommandBar& b, const std::u16string& name) {
        return store_->FindBar(name).get() == &b;
    });
    if (!bar) NoSuchItem(index);
    // Each Item call creates a fresh wrapper around the shared bar, so two wrappers of one bar see
    // the same state.
    return Wrap(new CommandBarObject(store_, bar));
}

std::span<const com::DispatchMember<CommandBarsObject>> CommandBarsObject::Members() {
    using Self = CommandBarsObject;
    static const com::DispatchMember<Self> members[] = {
        {0, u"Item", kGet | kCall, 1,
         [](Self& self, com::DispatchArgs& a, com::Variant& r) {
             // Item answers both a property get and a method call, so an indexed read and an
             // explicit Item call behave the same.
             r = self.Item(a[0]);
             return com::S_OK;
         }},
        {1, u"Count", kGet, 0,
         [](Self& self, com::DispatchArgs&, com::Variant& r) {
             r = static_cast<int32_t>(self.store_->Bars().size());
             return com::S_OK;
         }},
        // Add(Name, Position, MenuBar, Temporary)
        {2, u"Add", kCall, 4,
         [](Self& self, com::DispatchArgs& a, com::Variant& r) {
             // A missing Name defaults to "Custom" and a missing Position to msoBarTop. A second
             // unnamed Add therefore throws, because that name already exists.
             const std::u16string name = a.IsMissing(0) ? u"Custom" : a.Str(0);
             if (self.store_->FindBar(name))
                 throw com::ComError(com::E_INVALIDARG,
                                     "A toolbar named " + platform::toUtf8(name) + " already exists");
             const int position = a.IsMissing(1) ? msoBarTop : a.I4(1);
             auto bar = self.store_->AddBar(name, position);
             // MenuBar is false unless it is passed and true.
             bar->menuBar = !a.IsMissing(2) && a.Bool(2);
             self.store_->Save();
             // Save runs before the wrapper is made, so the new bar is stored even if the caller
             // discards the result.
             r = Wrap(new CommandBarObject(self.store_, bar));
             return com::S_OK;
         },
         {u"Name", u"Position", u"MenuBar", u"Temporary"}, 0},
    };
    return members;
}

// --- CommandBar ------------------------------------------------------------------------------------

void CommandBarObject::CheckAlive() const {
    if (bar_->deleted) Gone();
}

std::span<const com::DispatchMember<CommandBarObject>> CommandBarObject::Members() {
    using Self = CommandBarObject;
    static const com::DispatchMember<Self> members[] = {
        {1, u"Name", kGet, 0,
         [](Self& self, com::DispatchArgs&, com::Variant& r) {
             self.CheckAlive();
             r = self.bar_->name;
             return com::S_OK;
         }},
        {2, u"Visible", kGet, 0,
         [](Self& self, com::DispatchArgs&, com::Variant& r) {
             self.CheckAlive();
             r = com::Variant::Bool(self.bar_->visible);
             return com::S_OK;
         }},
        {2, u"Visible", kPut, 1,
         [](Self& self, com::DispatchArgs& a, com::Variant&) {
             self.CheckAlive();
             // A change to Visible is saved at once, like every other setter in this file.
             self.bar_->visible = a.Bool(0);
             self.store_->Save();
             return com::S_OK;
         }},
        {3, u"Controls", kGet, 0,
         [](Self& self, com::DispatchArgs&, com::Variant& r) {
             self.CheckAlive();
             // The controls wrapper gets a pointer to the bar's deleted flag, so it refuses calls
             // after the bar is deleted even though it holds its own list pointer.
             r = Wrap(new CommandBarControlsObject(self.store_, self.bar_, &self.bar_->controls,
                                                   &self.bar_->deleted));
             return com::S_OK;
         }},
        {4, u"Delete", kCall, 0,
         [](Self& self, com::DispatchArgs&, com::Variant&) {
             self.CheckAlive();
             // Once the store marks the bar deleted, later calls on this wrapper throw through
             // CheckAlive.
             self.store_->Delete(self.bar_);
             self.store_->Save();
             return com::S_OK;
         }},
        {5, u"Position", kGet, 0,
         [](Self& self, com::DispatchArgs&, com::Variant& r) {
             self.CheckAlive();
             r = static_cast<int32_t>(self.bar_->position);
             return com::S_OK;
         }},
        {6, u"BuiltIn", kGet, 0,
         [](Self& self, com::DispatchArgs&, com::Variant& r) {
             self.CheckAlive();
             r = com::Variant::Bool(self.bar_->builtIn);
             return com::S_OK;
         }},
    };
    return members;
}

// --- CommandBarControls ----------------------------------------------------------------------------

void CommandBarControlsObject::CheckAlive() const {
    // Checks the owner's flag, because the list belongs to a bar or pop-up that may have been
    // deleted.
    if (*ownerDeleted_) Gone();
}

com::Variant CommandBarControlsObject::Item(const com::Variant& index) {
    auto control = Pick(*list_, index, [](const CommandBarControl& c, const std::u16string& name) {
        return CaptionMatches(c.caption, name);
    });
    if (!control) NoSuchItem(index);
    return Wrap(new CommandBarControlObject(store_, control));
}

std::span<const com::DispatchMember<CommandBarControlsObject>> CommandBarControlsObject::Members() {
    using Self = CommandBarControlsObject;
    static const com::DispatchMember<Self> members[] = {
        {0, u"Item", kGet | kCall, 1,
         [](Self& self, com::DispatchArgs& a, com::Variant& r) {
             self.CheckAlive();
             r = self.Item(a[0]);
             return com::S_OK;
         }},
        {1, u"Count", kGet, 0,
         [](Self& self, com::DispatchArgs&, com::Variant& r) {
             self.CheckAlive();
             r = static_cast<int32_t>(self.list_->size());
             return com::S_OK;
         }},
        // Add(Type, Id, Parameter, Before, Temporary)
        {2, u"Add", kCall, 5,
         [](Self& self, com::DispatchArgs& a, com::Variant& r) {
             self.CheckAlive();
             // Type defaults to a button. Only buttons and pop-ups are created here; any other
             // type throws E_INVALIDARG.
             const int type = a.IsMissing(0) ? msoControlButton : a.I4(0);
             if (type != msoControlButton && type != msoControlPopup)
                 throw com::ComError(com::E_INVALIDARG, "Controls of type " +
                                                            std::to_string(type) +
                                                            " are not offered here");
             // The store adds the control to the list this collection was built over, which
             // belongs to either a bar or a pop-up.
             auto control = self.store_->AddControl(*self.list_, type);
             self.store_->Save();
             r = Wrap(new CommandBarControlObject(self.store_, control));
             return com::S_OK;
         },
         {u"Type", u"Id", u"Parameter", u"Before", u"Temporary"}, 0},
    };
    return members;
}

// --- CommandBarControl -----------------------------------------------------------------------------

void CommandBarControlObject::CheckAlive() const {
    if (control_->deleted) Gone();
}

com::HRESULT CommandBarControlObject::FindConnectionPoint(const com::IID& iid,
                                                          com::IConnectionPoint** point) {
    if (!point) return com::E_POINTER;
    *point = nullptr;
    // Only live buttons offer click events. Pop-ups, deleted controls and other interface ids get
    // CONNECT_E_NOCONNECTION, with *point left null.
    if (iid != kIidCommandBarButtonEvents || control_->type != msoControlButton || control_->deleted)
        return com::CONNECT_E_NOCONNECTION;
    auto* cp = new ButtonConnectionPoint(store_, control_->id);
    cp->AddRef();
    *point = cp;
    return com::S_OK;
}

// A deleted control fails with E_FAIL. Otherwise the control and this wrapper go to the store's
// Click, whose result Execute returns.
com::HRESULT CommandBarControlObject::Execute() {
    if (control_->deleted) return com::E_FAIL;
    return store_->Click(*control_, this);
}

std::span<const com::DispatchMember<CommandBarControlObject>> CommandBarControlObject::Members() {
    using Self = CommandBarControlObject;
// Defines a getter and setter pair under one DISPID for a string field. The setter saves the store
// after each change.
#define CORVANE_CONTROL_TEXT(ID, NAME, FIELD)                                                       \
    {ID, NAME, kGet, 0,                                                                            \
     [](Self& self, com::DispatchArgs&, com::Variant& r) {                                         \
         self.CheckAlive();                                                                        \
         r = self.control_->FIELD;                                                                 \
         return com::S_OK;                                                                         \
     }},                                                                                           \
        {ID, NAME, kPut, 1, [](Self& self, com::DispatchArgs& a, com::Variant&) {                  \
             self.CheckAlive();                                                                    \
             self.control_->FIELD = a.Str(0);                                                      \
             self.store_->Save();                                                                  \
             return com::S_OK;                                                                     \
         }}
    // Caption, Tag and DescriptionText share the macro. The other members are written out because
    // they hold integers or do more work.
    static const com::DispatchMember<Self> members[] = {
        CORVANE_CONTROL_TEXT(1, u"Caption", caption),
        CORVANE_CONTROL_TEXT(2, u"Tag", tag),
        CORVANE_CONTROL_TEXT(3, u"DescriptionText", description),
        {4, u"Style", kGet, 0,
         [](Self& self, com::DispatchArgs&, com::Variant& r) {
             self.CheckAlive();
             r = static_cast<int32_t>(self.control_->style);
             return com::S_OK;
         }},
        {4, u"Style", kPut, 1,
         [](Self& self, com::DispatchArgs& a, com::Variant&) {
             self.CheckAlive();
             // Style takes any integer; it is not checked against the msoButton constants.
             self.control_->style = a.I4(0);
             self.store_->Save();
             return com::S_OK;
         }},
        {5, u"Type", kGet, 0,
         [](Self& self, com::DispatchArgs&, com::Variant& r) {
             self.CheckAlive();
             r = static_cast<int32_t>(self.control_->type);
             return com::S_OK;
         }},
        {6, u"Id", kGet, 0,
         [](Self& self, com::DispatchArgs&, com::Variant& r) {
             // Id does no CheckAlive, so it still answers for a deleted control.
             r = static_cast<int32_t>(self.control_->id);
             return com::S_OK;
         }},
        {7, u"Controls", kGet, 0,
         [](Self& self, com::DispatchArgs&, com::Variant& r) {
             self.CheckAlive();
             // Only a pop-up control owns a nested list, so asking a button for Controls fails
             // with DISP_E_MEMBERNOTFOUND.
             if (self.control_->type != msoControlPopup)
                 throw com::ComError(com::DISP_E_MEMBERNOTFOUND, "Only a pop-up has controls");
             // As with a bar's Controls, the nested list watches the pop-up's deleted flag.
             r = Wrap(new CommandBarControlsObject(self.store_, self.control_,
                                                   &self.control_->controls,
                                                   &self.control_->deleted));
             return com::S_OK;
         }},
        {8, u"PasteFace", kCall, 0,
         [](Self& self, com::DispatchArgs&, com::Variant&) {
             self.CheckAlive();
             // When the clipboard holds no bitmap, the call throws and the current face stays
             // unchanged.
             auto face = platform::GetClipboardBitmap();
             if (!face)
                 throw com::ComError(com::E_FAIL, "The clipboard holds no picture to paste");
             self.control_->face = *face;
             self.store_->Save();
             return com::S_OK;
         }},
        {9, u"Delete", kCall, 1,
         [](Self& self, com::DispatchArgs&, com::Variant&) {
             self.CheckAlive();
             // As with a bar, deletion goes through the store, and this wrapper throws on any
             // later use.
             self.store_->Delete(self.control_);
             self.store_->Save();
             return com::S_OK;
         },
         {u"Temporary"}, 0},
        {10, u"Execute", kCall, 0,
         [](Self& self, com::DispatchArgs&, com::Variant&) { return self.Execute(); }},
    };
#undef CORVANE_CONTROL_TEXT
    return members;
}

} // namespace corvane::office
