/*
 * Serves COM classes to other processes over a D-Bus connection. It registers one object with
 * CreateInstance, QueryInterface, GetIDsOfNames, Invoke, InvokeNamed and Release, claims a bus
 * name for the application and one per registered class, then answers calls in Run until stopped
 * or idle. Objects a client creates go into a numbered table keyed by that client's unique bus
 * name; only that client may call or release them, and they are dropped when it leaves the bus.
 * Failures go back as an HRESULT plus UTF-16 error text. The expected order is
 * RegisterClassObject, Start, Run; Stop may be called from another thread.
 */
#include "platform/com/LocalServer.h"

#include "platform/com/BusConnection.h"
#include "platform/com/BusNames.h"
#include "platform/com/ComError.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/WireVariant.h"
#include "platform/text/Utf16.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace corvane::com {

using detail::WireVariant;
using Clock = std::chrono::steady_clock;

// Everything the server keeps. objectsLock guards only `objects` and `nextId`, and stopRequested
// is atomic because Stop sets it.
struct LocalServer::State {
    IID appId;
    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<sdbus::IObject> object;
    std::unique_ptr<sdbus::IProxy> bus;
    std::map<CLSID, ClassFactory, GuidLess> classes;
    // The bus names actually claimed, so that Revoke releases exactly those.
    std::vector<std::string> names;
    // Set by Start when some name was busy and had to be retried.
    bool waitedForNames = false;

    // Objects held by clients, by the number they know them under.
    struct Held {
        ComPtr<IUnknown> unknown;
        // Looked up once when the object is held. CreateInstance holds only objects that answer
        // IDispatch.
        ComPtr<IDispatch> dispatch;
        std::string owner; // the client's unique bus name
    };
    std::map<uint64_t, Held> objects;
    // Starts at 1, so that id 0 in CreateInstance's reply means no object. Numbers only increase,
    // so none is reused while the server lives.
    uint64_t nextId = 1;
    mutable std::mutex objectsLock; // ObjectCount may be asked from other threads

    // The eventfd that Stop writes to, so a poll in Run wakes at once.
    int wakeFd = -1;
    std::atomic<bool> stopRequested{false};
    // Run's idle timeout counts from this moment.
    Clock::time_point lastActivity = Clock::now();

    uint64_t Hold(ComPtr<IUnknown> unknown, const std::string& owner) {
        // The IDispatch lookup runs before the lock is taken, so the object's QueryInterface is
        // never called while objectsLock is held.
        Held held{unknown, QueryInterface<IDispatch>(unknown), owner};
        std::lock_guard guard(objectsLock);
        uint64_t id = nextId++;
        objects.emplace(id, std::move(held));
        return id;
    }

    // The object `id` if `caller` holds it.
    const Held* Find(uint64_t id, const std::string& caller) const {
        std::lock_guard guard(objectsLock);
        auto it = objects.find(id);
        // A wrong owner answers like an unknown number, so no client can reach another's objects.
        // The pointer is into the map and is valid only until that entry is erased.
        return it != objects.end() && it->second.owner == caller ? &it->second : nullptr;
    }

    void Drop(uint64_t id, const std::string& caller) {
        Held dropped; // released outside the lock: a destructor may call back into the server
        {
            std::lock_guard guard(objectsLock);
            auto it = objects.find(id);
            if (it == objects.end() || it->second.owner != caller) return;
            dropped = std::move(it->second);
            objects.erase(it);
        }
        // Releasing an object restarts the idle countdown, so Run does not leave the moment the
        // last object goes.
        lastActivity = Clock::now();
    }

    // Runs when a client leaves the bus. Its objects are moved out under the lock and released
    // when `dropped` ends, after the lock is gone.
    void DropOwner(const std::string& owner) {
        std::vector<Held> dropped;
        {
            std::lock_guard guard(objectsLock);
            for (auto it = objects.begin(); it != objects.end();) {
                if (it->second.owner == owner) {
                    dropped.push_back(std::move(it->second));
                    it = objects.erase(it);
                } else
                    ++it;
            }
        }
        if (!dropped.empty()) lastActivity = Clock::now();
    }

