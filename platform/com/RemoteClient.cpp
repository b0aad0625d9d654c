#include "platform/com/RemoteClient.h"

#include "platform/com/BusConnection.h"
#include "platform/com/BusNames.h"
#include "platform/com/ComError.h"
#include "platform/com/DispatchProxy.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/WireVariant.h"
#include "platform/text/Utf16.h"

#include <map>
#include <mutex>

namespace corvane::com::detail {

namespace {

// The process's one connection for calls to servers. Calls from several threads take turns.
class ClientBus {
public:
    // Never destroyed: proxies held by other static objects release through it at exit.
    static ClientBus& Get() {
        static ClientBus* bus = new ClientBus;
        return *bus;
    }

    std::recursive_mutex lock;

    sdbus::IProxy& ProxyFor(const std::string& destination) {
        if (!connection_) connection_ = OpenBus();
        auto& proxy = proxies_[destination];
        if (!proxy) proxy = sdbus::createProxy(*connection_, destination, kComObjectPath);
        return *proxy;
    }

private:
    std::unique_ptr<sdbus::IConnection> connection_;
    std::map<std::string, std::unique_ptr<sdbus::IProxy>> proxies_;
};

// sd-bus names a call that timed out NoReply too; its message tells the two apart.
bool TimedOut(const sdbus::Error& e) {
    const std::string& name = e.getName();
    return name.find("Timeout") != std::string::npos ||
           name.find("TimedOut") != std::string::npos ||
           e.getMessage().find("timed out") != std::string::npos;
}

bool ServerWentAway(const sdbus::Error& e) {
    if (TimedOut(e)) return false;
    const std::string& name = e.getName();
    for (const char* gone : {"ServiceUnknown", "NameHasNoOwner", "NoReply", "Disconnected"})
        if (name.find(gone) != std::string::npos) return true;
    return false;
}

// A failure of the bus itself, as the HRESULT a COM caller expects, with its text.
HRESULT FromBusError(const sdbus::Error& e, const std::string& what) {
    const std::string& name = e.getName();
    auto has = [&](const char* part) { return name.find(part) != std::string::npos; };
    HRESULT hr = E_FAIL;
    std::string text = what + ": " + e.getMessage();
    if (has("ServiceUnknown")) {
        hr = REGDB_E_CLASSNOTREG;
        text = what + ": no server is running or can be started for it (" + e.getMessage() + ")";
    } else if (has("Spawn.")) {
        hr = CO_E_SERVER_EXEC_FAILURE;
        text = what + ": its server could not be started (" + e.getMessage() + ")";
    } else if (TimedOut(e)) {
        hr = RPC_E_TIMEOUT;
    } else if (has("NoReply") || has("NameHasNoOwner") || has("Disconnected")) {
        hr = RPC_E_DISCONNECTED;
        text = what + ": the server went away (" + e.getMessage() + ")";
    } else if (has("UnknownMethod") || has("UnknownObject") || has("UnknownInterface")) {
        hr = RPC_E_SERVERFAULT;
        text = what + ": the bus name is not held by an object server (" + e.getMessage() + ")";
    }
    SetErrorInfo({platform::toUtf16(text), {}});
    return hr;
}

// A call to an object reaches the server process that made it (its unique bus name); when that
// name is unknown the process has ended, and the object with it.
HRESULT FromObjectCallError(const sdbus::Error& e) {
    if (ServerWentAway(e)) {
        SetErrorInfo(
            {platform::toUtf16("the server of the object went away (" + e.getMessage() + ")"), {}});
        return RPC_E_DISCONNECTED;
    }
    return FromBusError(e, "the call to another process failed");
}

HRESULT WithText(HRESULT hr, const std::vector<uint16_t>& text) {
    if (Failed(hr) && !text.empty())
        SetErrorInfo({FromUnits(text), {}});
    else
        ClearErrorInfo();
    return hr;
}

// An object that lives in a server process. Holds the server's reference until released.
class RemoteObject : public ComObject<IDispatch> {
public:
    RemoteObject(std::string server, uint64_t id) : server_(std::move(server)), id_(id) {}

    HRESULT GetIDsOfNames(std::u16string_view name, DISPID* id) override {
        if (!id) return E_POINTER;
        auto& bus = ClientBus::Get();
        std::lock_guard guard(bus.lock);
        try {
            HRESULT hr;
            bus.ProxyFor(server_)
                .callMethod("GetIDsOfNames")
                .onInterface(kComInterface)
                .withArguments(id_, ToUnits(std::u16string(name)))
                .storeResultsTo(hr, *id);
            return hr;
        } catch (const sdbus::Error& e) {
            return FromObjectCallError(e);
        }
    }

