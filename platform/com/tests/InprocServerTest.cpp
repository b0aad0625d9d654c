// Classes served by a module named in the registry (InprocServer32), and the registry entries a
// server writes for its classes.

#include "ModuleClass.h"
#include "TestClass.h"
#include "platform/com/Activation.h"
#include "platform/com/Automation.h"
#include "platform/com/ClassRegistration.h"
#include "platform/com/ErrorInfo.h"
#include "platform/registry/RegKey.h"
#include "platform/text/Utf16.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace corvane::com;

namespace {

using test::kModuleClass;
constexpr IID kAppId = GuidOf("{8F9A0B1C-2D3E-4F40-9B0C-1D2E3F4A5B6C}");
constexpr IID kTypeLib = GuidOf("{9A0B1C2D-3E4F-4051-8C1D-2E3F4A5B6C7D}");

// Every test registers this one entry; its ProgIDs are what CLSIDFromProgID resolves and what the
// registry checks below expect under CLSID, Test.Module and Test.Module.1.
const ClassEntry kEntry{kModuleClass, "TestModule Class", "Test.Module.1", "Test.Module", true};

class InprocModule : public ::testing::Test {
protected:
    corvane::test::TempDir folder_;
    // Declared after folder_ so that it is built from the folder's path; each test's registry
    // writes go to its own fresh temporary folder.
    corvane::test::ScopedEnv registry_{"CORVANE_REGISTRY_DIR", folder_.path().string()};

    void Register(const std::string& module) {
        // Writes the entry with the given module as its InprocServer32 path. A fatal assertion in
        // this helper returns only from the helper, so the calling test goes on after a failed
        // registration.
        ASSERT_EQ(RegisterClassEntry(kEntry, {"InprocServer32", module, {}}, kAppId, kTypeLib), S_OK);
    }
};

// Reads the default value of a key under HKEY_CLASSES_ROOT. It gives "<missing>" when the key
// cannot be opened, so a key that exists with an empty value ("") can be told apart from an absent
// one. The query's result is ignored, so an existing key without a default value also gives "".
std::string DefaultValue(const std::string& path) {
    corvane::registry::RegKey key;
    std::string text;
    if (key.Open(corvane::registry::HKEY_CLASSES_ROOT, path) != corvane::registry::ERROR_SUCCESS)
        return "<missing>";
    key.QueryStringValue("", text);
    return text;
}

} // namespace

TEST_F(InprocModule, IsLoadedFromTheRegistryAndServesItsClass) {
    Register(COM_TEST_INPROC_MODULE);
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(u"Test.Module", &clsid), S_OK);
    ASSERT_EQ(clsid, kModuleClass);

    ComPtr<test::IModuleObject> object;
    ASSERT_EQ(CoCreateInstance(clsid, CLSCTX_INPROC_SERVER, &object), S_OK);
    std::u16string echoed;
    EXPECT_EQ(object->Echo(u"hello", &echoed), S_OK);
    EXPECT_EQ(echoed, u"hello");
    // A failure's text reaches the caller through the program's error info.
    try {
        // Fail takes the HRESULT and the text as its two arguments and fails with them; CallMethod
        // then throws ComError carrying both.
        CallMethod(object.get(), u"Fail", {Variant(static_cast<int32_t>(E_ACCESSDENIED)), Variant(u"no way")});
        ADD_FAILURE() << "the call did not fail";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Error(), E_ACCESSDENIED);
        EXPECT_EQ(e.Description(), "no way");
    }
    // Not unloaded while an object lives; unloaded after.
    CoFreeUnusedLibraries();
    EXPECT_EQ(object->Echo(u"still", &echoed), S_OK);
    object.reset();
    CoFreeUnusedLibraries();
    // After the last object is released and unused modules are freed, creating again must load the
    // module from the registry once more.
    ASSERT_EQ(CoCreateInstance(clsid, CLSCTX_INPROC_SERVER, &object), S_OK);
}

