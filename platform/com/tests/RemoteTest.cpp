// Calls into another process: run under dbus-run-session, with XDG_DATA_HOME naming a folder the
// bus reads activation files from. The test server is started by activation.

#include "OpenCases.h"
#include "TestClass.h"
#include "platform/com/Activation.h"
#include "platform/com/Automation.h"
#include "platform/com/BusNames.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/LocalServer.h"
#include "platform/com/ServiceFiles.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawn so the child process gets this one's environment, including the bus
// address and XDG_DATA_HOME.
extern char** environ;

using namespace corvane::com;
using corvane::com::test::ITestObject;

namespace {

// Creates the test class with CLSCTX_ALL, hands the result to RaiseWithErrorInfo, runs the object
// with OleRun and queries IDispatch from it. The child process and the worker threads use it as
// well.
ComPtr<IDispatch> CreateRemote() {
    ComPtr<IUnknown> unknown;
    HRESULT hr = CoCreateInstance(test::kTestClass, CLSCTX_ALL, &unknown);
    RaiseWithErrorInfo(hr);
    EXPECT_EQ(OleRun(unknown.get()), S_OK);
    return QueryInterface<IDispatch>(unknown);
}

// LiveObjects reports the TestObject count of the process that serves the object, which includes
// every client's objects there; tests therefore compare against a base read first.
int LiveObjectsInServer(IDispatch* any) {
    return GetProperty(any, u"LiveObjects").ToI4();
}

// The error info is cleared first so that text left by an earlier call is not mistaken for this
// failure's; with no info the text is empty.
HRESULT CreateFailure(const CLSID& clsid, std::u16string* text) {
    ComPtr<IUnknown> unknown;
    ClearErrorInfo();
    HRESULT hr = CoCreateInstance(clsid, CLSCTX_ALL, &unknown);
    EXPECT_FALSE(unknown);
    auto info = GetErrorInfo();
    *text = info ? info->description : u"";
    return hr;
}

} // namespace

TEST(Remote, ACallStartsTheServerAndValuesCrossBothWays) {
    auto object = CreateRemote();
    ASSERT_TRUE(object);
    // A process id differing from this one's shows the call crossed into another process.
    EXPECT_NE(GetProperty(object.get(), u"ProcessId").ToI4(), getpid()) << "served in-process";

    // Text with characters outside the BMP, an unpaired surrogate and a NUL crosses unchanged.
    const std::u16string texts[] = {u"", u"plain", u"\u00E9\u4E2D\U0001F600\U00010348",
                                    std::u16string(u"a\0b", 3),
                                    std::u16string(1, char16_t(0xD800))};
    // The length-3 constructor keeps the embedded NUL, which a plain literal would end the string
    // at.
    for (const auto& text : texts)
        EXPECT_EQ(CallMethod(object.get(), u"Echo", {text}).bstr(), text);

    const Variant values[] = {Variant(),
                              Variant::Null(),
                              Variant::I2(-32768),
                              Variant(int32_t(INT32_MIN)),
                              Variant(uint32_t(0xFFFFFFFF)),
                              Variant::UI1(255),
                              Variant::I8(INT64_MAX),
                              Variant(-1.5e300),
                              Variant::Date(45000.25),
                              Variant::Bool(true),
                              Variant::Bool(false),
                              Variant::Error(DISP_E_PARAMNOTFOUND)};
    // EchoVariant returns its argument, so each type and extreme value must survive the trip both
    // ways.
    for (const auto& v : values)
        EXPECT_EQ(CallMethod(object.get(), u"EchoVariant", {v}), v) << "type " << v.vt();

    EXPECT_EQ(CallMethod(object.get(), u"Add", {int32_t(-7), int32_t(50)}), Variant(int32_t(43)));
    PutProperty(object.get(), u"Name", Variant(u"far \U0001F600"));
    EXPECT_EQ(GetProperty(object.get(), u"Name"), Variant(u"far \U0001F600"));

    std::vector<Variant> args{Variant(u"left"), Variant(int32_t(9))};
    // Swap writes through its by-reference arguments, so the caller's vector is changed in place.
    CallMethodRef(object.get(), u"Swap", args);
    EXPECT_EQ(args[0], Variant(int32_t(9)));
    EXPECT_EQ(args[1], Variant(u"left"));
}