    // Swaps the whole table out, so every object is released after the lock, as in Drop.
    void DropAll() {
        std::map<uint64_t, Held> dropped;
        {
            std::lock_guard guard(objectsLock);
            dropped.swap(objects);
        }
    }

    void Register();
    void Answer(sdbus::MethodCall& call, void (State::*handler)(sdbus::MethodCall&));
    void CreateInstance(sdbus::MethodCall& call);
    void QueryInterfaceCall(sdbus::MethodCall& call);
    void GetIDsOfNames(sdbus::MethodCall& call);
    void Invoke(sdbus::MethodCall& call);
    void Release(sdbus::MethodCall& call);
};

namespace {

// Takes the thread's error info even on success, so stale text cannot attach to a later call. Only
// a failure sends the text back.
std::vector<uint16_t> TakeErrorText(HRESULT hr) {
    auto info = GetErrorInfo();
    if (Succeeded(hr) || !info) return {};
    return detail::ToUnits(info->description);
}

std::vector<uint16_t> Units(const std::string& utf8) {
    return detail::ToUnits(platform::toUtf16(utf8));
}

// Only whether an object answers a query matters here, so the reference is given back at once.
// Each interface extends IUnknown alone, so its pointer is also the pointer of its IUnknown.
void ReleaseQueried(void* interfacePointer) {
    static_cast<IUnknown*>(interfacePointer)->Release();
}

const char* kObjectGone =
    "the object is not held by this client; it was released or its server restarted";

} // namespace

// The reply is always (hr, text, id), with id 0 unless hr succeeded. For example, an unregistered
// clsid gives REGDB_E_CLASSNOTREG, a text naming it, and 0.
void LocalServer::State::CreateInstance(sdbus::MethodCall& call) {
    std::string clsidText, iidText;
    call >> clsidText >> iidText;
    HRESULT hr = S_OK;
    std::vector<uint16_t> text;
    uint64_t id = 0;
    auto clsid = platform::Guid::parse(clsidText);
    auto iid = platform::Guid::parse(iidText);
    // Looked up before the GUID check so the branches below can test it. Without a parsed clsid it
    // is end().
    auto it = clsid ? classes.find(*clsid) : classes.end();
    if (!clsid || !iid) {
        hr = E_INVALIDARG;
        // Names the text that failed to parse: the clsid if it did not parse, otherwise the iid.
        text = Units("not a GUID: " + (clsid ? iidText : clsidText));
    } else if (it == classes.end()) {
        hr = REGDB_E_CLASSNOTREG;
        text = Units("this server does not serve the class " + clsidText);
    } else {
        ComPtr<IUnknown> made;
        try {
            made = it->second();
        } catch (const std::exception& e) {
            hr = E_FAIL;
            text = Units(std::string("the class could not make an object: ") + e.what());
        }
        // A factory that returns nothing without throwing is reported as out of memory.
        if (Succeeded(hr) && !made) {
            hr = E_OUTOFMEMORY;
            text = Units("the class made no object");
        }
        void* asked = nullptr;
        if (Succeeded(hr)) {
            // Only checks that the requested interface exists. The reference is released at once,
            // because the client gets the object's number, not a pointer.
            hr = made->QueryInterface(*iid, &asked);
            if (asked) ReleaseQueried(asked);
            if (Failed(hr))
                text = Units("the object has no interface " + iidText);
            else if (!QueryInterface<IDispatch>(made)) {
                hr = E_NOINTERFACE;
                text = Units("the object cannot be called from another process (no IDispatch)");
            }
        }
        // Held under the caller's unique bus name, the only sender that may use or release it.
        if (Succeeded(hr)) id = Hold(made, call.getSender());
    }
    auto reply = call.createReply();
    reply << hr << text << id;
    reply.send();
}

