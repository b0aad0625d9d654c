#pragma once
// What the Office host publishes to its COM add-ins: the connection interface every add-in
// implements (called by the host at start and end), the click events of command-bar buttons,
// and the command-bar constants the add-ins pass.

#include "platform/com/Variant.h"

#include <vector>

namespace corvane::office {

// How the host connected an add-in, and why it disconnects it.
inline constexpr int32_t ext_cm_AfterStartup = 0;
inline constexpr int32_t ext_cm_Startup = 1;
inline constexpr int32_t ext_dm_HostShutdown = 0;
inline constexpr int32_t ext_dm_UserClosed = 1;

// The add-in connection interface (a dual interface; its members also answer by name).
class IDTExtensibility2 : public com::IDispatch {
public:
    static constexpr com::IID kIid = com::GuidOf("{B65AD801-ABAF-11D0-BB8B-00A0C90F2744}");
    using Base = com::IDispatch;

    virtual com::HRESULT OnConnection(com::IDispatch* application, int32_t connectMode,
                                      com::IDispatch* addInInst, std::vector<com::Variant>& custom) = 0;
    virtual com::HRESULT OnDisconnection(int32_t removeMode, std::vector<com::Variant>& custom) = 0;
    virtual com::HRESULT OnAddInsUpdate(std::vector<com::Variant>& custom) = 0;
    virtual com::HRESULT OnStartupComplete(std::vector<com::Variant>& custom) = 0;
    virtual com::HRESULT OnBeginShutdown(std::vector<com::Variant>& custom) = 0;
};

// The DISPIDs of the connection interface's members.
inline constexpr com::DISPID kDispOnConnection = 1;
inline constexpr com::DISPID kDispOnDisconnection = 2;
inline constexpr com::DISPID kDispOnAddInsUpdate = 3;
inline constexpr com::DISPID kDispOnStartupComplete = 4;
inline constexpr com::DISPID kDispOnBeginShutdown = 5;

// The click events of a command-bar button: a dispinterface whose one event, Click (DISPID 1),
// passes the button and a by-reference cancel flag.
inline constexpr com::IID kIidCommandBarButtonEvents =
    com::GuidOf("{000C0351-0000-0000-C000-000000000046}");
inline constexpr com::DISPID kDispClick = 1;

// Command-bar constants.
inline constexpr int32_t msoBarTop = 1;
inline constexpr int32_t msoControlButton = 1;
inline constexpr int32_t msoControlPopup = 10;
inline constexpr int32_t msoButtonAutomatic = 0;
inline constexpr int32_t msoButtonIcon = 1;
inline constexpr int32_t msoButtonCaption = 2;
inline constexpr int32_t msoButtonIconAndCaption = 3;

} // namespace corvane::office