TEST(Remote, ArgumentsPassByNameToo) {
    // The same table of named and positional calls is checked in-process, so both paths must
    // agree.
    test::CheckOpenCases(CreateRemote().get());
}

TEST(Remote, QueryInterfaceGivesTheTypedProxy) {
    auto object = CreateRemote();
    auto typed = QueryInterface<ITestObject>(object);
    ASSERT_TRUE(typed);
    std::u16string echoed;
    EXPECT_EQ(typed->Echo(u"\U0001F600 typed", &echoed), S_OK);
    EXPECT_EQ(echoed, u"\U0001F600 typed");
    int32_t sum = 0;
    EXPECT_EQ(typed->Add(20, 22, &sum), S_OK);
    EXPECT_EQ(sum, 42);
    // The typed proxy's failure: the HRESULT, with the text in the thread's error info.
    EXPECT_EQ(typed->Add(INT32_MAX, 1, &sum), DISP_E_OVERFLOW);
    auto info = GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, u"the sum does not fit");

    // Querying IDispatch back from the typed proxy must give the very same pointer the object was
    // created as.
    EXPECT_EQ(QueryInterface<IDispatch>(typed).get(), object.get()) << "one identity";
    EXPECT_FALSE(QueryInterface<test::IOtherInterface>(object));
}

// As a client of the service does it: create asking for IUnknown, run, query the class's
// interface, release the IUnknown, call.
TEST(Remote, AnInterfaceWithoutMethodsOfItsOwnIsServedByTheForwardingProxy) {
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(CoCreateInstance(test::kMarkedClass, CLSCTX_ALL, &unknown), S_OK);
    ASSERT_EQ(OleRun(unknown.get()), S_OK);
    auto marked = QueryInterface<test::IMarked>(unknown);
    // Releasing the IUnknown first shows the queried proxy keeps the server object alive on its
    // own.
    unknown.reset();
    ASSERT_TRUE(marked);
    EXPECT_EQ(CallMethod(marked.get(), u"Echo", {u"\U0001F600"}).bstr(), u"marked \U0001F600");
    EXPECT_FALSE(QueryInterface<ITestObject>(marked)) << "another class's interface";
}

TEST(Remote, AnErrorRaisedInTheServerReachesTheCallerWithItsText) {
    auto object = CreateRemote();
    struct Case {
        const char16_t* member;
        std::vector<Variant> args;
        HRESULT hr;
        std::string text;
    };
    // Description is UTF-8, so the expected text is the UTF-8 form of the same characters sent.
    const Case cases[] = {
        {u"Fail",
         {int32_t(0x80041234), Variant(u"caf\u00E9 \U0001F600 failed")},
         HRESULT(0x80041234),
         "caf\xC3\xA9 \xF0\x9F\x98\x80 failed"},
        {u"Fail", {int32_t(E_ACCESSDENIED), Variant(u"")}, E_ACCESSDENIED, ""},
        {u"ThrowStd", {}, E_FAIL, "plain failure"},
        {u"Add", {u"x", int32_t(1)}, DISP_E_TYPEMISMATCH, ""},
        {u"Add", {int32_t(1)}, DISP_E_BADPARAMCOUNT, ""},
        {u"Missing", {}, DISP_E_UNKNOWNNAME, "unknown member Missing"},
    };
    for (const auto& c : cases) {
        try {
            CallMethod(object.get(), c.member, c.args);
            ADD_FAILURE() << "no failure";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Error(), c.hr) << e.what();
            // An empty expected text means the description is not checked, except for the
            // E_ACCESSDENIED case, whose empty text must arrive exactly as empty.
            if (!c.text.empty() || c.hr == E_ACCESSDENIED) {
                EXPECT_EQ(e.Description(), c.text);
            }
        }
    }
    // Objects of this process cannot be handed to the server.
    try {
        // The argument is this process's own proxy; the call is refused with a type mismatch.
        CallMethod(object.get(), u"EchoVariant", {Variant(object)});
        ADD_FAILURE();
    } catch (const ComError& e) {
        EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
    }
    // The failures left the object serving.
    EXPECT_EQ(CallMethod(object.get(), u"Echo", {u"still here"}).bstr(), u"still here");
}