void LocalServer::State::QueryInterfaceCall(sdbus::MethodCall& call) {
    uint64_t id;
    std::string iidText;
    call >> id >> iidText;
    // An unknown number, or one held by another client, answers RPC_E_DISCONNECTED, as if the
    // server had lost the object.
    HRESULT hr = RPC_E_DISCONNECTED;
    if (const Held* held = Find(id, call.getSender())) {
        auto iid = platform::Guid::parse(iidText);
        void* out = nullptr;
        // An IID that does not parse answers E_INVALIDARG without asking the object.
        hr = iid ? held->unknown->QueryInterface(*iid, &out) : E_INVALIDARG;
        if (out) ReleaseQueried(out);
    }
    auto reply = call.createReply();
    reply << hr;
    reply.send();
}

void LocalServer::State::GetIDsOfNames(sdbus::MethodCall& call) {
    uint64_t id;
    std::vector<uint16_t> name;
    call >> id >> name;
    HRESULT hr = RPC_E_DISCONNECTED;
    DISPID dispid = DISPID_UNKNOWN;
    if (const Held* held = Find(id, call.getSender()))
        hr = held->dispatch->GetIDsOfNames(detail::FromUnits(name), &dispid);
    auto reply = call.createReply();
    reply << hr << dispid;
    reply.send();
}

void LocalServer::State::Invoke(sdbus::MethodCall& call) {
    uint64_t id;
    DISPID dispid;
    uint16_t flags;
    std::vector<WireVariant> wireArgs;
    std::vector<std::vector<uint16_t>> wireNames;
    call >> id >> dispid >> flags >> wireArgs;
    // Invoke and InvokeNamed share this handler. Only InvokeNamed carries the name list after the
    // arguments.
    if (call.getMemberName() == "InvokeNamed") call >> wireNames;
    std::vector<std::u16string> names;
    for (const auto& n : wireNames)
        names.push_back(detail::FromUnits(n));
    std::string caller = call.getSender();
    HRESULT hr = S_OK;
    std::vector<uint16_t> text;
    Variant result;
    std::vector<Variant> args;
    // Objects in the result or out arguments are held for the same caller and sent back by number.
    auto exportObject = [&](ComPtr<IUnknown> object) { return Hold(std::move(object), caller); };
    // Handed to FromWire. If it is called, its ComError is caught below and becomes the call's
    // result.
    auto importObject = [](uint64_t) -> ComPtr<IUnknown> {
        throw ComError(DISP_E_TYPEMISMATCH, "objects cannot be passed to another process");
    };
    const Held* held = Find(id, caller);
    if (!held) {
        hr = RPC_E_DISCONNECTED;
        text = Units(kObjectGone);
    } else {
        try {
            args = detail::FromWire(wireArgs, importObject);
            // The copy keeps the object alive even if the call drops its table entry, which would
            // also leave `held` dangling.
            ComPtr<IDispatch> target = held->dispatch; // the call may release the entry
            ClearErrorInfo();
            // Names label the last entries of args, so more names than arguments cannot be matched
            // and are refused before the call.
            hr = names.size() > args.size()
                     ? E_INVALIDARG
                     : target->InvokeNamed(dispid, flags, args, names, &result);
            text = TakeErrorText(hr);
        } catch (const ComError& e) {
            hr = e.Error();
            text = Units(e.Description());
        } catch (const std::exception& e) {
            hr = E_FAIL;
            text = Units(e.what());
        }
    }
    std::vector<WireVariant> wireOut;
    WireVariant wireResult;
    try {
        // A failed call sends an empty result, but the arguments are still sent, so by-reference
        // values travel back either way.
        wireResult = detail::ToWire(Succeeded(hr) ? result : Variant(), exportObject);
        wireOut = detail::ToWire(args, exportObject);
    } catch (const ComError& e) {
        hr = e.Error();
        text = Units(e.Description());
        wireResult = detail::ToWire(Variant(), exportObject);
        wireOut.clear();
    }
    auto reply = call.createReply();
    reply << hr << text << wireResult << wireOut;
    reply.send();
}

