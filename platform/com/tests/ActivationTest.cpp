/*
 * Tests class activation: in-process classes registered with a program ID, program IDs read from a
 * registry kept in a temporary folder, per-thread initialization counting, and the D-Bus
 * activation files with their quoting and input checks. The fixture registers a factory for
 * kInprocClass before each of its tests and revokes it afterwards, so a test may replace that
 * registration without leaving it behind.
 */
#include "platform/com/Activation.h"

#include "TestClass.h"
#include "platform/com/BusNames.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/ServiceFiles.h"
#include "platform/registry/RegKey.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <utility>

using namespace corvane::com;
using corvane::com::test::TestObject;

namespace {
constexpr CLSID kInprocClass = GuidOf("{51C3E0A2-8B94-4D7F-A6E5-0F1B2C3D4E5F}");

class InprocClass : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterInprocClass(kInprocClass, u"Test.Object.1",
                            [] { return ComPtr<IUnknown>(new TestObject); });
    }
    void TearDown() override { RevokeInprocClass(kInprocClass); }
};

// Gives an empty string when the file cannot be opened, so a missing file shows as a mismatch in
// the comparison.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

TEST(GuidOf, ReadsTheBracedFormAtCompileTime) {
    // Lower-case hex is accepted and parses to the same value as the upper-case form.
    constexpr auto g = GuidOf("{6a0f3c5e-2B7D-4E91-8C4A-13D5F0B2A7E6}");
    EXPECT_EQ(g, *corvane::platform::Guid::parse("{6A0F3C5E-2B7D-4E91-8C4A-13D5F0B2A7E6}"));
    EXPECT_EQ(IDispatch::kIid.toString(), "{00020400-0000-0000-C000-000000000046}");
}

TEST_F(InprocClass, CreatesTheRegisteredClassInThisProcess) {
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(CoCreateInstance(kInprocClass, CLSCTX_ALL, &unknown), S_OK);
    EXPECT_EQ(OleRun(unknown.get()), S_OK);
    auto typed = QueryInterface<test::ITestObject>(unknown);
    ASSERT_TRUE(typed);
    std::u16string echoed;
    EXPECT_EQ(typed->Echo(u"h\u00E9", &echoed), S_OK);
    EXPECT_EQ(echoed, u"h\u00E9");
    // The in-process object is the object itself, not a proxy.
    EXPECT_NE(dynamic_cast<TestObject*>(typed.get()), nullptr);

    CLSID found;
    // The lookup ignores letter case but needs the full versioned name; the version-less form
    // gives CO_E_CLASSSTRING.
    EXPECT_EQ(CLSIDFromProgID(u"test.OBJECT.1", &found), S_OK);
    EXPECT_EQ(found, kInprocClass);
    EXPECT_EQ(CLSIDFromProgID(u"Test.Object", &found), CO_E_CLASSSTRING);
}

TEST_F(InprocClass, FailsClearly) {
    ComPtr<test::IOtherInterface> other;
    EXPECT_EQ(CoCreateInstance(kInprocClass, CLSCTX_ALL, &other), E_NOINTERFACE);
    // A failed creation leaves the out pointer null.
    EXPECT_FALSE(other);
    ComPtr<IUnknown> unknown;
    // Only another process's server allowed, none in-process: nobody serves it here, and with no
    // local-server context nobody else is asked.
    EXPECT_EQ(CoCreateInstance(kInprocClass, 0, &unknown), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(OleRun(nullptr), E_INVALIDARG);

    // Registering the same class again replaces its factory, here with one that throws; TearDown
    // still revokes it.
    RegisterInprocClass(kInprocClass, u"",
                        []() -> ComPtr<IUnknown> { throw std::runtime_error("out of widgets"); });
    // Cleared first, so the check below passes only on info that this failing creation set.
    ClearErrorInfo();
    EXPECT_EQ(CoCreateInstance(kInprocClass, CLSCTX_INPROC_SERVER, &unknown), E_FAIL);
    auto info = GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_NE(info->description.find(u"out of widgets"), std::u16string::npos);
}

TEST(ProgIds, OfOtherServersAreReadFromTheRegistry) {
    corvane::test::TempDir folder;
    // Registry storage goes to the temporary folder for this test's scope, so the keys created
    // below vanish with it.
    corvane::test::ScopedEnv registryDir("CORVANE_REGISTRY_DIR", folder.path().string());
    using namespace corvane::registry;
    RegKey key;
    ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT, "Far.Class\\CLSID"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue("", test::kTestClass.toString()), ERROR_SUCCESS);
    ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT, "Broken.Class\\CLSID"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue("", "not a guid"), ERROR_SUCCESS);

    CLSID found;
    EXPECT_EQ(CLSIDFromProgID(u"far.CLASS", &found), S_OK);
    EXPECT_EQ(found, test::kTestClass);
    // The cases are a CLSID value that is no GUID, a key that does not exist, an empty name, and a
    // name that is itself a key path.
    for (const char16_t* bad : {u"Broken.Class", u"Missing.Class", u"", u"Far.Class\\CLSID"})
        EXPECT_EQ(CLSIDFromProgID(bad, &found), CO_E_CLASSSTRING);
}

