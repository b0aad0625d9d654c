#pragma once
// Outgoing interfaces: an object that raises events hands out one connection point per event
// interface, and a client connects its sink to it (Advise) and disconnects it again (Unadvise)
// with the cookie it was given. Events reach the sink through its IDispatch.

#include "platform/com/Interfaces.h"

namespace corvane::com {

class IConnectionPoint : public IUnknown {
public:
    static constexpr IID kIid = GuidOf("{B196B286-BAB4-101A-B69C-00AA00341D07}");
    using Base = IUnknown;

    // The event interface this point raises.
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    // Connects `sink` (which must answer IDispatch or the event interface); `*cookie` names the
    // connection for Unadvise. CONNECT_E_CANNOTCONNECT when the sink answers neither.
    virtual HRESULT Advise(IUnknown* sink, uint32_t* cookie) = 0;
    // CONNECT_E_NOCONNECTION when no connection has that cookie.
    virtual HRESULT Unadvise(uint32_t cookie) = 0;
};

class IConnectionPointContainer : public IUnknown {
public:
    static constexpr IID kIid = GuidOf("{B196B284-BAB4-101A-B69C-00AA00341D07}");
    using Base = IUnknown;

    // The connection point for event interface `iid` (a new reference in `*point`);
    // CONNECT_E_NOCONNECTION when the object raises no such events.
    virtual HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** point) = 0;
};

inline constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202);

} // namespace corvane::com
