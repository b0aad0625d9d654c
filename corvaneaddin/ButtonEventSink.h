#pragma once
// The sink of the add-in button's click events. It is connected to the toolbar button; the host
// raises the event for every control sharing the button's Tag, so the menu item reaches it too.
// A click converts the host's active document through one converter client per host kind,
// created on the first click and kept until the host shuts down.

#include "corvaneaddin/ConverterClient.h"
#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoints.h"

#include <array>
#include <memory>

namespace corvane::addin {

class ButtonEventSink : public com::ComObject<com::IDispatch> {
public:
    // Answers "Click" (case-sensitive) with DISPID 1; DISP_E_UNKNOWNNAME otherwise.
    com::HRESULT GetIDsOfNames(std::u16string_view name, com::DISPID* id) override;
    // DISPID 1 with the event's two arguments (button, cancel flag) handles the click; other
    // DISPIDs give DISP_E_MEMBERNOTFOUND, another argument count DISP_E_BADPARAMCOUNT.
    com::HRESULT Invoke(com::DISPID id, uint16_t flags, std::vector<com::Variant>& args,
                        com::Variant* result) override;

    // The host's Application, borrowed from the Connect object (not counted).
    void SetApplication(com::IDispatch* application) { application_ = application; }

    // Connects to the button's click events; false when the button has none.
    bool Connect(com::IDispatch* button);
    void Disconnect();

    // Converts the active document (a click): the converter's result.
    com::HRESULT Click();

protected:
    void* FindInterface(const com::IID& iid) override;

private:
    com::ComPtr<com::IConnectionPoint> point_;
    uint32_t cookie_ = 0;
    com::IDispatch* application_ = nullptr;
    std::array<std::unique_ptr<ConverterClient>, 3> clients_;
};

} // namespace corvane::addin