TEST_F(InprocModule, FailuresSayWhatWasMissing) {
    ComPtr<IUnknown> object;
    struct Case {
        const char* module;
        HRESULT expected;
        const char* inText;
    } cases[] = {
        {"/nonexistent/module.so", CO_E_DLLNOTFOUND, "/nonexistent/module.so"},
        {"libc.so.6", CO_E_ERRORINDLL, "DllGetClassObject"},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same InprocServer32 entry. The second module loads but lacks
        // the DllGetClassObject entry point, so the error text names that symbol rather than the
        // file.
        Register(c.module);
        EXPECT_EQ(CoCreateInstance(kModuleClass, CLSCTX_ALL, &object), c.expected) << c.module;
        const auto info = GetErrorInfo();
        ASSERT_TRUE(info) << c.module;
        EXPECT_NE(corvane::platform::toUtf8(info->description).find(c.inText), std::string::npos)
            << corvane::platform::toUtf8(info->description);
    }
    // A class with no server entry at all, in-process only.
    ASSERT_EQ(UnregisterClassEntry(kEntry), S_OK);
    // With the class entry removed, in-process creation finds no server at all.
    EXPECT_EQ(CoCreateInstance(kModuleClass, CLSCTX_INPROC_SERVER, &object), REGDB_E_CLASSNOTREG);
}

TEST_F(InprocModule, RegistrationWritesAndRemovesTheClassKeys) {
    Register("/opt/module.so");
    ASSERT_EQ(RegisterInterfaceEntry(test::ITestObject::kIid, "ITestObject", kTypeLib, "1.0"), S_OK);
    ASSERT_EQ(RegisterTypeLibEntry(kTypeLib, "1.0", "TestLib", "/opt/module.so", "/opt"), S_OK);
    ASSERT_EQ(RegisterAppIdEntry(kAppId, "TESTMODULE", "TESTMODULE.DLL"), S_OK);
    const std::string key = "CLSID\\" + kModuleClass.toString();
    EXPECT_EQ(DefaultValue(key), "TestModule Class");
    EXPECT_EQ(DefaultValue(key + "\\InprocServer32"), "/opt/module.so");
    EXPECT_EQ(DefaultValue(key + "\\ProgID"), "Test.Module.1");
    EXPECT_EQ(DefaultValue(key + "\\VersionIndependentProgID"), "Test.Module");
    EXPECT_EQ(DefaultValue(key + "\\TypeLib"), kTypeLib.toString());
    // Programmable exists with an empty default value; a missing key would read "<missing>".
    EXPECT_EQ(DefaultValue(key + "\\Programmable"), "");
    EXPECT_EQ(DefaultValue("Test.Module\\CurVer"), "Test.Module.1");
    EXPECT_EQ(DefaultValue("Test.Module.1\\CLSID"), kModuleClass.toString());
    EXPECT_EQ(DefaultValue("TypeLib\\" + kTypeLib.toString() + "\\1.0"), "TestLib");
    EXPECT_EQ(DefaultValue("AppID\\" + kAppId.toString()), "TESTMODULE");
    corvane::registry::RegKey server;
    ASSERT_EQ(server.Open(corvane::registry::HKEY_CLASSES_ROOT, key + "\\InprocServer32"),
              corvane::registry::ERROR_SUCCESS);
    std::string model;
    // No ThreadingModel value is expected under this entry's InprocServer32 key.
    EXPECT_NE(server.QueryStringValue("ThreadingModel", model), corvane::registry::ERROR_SUCCESS);

    ASSERT_EQ(UnregisterClassEntry(kEntry), S_OK);
    // Removing an entry whose keys are already gone still returns S_OK.
    ASSERT_EQ(UnregisterClassEntry(kEntry), S_OK); // twice: missing keys are no error
    EXPECT_EQ(DefaultValue(key), "<missing>");
    EXPECT_EQ(DefaultValue("Test.Module"), "<missing>");
    EXPECT_EQ(DefaultValue("Test.Module.1"), "<missing>");
}