void LocalServer::State::Release(sdbus::MethodCall& call) {
    uint64_t id;
    call >> id;
    Drop(id, call.getSender());
    auto reply = call.createReply();
    reply.send();
}

void LocalServer::State::Answer(sdbus::MethodCall& call,
                                void (State::*handler)(sdbus::MethodCall&)) {
    // Every call counts as activity for the idle timeout, even one that fails.
    lastActivity = Clock::now();
    try {
        (this->*handler)(call);
    } catch (const sdbus::Error& e) {
        // A message of the wrong shape: answer with the bus's error.
        call.createErrorReply(e).send();
    } catch (const std::exception& e) {
        // Nothing may escape into the bus library; the caller learns of the failure.
        call.createErrorReply(sdbus::Error("org.corvane.Com.Error.Failed", e.what())).send();
    }
}

// Signatures are D-Bus type strings. Invoke, for example, takes t (object number), i (DISPID), q
// (flags) and a(qv) (arguments). It returns i (HRESULT), aq (error text as UTF-16 units), (qv)
// (result) and a(qv) (arguments written back).
void LocalServer::State::Register() {
    object = sdbus::createObject(*connection, kComObjectPath);
    auto add = [&](const char* name, const char* in, const char* out,
                   void (State::*handler)(sdbus::MethodCall&)) {
        object->registerMethod(kComInterface, name, in, out,
                               [this, handler](sdbus::MethodCall call) { Answer(call, handler); });
    };
    add("CreateInstance", "ss", "iaqt", &State::CreateInstance);
    add("QueryInterface", "ts", "i", &State::QueryInterfaceCall);
    add("GetIDsOfNames", "taq", "ii", &State::GetIDsOfNames);
    add("Invoke", "tiqa(qv)", "iaq(qv)a(qv)", &State::Invoke);
    // InvokeNamed adds aaq, the parameter names as UTF-16 unit arrays, and is handled by the same
    // State::Invoke.
    add("InvokeNamed", "tiqa(qv)aaq", "iaq(qv)a(qv)", &State::Invoke);
    add("Release", "t", "", &State::Release);
    object->finishRegistration();

    // A client that leaves the bus (ends or crashes) drops the objects it held.
    bus = sdbus::createProxy(*connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    bus->registerSignalHandler("org.freedesktop.DBus", "NameOwnerChanged", [this](sdbus::Signal s) {
        std::string name, oldOwner, newOwner;
        s >> name >> oldOwner >> newOwner;
        // Only a unique name (leading ':') whose new owner is empty means a client left.
        // Well-known names changing hands are ignored.
        if (newOwner.empty() && !name.empty() && name[0] == ':') DropOwner(name);
    });
    bus->finishRegistration();
}

LocalServer::LocalServer(const IID& appId) : state_(std::make_unique<State>()) {
    state_->appId = appId;
    state_->connection = detail::OpenBus();
    // Non-blocking, so Run can drain it by reading until read fails.
    state_->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state_->wakeFd < 0)
        throw ComError(E_FAIL, std::string("cannot make the server's wake-up event: ") +
                                   std::strerror(errno));
}

LocalServer::~LocalServer() {
    // Names and held objects go first, while the bus proxy, object and connection still exist.
    Revoke();
    state_->bus.reset();
    state_->object.reset();
    if (state_->wakeFd >= 0) close(state_->wakeFd);
}

void LocalServer::RegisterClassObject(const CLSID& clsid, ClassFactory factory) {
    // Replaces any factory already given for this clsid. A class added after Start gets no bus
    // name until Start runs again.
    state_->classes[clsid] = std::move(factory);
}