TEST(Remote, AClassWithoutAServerFailsClearly) {
    std::u16string text;
    EXPECT_EQ(CreateFailure(test::kUnservedClass, &text), REGDB_E_CLASSNOTREG);
    // An unserved class fails with REGDB_E_CLASSNOTREG; the broken class's activation file names a
    // program that does not exist, which gives CO_E_SERVER_EXEC_FAILURE.
    EXPECT_NE(text.find(u"no server"), std::u16string::npos);
    EXPECT_EQ(CreateFailure(test::kBrokenClass, &text), CO_E_SERVER_EXEC_FAILURE);
    EXPECT_NE(text.find(u"could not be started"), std::u16string::npos);
}

TEST(Remote, ReleasingProxiesReleasesTheServersObjects) {
    auto keeper = CreateRemote();
    // The base counts the keeper and anything else still alive in the server.
    int base = LiveObjectsInServer(keeper.get());
    {
        auto first = CreateRemote();
        auto second = CreateRemote();
        EXPECT_EQ(LiveObjectsInServer(keeper.get()), base + 2);
        auto typed = QueryInterface<ITestObject>(first);
        first.reset();
        // The typed proxy holds its own reference to the server object, so releasing the IDispatch
        // proxy leaves the count unchanged.
        EXPECT_EQ(LiveObjectsInServer(keeper.get()), base + 2) << "the typed proxy still holds it";
        typed.reset();
        EXPECT_EQ(LiveObjectsInServer(keeper.get()), base + 1);

        // An object the server returns arrives as a proxy of its own.
        Variant child = CallMethod(second.get(), u"Child");
        ASSERT_EQ(child.vt(), VT_DISPATCH);
        // Child makes a new TestObject in the server: second plus child gives base + 2.
        EXPECT_EQ(LiveObjectsInServer(keeper.get()), base + 2);
        EXPECT_EQ(CallMethod(child.dispatch(), u"Echo", {u"child"}).bstr(), u"child");
        second.reset();
        // The child is still held by the Variant; it goes at the end of the block, bringing the
        // count back to base.
        EXPECT_EQ(LiveObjectsInServer(keeper.get()), base + 1);
    }
    EXPECT_EQ(LiveObjectsInServer(keeper.get()), base);
}

TEST(Remote, CallsFromSeveralThreadsOfOneClientAllArrive) {
    auto keeper = CreateRemote();
    int base = LiveObjectsInServer(keeper.get());
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    // Four threads each create, use and release 25 objects, 100 in all; afterwards the server's
    // count must be back at base.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 25; ++i) {
                auto object = CreateRemote();
                std::u16string text =
                    u"thread " + std::u16string(1, char16_t(u'0' + t)) + u" \U0001F600";
                if (CallMethod(object.get(), u"Echo", {text}).bstr() != text) ++wrong;
                if (CallMethod(object.get(), u"Add", {int32_t(t), int32_t(i)}).ToI4() != t + i)
                    ++wrong;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(LiveObjectsInServer(keeper.get()), base);
}

TEST(Remote, ObjectsOfAClientThatEndsAreReleased) {
    auto keeper = CreateRemote();
    int base = LiveObjectsInServer(keeper.get());
    // Another process makes two objects and ends without releasing them.
    char self[] = "/proc/self/exe";
    char flag[] = "--hold-and-exit";
    char* argv[] = {self, flag, nullptr};
    pid_t child;
    ASSERT_EQ(posix_spawn(&child, self, nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Exit status 0 means the child saw at least two live objects before ending.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The server learns of the departure from the bus; give it a bounded number of turns.
    int live = LiveObjectsInServer(keeper.get());
    // At most 500 waits of 10 ms, about five seconds, before the count is checked.
    for (int turn = 0; turn < 500 && live != base; ++turn) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        live = LiveObjectsInServer(keeper.get());
    }
    EXPECT_EQ(live, base);
}

TEST(Remote, AServerThatEndedLeavesItsProxiesDisconnectedAndANewOneStarts) {
    auto old = CreateRemote();
    int oldServer = GetProperty(old.get(), u"ProcessId").ToI4();
    // QuitServer runs the server's onQuit hook, ending its loop and its process.
    CallMethod(old.get(), u"QuitServer");
    try {
        CallMethod(old.get(), u"Echo", {u"anyone?"});
        ADD_FAILURE() << "the object outlived its server";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Error(), RPC_E_DISCONNECTED) << e.what();
    }
    auto fresh = CreateRemote();
    EXPECT_NE(GetProperty(fresh.get(), u"ProcessId").ToI4(), oldServer);
    EXPECT_EQ(CallMethod(fresh.get(), u"Echo", {u"new"}).bstr(), u"new");
    // The release goes to a server that no longer exists and must not fail loudly.
    old.reset(); // releasing through a server that is gone is quiet
}

