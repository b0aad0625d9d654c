#pragma once
// The add-in's class: the host connects it at start (OnConnection, OnStartupComplete), it makes
// sure the toolbar and menu entry exist and listens to the button; at the end the host calls
// OnBeginShutdown and OnDisconnection. By name it also answers StartWizard (DISPID 16), which a
// script reaches through the host's COM add-in collection: COMAddIns("corvaneaddin.Connect").Object.

#include "corvaneaddin/ButtonEventSink.h"
#include "outside/office/addins/AddinInterfaces.h"
#include "platform/com/Dispatch.h"

namespace corvane::addin {

inline constexpr com::CLSID kClsidConnect = com::GuidOf("{16EC9032-EA7E-46D7-B5A6-AF7D289678AE}");
inline constexpr com::IID kAddinTypeLib = com::GuidOf("{E2CC4A7F-1B72-41C3-8AEF-9D47D17D9565}");
inline constexpr com::DISPID kDispStartWizard = 16;

class Connect : public com::DispatchObject<Connect, office::IDTExtensibility2> {
public:
    Connect();
    ~Connect() override;
    static std::span<const com::DispatchMember<Connect>> Members();

    // "StartWizard" exactly (letter case counts) is DISPID 16; every other name goes to the
    // connection interface's members.
    com::HRESULT GetIDsOfNames(std::u16string_view name, com::DISPID* id) override;
    com::HRESULT InvokeNamed(com::DISPID id, uint16_t flags, std::vector<com::Variant>& args,
                             const std::vector<std::u16string>& names, com::Variant* result) override;

    com::HRESULT OnConnection(com::IDispatch* application, int32_t connectMode,
                              com::IDispatch* addInInst, std::vector<com::Variant>& custom) override;
    com::HRESULT OnDisconnection(int32_t removeMode, std::vector<com::Variant>& custom) override;
    com::HRESULT OnAddInsUpdate(std::vector<com::Variant>& custom) override;
    com::HRESULT OnStartupComplete(std::vector<com::Variant>& custom) override;
    com::HRESULT OnBeginShutdown(std::vector<com::Variant>& custom) override;
    // Converts the file at `path` (empty: none given) in the host; always S_OK.
    com::HRESULT StartWizard(const std::u16string& path);

private:
    com::ComPtr<com::IDispatch> application_;
    com::ComPtr<com::IDispatch> addInInst_;
    com::ComPtr<com::IDispatch> toolbar_;
    com::ComPtr<ButtonEventSink> sink_;
};

} // namespace corvane::addin