void LocalServer::Start(std::chrono::milliseconds waitForNames) {
    auto& s = *state_;
    // Registration happens once. A later Start reuses the object and only claims names again.
    if (!s.object) s.Register();
    std::vector<std::string> names{BusNameForApp(s.appId)};
    for (const auto& [clsid, factory] : s.classes)
        names.push_back(BusNameForClass(clsid));
    s.waitedForNames = false;
    // One deadline covers all names, so waitForNames bounds the whole claim rather than each name.
    const auto until = Clock::now() + waitForNames;
    for (const auto& name : names) {
        for (;;) {
            try {
                s.connection->requestName(name);
                s.names.push_back(name);
                break;
            } catch (const sdbus::Error& e) {
                // A server that has just ended may hold its names until the bus notices.
                if (Clock::now() < until) {
                    s.waitedForNames = true;
                    // Retries every 20 ms, so a waitForNames of 500 ms allows about 25 tries in
                    // all.
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    continue;
                }
                // Releases the names already claimed, and any held objects, before failing, so a
                // failed Start keeps no name.
                Revoke();
                throw ComError(CO_E_SERVER_EXEC_FAILURE,
                               "cannot claim the bus name " + name + ": " + e.getMessage());
            }
        }
    }
    // The idle countdown starts once the names are held.
    s.lastActivity = Clock::now();
}

void LocalServer::Run(std::optional<std::chrono::milliseconds> idleTime) {
    auto& s = *state_;
    auto process = [&] {
        try {
            // Returns whether a message was handled, so the inner loop drains every pending
            // message before waiting.
            return s.connection->processPendingRequest();
        } catch (const sdbus::Error& e) {
            throw ComError(RPC_E_DISCONNECTED, "the bus connection ended: " + e.getMessage());
        }
    };
    while (!s.stopRequested) {
        while (!s.stopRequested && process()) {
        }
        if (s.stopRequested) break;
        int timeout = -1;
        // The idle deadline applies only while no object is held. For example, with idleTime 30 s
        // and the last activity 10 s ago, poll waits at most 20 s; once the time has passed, Run
        // returns.
        if (idleTime && ObjectCount() == 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                s.lastActivity + *idleTime - Clock::now());
            if (left.count() <= 0) break;
            timeout = static_cast<int>(left.count());
        }
        auto poll = s.connection->getEventLoopPollData();
        int busTimeout = poll.getPollTimeout();
        // The bus's own timeout wins when it is sooner. When both are -1, poll waits without
        // limit.
        if (busTimeout >= 0 && (timeout < 0 || busTimeout < timeout)) timeout = busTimeout;
        pollfd fds[2] = {{poll.fd, poll.events, 0}, {s.wakeFd, POLLIN, 0}};
        // A poll interrupted by a signal (EINTR) just loops again.
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR)
            throw ComError(E_FAIL,
                           std::string("waiting for calls failed: ") + std::strerror(errno));
    }
    // Empties the eventfd so a Stop already handled does not wake the next Run. Resetting the flag
    // lets Run be called again.
    uint64_t drained;
    while (read(s.wakeFd, &drained, sizeof drained) > 0) {
    }
    s.stopRequested = false;
}

bool LocalServer::WaitedForNames() const {
    return state_->waitedForNames;
}

void LocalServer::Stop() {
    // The flag is set before the write, so a Run woken by the eventfd sees it.
    state_->stopRequested = true;
    uint64_t one = 1;
    [[maybe_unused]] auto written = write(state_->wakeFd, &one, sizeof one);
}

void LocalServer::Revoke() {
    auto& s = *state_;
    for (const auto& name : s.names) {
        try {
            // Errors are ignored so Revoke also works after the bus has gone, as the destructor
            // needs.
            s.connection->releaseName(name);
        } catch (const sdbus::Error&) {
            // The bus is gone; the name went with it.
        }
    }
    s.names.clear();
    // Every held object is released too, so its number then answers RPC_E_DISCONNECTED.
    s.DropAll();
}

size_t LocalServer::ObjectCount() const {
    // Locked because this may be asked from threads other than the one in Run.
    std::lock_guard guard(state_->objectsLock);
    return state_->objects.size();
}

} // namespace corvane::com