    HRESULT Invoke(DISPID id, uint16_t flags, std::vector<Variant>& args,
                   Variant* result) override {
        return InvokeNamed(id, flags, args, {}, result);
    }

    HRESULT InvokeNamed(DISPID id, uint16_t flags, std::vector<Variant>& args,
                        const std::vector<std::u16string>& names, Variant* result) override {
        auto& bus = ClientBus::Get();
        std::lock_guard guard(bus.lock);
        HRESULT hr;
        std::vector<uint16_t> text;
        WireVariant wireResult;
        std::vector<WireVariant> wireArgs;
        try {
            auto exportObject = [](ComPtr<IUnknown>) -> uint64_t {
                throw ComError(DISP_E_TYPEMISMATCH,
                               "an object of this process cannot be passed to another process");
            };
            auto sent = ToWire(args, exportObject);
            auto& proxy = bus.ProxyFor(server_);
            auto call =
                proxy.createMethodCall(kComInterface, names.empty() ? "Invoke" : "InvokeNamed");
            call << id_ << id << flags << sent;
            if (!names.empty()) {
                std::vector<std::vector<uint16_t>> wireNames;
                for (const auto& n : names)
                    wireNames.push_back(ToUnits(n));
                call << wireNames;
            }
            auto reply = proxy.callMethod(call);
            reply >> hr >> text >> wireResult >> wireArgs;
            auto importObject = [this](uint64_t objectId) -> ComPtr<IUnknown> {
                return ComPtr<IUnknown>(new RemoteObject(server_, objectId));
            };
            // Objects in the reply are imported first, so the server's references are never lost.
            Variant value = FromWire(wireResult, importObject);
            auto returned = FromWire(wireArgs, importObject);
            if (returned.size() == args.size()) args = std::move(returned);
            if (result) *result = std::move(value);
        } catch (const sdbus::Error& e) {
            return FromObjectCallError(e);
        } catch (const ComError& e) {
            SetErrorInfo({platform::toUtf16(e.Description()), {}});
            return e.Error();
        }
        return WithText(hr, text);
    }

    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == IUnknown::kIid || iid == IDispatch::kIid)
            return ComObject::QueryInterface(iid, out);
        HRESULT hr;
        {
            auto& bus = ClientBus::Get();
            std::lock_guard guard(bus.lock);
            try {
                bus.ProxyFor(server_)
                    .callMethod("QueryInterface")
                    .onInterface(kComInterface)
                    .withArguments(id_, iid.toString())
                    .storeResultsTo(hr);
            } catch (const sdbus::Error& e) {
                return FromObjectCallError(e);
            }
        }
        if (Failed(hr)) return hr;
        auto proxy = MakeInterfaceProxy(iid, ComPtr<IDispatch>(this));
        // The object has the interface, but this process knows no proxy that can call it.
        if (!proxy) return E_NOINTERFACE;
        return (*proxy)->QueryInterface(iid, out);
    }

protected:
    ~RemoteObject() override {
        auto& bus = ClientBus::Get();
        std::lock_guard guard(bus.lock);
        try {
            bus.ProxyFor(server_)
                .callMethod("Release")
                .onInterface(kComInterface)
                .withArguments(id_);
        } catch (const sdbus::Error&) {
            // The server is gone, and the object with it.
        }
    }

private:
    std::string server_; // the server's unique bus name: a restarted server is another process
    uint64_t id_;
};

} // namespace

HRESULT CreateRemoteInstance(const CLSID& clsid, const IID& iid, void** out) {
    *out = nullptr;
    std::string what = "creating an object of class " + clsid.toString();
    auto& bus = ClientBus::Get();
    ComPtr<IUnknown> object;
    // A server that has just decided to end (its last client left) may still hold the name when
    // the call arrives and end without answering; asked again, the bus starts a new one.
    for (int attempt = 1; !object; ++attempt) {
        std::lock_guard guard(bus.lock);
        try {
            auto& proxy = bus.ProxyFor(BusNameForClass(clsid));
            auto call = proxy.createMethodCall(kComInterface, "CreateInstance");
            call << clsid.toString() << iid.toString();
            auto reply = proxy.callMethod(call);
            HRESULT hr;
            std::vector<uint16_t> text;
            uint64_t id;
            reply >> hr >> text >> id;
            if (Failed(hr)) return WithText(hr, text);
            object = ComPtr<IUnknown>(new RemoteObject(reply.getSender(), id));
        } catch (const sdbus::Error& e) {
            bool ended = !TimedOut(e) && e.getName().find("NoReply") != std::string::npos;
            if (!ended || attempt == 2) return FromBusError(e, what);
        } catch (const ComError& e) {
            SetErrorInfo({platform::toUtf16(e.Description()), {}});
            return e.Error();
        }
    }
    return object->QueryInterface(iid, out);
}

} // namespace corvane::com::detail