// Requests no proxy would send, straight on the bus: each is refused and the server serves on.
TEST(Remote, MalformedRequestsAreRefusedAndTheServerServesOn) {
    using Wire = sdbus::Struct<uint16_t, sdbus::Variant>;
    // A raw bus connection sends requests directly, without going through any proxy.
    auto connection = sdbus::createSessionBusConnection();
    auto proxy = sdbus::createProxy(*connection, BusNameForClass(test::kTestClass), kComObjectPath);
    // Returns the HRESULT and the new object's id; the error text is read and dropped.
    auto create = [&](const std::string& clsid, const std::string& iid) {
        HRESULT hr;
        std::vector<uint16_t> text;
        uint64_t id;
        proxy->callMethod("CreateInstance")
            .onInterface(kComInterface)
            .withArguments(clsid, iid)
            .storeResultsTo(hr, text, id);
        return std::pair(hr, id);
    };
    // Always invokes Echo as a method; each argument goes as a pair of variant type and value.
    auto invoke = [&](sdbus::IProxy& through, uint64_t id, std::vector<Wire> args) {
        HRESULT hr;
        std::vector<uint16_t> text;
        Wire result;
        std::vector<Wire> out;
        through.callMethod("Invoke")
            .onInterface(kComInterface)
            .withArguments(id, DISPID(test::kEcho), uint16_t(DISPATCH_METHOD), args)
            .storeResultsTo(hr, text, result, out);
        return hr;
    };
    EXPECT_EQ(create("nonsense", IDispatch::kIid.toString()).first, E_INVALIDARG);
    EXPECT_EQ(create(test::kUnservedClass.toString(), IDispatch::kIid.toString()).first,
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(create(test::kTestClass.toString(), test::IOtherInterface::kIid.toString()).first,
              E_NOINTERFACE);
    auto [hr, id] = create(test::kTestClass.toString(), IUnknown::kIid.toString());
    ASSERT_EQ(hr, S_OK);

    // The numbers: 999 is no variant type; a VT_BSTR carrying an int32; a VT_I2 carrying text; a
    // VT_DISPATCH carrying an object id from this client.
    const std::vector<Wire> badArgs[] = {
        {Wire(uint16_t(999), sdbus::Variant(int32_t(1)))},           // unknown type
        {Wire(uint16_t(VT_BSTR), sdbus::Variant(int32_t(1)))},       // text that is a number
        {Wire(uint16_t(VT_I2), sdbus::Variant(std::string("x")))},   // number that is text
        {Wire(uint16_t(VT_DISPATCH), sdbus::Variant(uint64_t(id)))}, // an object from the client
    };
    for (const auto& args : badArgs) {
        HRESULT got = invoke(*proxy, id, args);
        // Either refusal is accepted for each malformed argument.
        EXPECT_TRUE(got == DISP_E_BADVARTYPE || got == DISP_E_TYPEMISMATCH) << std::hex << got;
    }
    // An id 1000 past the one just made is not held by this client.
    EXPECT_EQ(invoke(*proxy, id + 1000, {}), RPC_E_DISCONNECTED) << "an object nobody holds";
    // Another client cannot reach this client's object.
    auto stranger = sdbus::createSessionBusConnection();
    auto strangerProxy =
        sdbus::createProxy(*stranger, BusNameForClass(test::kTestClass), kComObjectPath);
    // A second connection is a different sender on the bus; the same id is refused for it as if
    // disconnected.
    EXPECT_EQ(invoke(*strangerProxy, id,
                     {Wire(uint16_t(VT_BSTR), sdbus::Variant(std::vector<uint16_t>{'x'}))}),
              RPC_E_DISCONNECTED);
    // A message of the wrong shape is answered with the bus's error.
    EXPECT_THROW(
        proxy->callMethod("Invoke").onInterface(kComInterface).withArguments(std::string("x")),
        sdbus::Error);

    // A well-formed BSTR is sent as UTF-16 code units; this call succeeding shows the server still
    // serves after the refusals.
    EXPECT_EQ(invoke(*proxy, id,
                     {Wire(uint16_t(VT_BSTR), sdbus::Variant(std::vector<uint16_t>{'o', 'k'}))}),
              S_OK);
    // Releases the object made above so the server's count is not left raised.
    proxy->callMethod("Release").onInterface(kComInterface).withArguments(id);
}

TEST(LocalServer, CountsHeldObjectsAndStopsFromAnotherThread) {
    constexpr CLSID kClass = GuidOf("{7E6D5C4B-3A29-4817-9605-F4E3D2C1B0A9}");
    constexpr IID kApp = GuidOf("{8F7E6D5C-4B3A-4928-8716-05F4E3D2C1B0}");
    auto factory = [] { return ComPtr<IUnknown>(new test::TestObject); };
    // A server run inside this test process, registering one class under its own AppID.
    LocalServer server(kApp);
    server.RegisterClassObject(kClass, factory);
    server.Start();
    {
        LocalServer second(kApp);
        second.RegisterClassObject(kClass, factory);
        try {
            // A second server with the same AppID cannot also start; Start throws
            // CO_E_SERVER_EXEC_FAILURE.
            second.Start();
            ADD_FAILURE() << "two servers hold one name";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Error(), CO_E_SERVER_EXEC_FAILURE);
        }
    }
    // Run serves until Stop is called; it runs on its own thread so this one can act as the
    // client.
    std::thread loop([&] { server.Run(); });
    {
        ComPtr<IUnknown> a, b;
        ASSERT_EQ(CoCreateInstance(kClass, CLSCTX_LOCAL_SERVER, &a), S_OK);
        ASSERT_EQ(CoCreateInstance(kClass, CLSCTX_LOCAL_SERVER, &b), S_OK);
        EXPECT_EQ(server.ObjectCount(), 2u);
        a.reset(); // the release is answered before reset returns
        EXPECT_EQ(server.ObjectCount(), 1u);
    }
    // Leaving the block released b, bringing the count to zero.
    EXPECT_EQ(server.ObjectCount(), 0u);
    server.Stop();
    loop.join();
    // With nothing held, an idle time already passed ends the loop at once.
    server.Run(std::chrono::milliseconds(0));

    server.Revoke();
    ComPtr<IUnknown> late;
    // After Revoke the class is no longer served, so creation finds no server.
    EXPECT_EQ(CoCreateInstance(kClass, CLSCTX_LOCAL_SERVER, &late), REGDB_E_CLASSNOTREG);
}

int main(int argc, char** argv) {
    // Child mode: creates two objects and ends with _exit, which skips destructors so the proxies
    // are never released. stdio is flushed first because _exit does not flush it. Status 3 means
    // the server did not show two live objects.
    if (argc > 1 && std::strcmp(argv[1], "--hold-and-exit") == 0) {
        auto a = CreateRemote();
        auto b = CreateRemote();
        std::fflush(nullptr);
        _exit(LiveObjectsInServer(a.get()) >= 2 ? 0 : 3);
    }
    // A fresh activation folder: the test server, and a class whose program does not exist.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") || !std::getenv("XDG_DATA_HOME")) {
        std::fprintf(stderr, "run under dbus-run-session with XDG_DATA_HOME set\n");
        return 1;
    }
    // Starts from an empty activation folder, then writes the test server's files with an idle
    // time of 2000 ms, and the broken class's file pointing at a program that does not exist.
    std::filesystem::remove_all(ActivationFolder());
    WriteActivationFiles(test::kTestAppId, {test::kTestClass, test::kMarkedClass}, COM_TEST_SERVER,
                         {"--idle-ms", "2000"});
    WriteActivationFiles(test::kBrokenAppId, {test::kBrokenClass}, "/nonexistent/com-server");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