TEST(CoInitialize, CountsPerThread) {
    EXPECT_EQ(CoInitializeEx(), S_OK);
    // A nested call on the same thread answers S_FALSE and needs its own CoUninitialize. Once the
    // count is back to zero, the next call is a first call again.
    EXPECT_EQ(CoInitializeEx(), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitializeEx(), S_OK);
    CoUninitialize();
}

TEST(ActivationFiles, AreWrittenForTheAppAndEachClassAndRemoved) {
    corvane::test::TempDir home;
    corvane::test::ScopedEnv data("XDG_DATA_HOME", home.path().string());
    const CLSID classes[] = {test::kTestClass, kInprocClass};
    // The space in the path and the quote in the argument test the quoting: each word is
    // single-quoted, and an inner quote is closed, escaped and reopened as '\''.
    WriteActivationFiles(test::kTestAppId, {classes[0], classes[1]}, "/opt/my app/serv",
                         {"--it's"});
    auto folder = home.path() / "dbus-1" / "services";
    EXPECT_EQ(ActivationFolder(), folder);
    for (const auto& name : {BusNameForApp(test::kTestAppId), BusNameForClass(classes[0]),
                             BusNameForClass(classes[1])}) {
        EXPECT_EQ(ReadFile(folder / (name + ".service")),
                  "[D-BUS Service]\nName=" + name + "\nExec='/opt/my app/serv' '--it'\\''s'\n");
    }
    EXPECT_EQ(BusNameForClass(test::kTestClass),
              "org.corvane.Class_6A0F3C5E_2B7D_4E91_8C4A_13D5F0B2A7E6");
    // A line break in the program or the unit name could add lines such as a second Exec to the
    // file, so both are refused.
    EXPECT_THROW(WriteActivationFiles(test::kTestAppId, {}, "/bin/x\nExec=/bin/evil"),
                 std::invalid_argument);
    EXPECT_THROW(
        WriteActivationFiles(test::kTestAppId, {}, "/bin/x", {}, "a.service\nExec=/bin/evil"),
        std::invalid_argument);

    // With a unit, a bus under the service manager starts the unit; the Exec line stays for others.
    WriteActivationFiles(test::kTestAppId, {classes[0]}, "/opt/serv", {},
                         "corvane\\x2dserv.service");
    // Writing again replaces the earlier file, and the unit name keeps its backslash escape as
    // given on the SystemdService line.
    EXPECT_EQ(ReadFile(folder / (BusNameForClass(classes[0]) + ".service")),
              "[D-BUS Service]\nName=" + BusNameForClass(classes[0]) +
                  "\nExec='/opt/serv'\nSystemdService=corvane\\x2dserv.service\n");

    // Variables go through env(1), each assignment one quoted word; "--" keeps a value that
    // looks like an option from being read as one.
    WriteActivationFiles(test::kTestAppId, {classes[0]}, "/opt/serv", {"-x"}, {},
                         {{"DATA_DIR", "/srv/it's mine"}, {"_X1", "-u"}});
    // env is named by its absolute path, so the bus needs no PATH to find it.
    EXPECT_EQ(ReadFile(folder / (BusNameForClass(classes[0]) + ".service")),
              "[D-BUS Service]\nName=" + BusNameForClass(classes[0]) +
                  "\nExec='/usr/bin/env' -- 'DATA_DIR=/srv/it'\\''s mine' '_X1=-u' '/opt/serv' "
                  "'-x'\n");
    // The rejected names start with a digit, hold '=', or are empty; the last case is a value with
    // a line break.
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"1X", "v"},
                                      {"A=B", "v"},
                                      {"", "v"},
                                      {"NAME", "two\nlines"}})
        EXPECT_THROW(WriteActivationFiles(test::kTestAppId, {classes[0]}, "/opt/serv", {}, {},
                                          {{name, value}}),
                     std::invalid_argument)
            << name;

    RemoveActivationFiles(test::kTestAppId, {classes[0], classes[1]});
    // Removal takes the app file and every class file, leaving the folder empty.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    RemoveActivationFiles(test::kTestAppId, {classes[0]}); // nothing left: no error
}
