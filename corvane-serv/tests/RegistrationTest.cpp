// The process's switches and what registering and unregistering leave behind: the executable is
// run in a temporary installation (HostTestSupport.h).

#include "HostTestSupport.h"
#include "corvane-serv/ServerRegistration.h"
#include "corvane-serv/ServiceModule.h"
#include "platform/registry/RegKey.h"
#include "shared/data/ApplicationPaths.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace corvane::serv;
using namespace corvane::registry;
using corvane::serv::testing::HostInstallation;
using corvane::test::readFile;
namespace fs = std::filesystem;

namespace {

// Reads a string value under HKEY_CLASSES_ROOT. On failure it returns the status in angle
// brackets, such as "<2>", so a missing value differs from an empty one and its status shows in
// the expectation.
std::string value(const std::string& key, const std::string& name = "") {
    std::string text;
    const auto status = getStringValue(HKEY_CLASSES_ROOT, key, name, text);
    return status == ERROR_SUCCESS ? text : "<" + std::to_string(status) + ">";
}

// Opening the key is the whole existence check; no value is read.
bool keyExists(const std::string& key) {
    RegKey k;
    return k.Open(HKEY_CLASSES_ROOT, key) == ERROR_SUCCESS;
}

// Counts the entries directly in `folder`, files and subfolders alike, without recursing; a folder
// that does not exist counts 0.
size_t filesIn(const fs::path& folder) {
    if (!fs::exists(folder)) return 0;
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class RegistrationTest : public ::testing::Test {
protected:
    // Every test starts with this process pointed at the temporary installation, so the registry
    // checks read what the executable wrote there.
    void SetUp() override { host.ApplyToThisProcess(); }
    HostInstallation host;
    const std::string appIdKey = "AppID\\" + kAppId.toString();
};

} // namespace

// Switches start with "-" or "/" and match regardless of case; only help also accepts "--".
// Arguments are read in order and the first recognised one wins, so "-Embedding" is skipped and
// "/UnregServer" decides before "-RegServer". "-Service" counts as RegServer.
TEST(Switches, TheFirstRecognisedSwitchDecides) {
    const struct {
        std::vector<std::string> arguments;
        Switch expected;
    } cases[] = {
        {{}, Switch::None},
        {{"-RegServer"}, Switch::RegServer},
        {{"/regserver"}, Switch::RegServer},
        {{"-Service"}, Switch::RegServer},
        {{"/SERVICE"}, Switch::RegServer},
        {{"-unregserver"}, Switch::UnregServer},
        {{"/UnRegServer"}, Switch::UnregServer},
        {{"RegServer"}, Switch::None},   // no "-" or "/"
        {{"--regserver"}, Switch::None}, // not the switch's name
        {{"-regserverx"}, Switch::None},
        {{"-"}, Switch::None},
        {{"-Embedding", "/UnregServer", "-RegServer"}, Switch::UnregServer},
        {{"-regserver", "-unregserver"}, Switch::RegServer},
        {{"--help"}, Switch::Help},
        {{"/?"}, Switch::Help},
        {{"-H"}, Switch::Help},
        {{"help"}, Switch::None},
        {{"-x", "--HELP", "-RegServer"}, Switch::Help},
    };
    for (const auto& c : cases) {
        // The arguments, joined by spaces, name the failing case.
        std::string joined;
        for (const auto& a : c.arguments)
            joined += a + " ";
        EXPECT_EQ(ParseSwitch(c.arguments), c.expected) << joined;
    }
}

// Success codes, S_FALSE included, map to 0; each failure maps to the nonzero status listed beside
// it.
TEST(Switches, NoFailureExitsWithZero) {
    const struct {
        corvane::com::HRESULT hr;
        int status;
    } cases[] = {
        {corvane::com::S_OK, 0},
        {corvane::com::S_FALSE, 0},
        {corvane::com::E_FAIL, 5},
        {HResultFromWin32(ERROR_FILE_NOT_FOUND), 2},
        {static_cast<corvane::com::HRESULT>(0x80040100), 1},
    };
    // The HRESULT of a failing case is printed in hex.
    for (const auto& c : cases)
        EXPECT_EQ(ExitStatusFor(c.hr), c.status) << std::hex << c.hr;
}

TEST_F(RegistrationTest, HelpPrintsTheUsageAndNeitherRegistersNorRuns) {
    const corvane::ApplicationPaths paths((host.Root() / "bin").string() + "/");
    ServiceModule module(host.Executable());
    ::testing::internal::CaptureStdout();
    // The host factory must not be called for --help: reaching it records a failure and returns
    // null.
    const auto hr = module.Main(
        {"--help"}, paths, [](const corvane::service::EventLog&) -> std::unique_ptr<ServiceHost> {
            ADD_FAILURE() << "the host was made";
            return nullptr;
        });
    // Help returns S_OK, prints exactly UsageText() to stdout, and leaves neither the AppID key
    // nor a unit file.
    EXPECT_EQ(hr, corvane::com::S_OK);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), UsageText());
    EXPECT_FALSE(keyExists(appIdKey));
    EXPECT_EQ(filesIn(host.UnitFolder()), 0u);
}

TEST_F(RegistrationTest, TheServiceNameIsTheInterfaceTextOrTheBuiltInName) {
    const corvane::ApplicationPaths paths((host.Root() / "bin").string() + "/");
    // The caption in the installed texts comes first; kBuiltInServiceName is used when the caption
    // is empty and again once preferences.dat is removed.
    EXPECT_EQ(ServiceNameFromInterfaceTexts(paths), "corvane-serv"); // the installed texts
    host.SetServiceCaption("Corvane Conversion Service");
    EXPECT_EQ(ServiceNameFromInterfaceTexts(paths), "Corvane Conversion Service");
    host.SetServiceCaption("");
    EXPECT_EQ(ServiceNameFromInterfaceTexts(paths), kBuiltInServiceName);
    fs::remove(host.DataFolder() / "preferences.dat");
    EXPECT_EQ(ServiceNameFromInterfaceTexts(paths), kBuiltInServiceName);
}

TEST_F(RegistrationTest, RegServerWritesTheClassesTheAppIdTheUnitAndTheActivationFiles) {
    host.SetServiceCaption("Corvane Conversion Service");
    // Runs the executable with the caption set, so the service name and the unit name come from
    // "Corvane Conversion Service".
    ASSERT_EQ(host.Run({"-RegServer"}), 0) << host.StandardError();

    const auto exe = host.Executable().string();
    EXPECT_EQ(value(appIdKey), "corvaneserv");
    EXPECT_EQ(value(appIdKey, "LocalService"), "Corvane Conversion Service");
    EXPECT_EQ(value("AppID\\corvaneserv.EXE", "AppID"), kAppId.toString());
    for (const auto& c : kServedClasses) {
        SCOPED_TRACE(c.progId);
        const auto clsid = "CLSID\\" + c.clsid.toString();
        EXPECT_EQ(value(clsid), c.description);
        EXPECT_EQ(value(clsid, "AppID"), kAppId.toString());
        // LocalServer32 holds the executable in double quotes, while the type library's win32
        // entry below holds the bare path.
        EXPECT_EQ(value(clsid + "\\LocalServer32"), "\"" + exe + "\"");
        EXPECT_EQ(value(clsid + "\\ProgID"), c.progId);
        EXPECT_EQ(value(clsid + "\\VersionIndependentProgID"), c.versionIndependentProgId);
        EXPECT_EQ(value(clsid + "\\TypeLib"), kTypeLibId.toString());
        EXPECT_EQ(keyExists(clsid + "\\Programmable"), c.programmable);
        EXPECT_EQ(value(std::string(c.progId) + "\\CLSID"), c.clsid.toString());
        EXPECT_EQ(value(std::string(c.versionIndependentProgId) + "\\CLSID"), c.clsid.toString());
        // The version-independent ProgID points to its CLSID and, through CurVer, to the versioned
        // ProgID.
        EXPECT_EQ(value(std::string(c.versionIndependentProgId) + "\\CurVer"), c.progId);
        EXPECT_EQ(value("Interface\\" + c.iid.toString()), c.interfaceName);
    }
    const auto lib = "TypeLib\\" + kTypeLibId.toString() + "\\1.0";
    EXPECT_EQ(value(lib), "corvaneserv 1.0 Type Library");
    EXPECT_EQ(value(lib + "\\0\\win32"), exe);

    // The caption's spaces appear as \x20 in the unit file name, which is the escaping systemd
    // uses for unit names.
    const auto unit = host.UnitFolder() / "Corvane\\x20Conversion\\x20Service.service";
    ASSERT_TRUE(fs::exists(unit));
    const auto text = readFile(unit);
    EXPECT_NE(text.find("\nExecStart=\"" + exe + "\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nType=notify\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nRestart=on-failure\n"), std::string::npos) << text;
    // The folders of this installation go with the unit and the activation files, so that
    // whoever starts the service, it serves this installation.
    const std::string folders[] = {"CORVANE_COMMON_APPDATA=" + (host.Root() / "common").string(),
                                   "CORVANE_REGISTRY_DIR=" + (host.Root() / "registry").string(),
                                   "VESK_SPOOL_DIR=" + (host.Root() / "spool").string(),
                                   "CORVANE_EVENT_LOG_FILE=" + host.EventLogFile().string()};
    for (const auto& folder : folders)
        EXPECT_NE(text.find("\nEnvironment=\"" + folder + "\"\n"), std::string::npos) << text;
    EXPECT_EQ(filesIn(host.UnitFolder()), 1u);
    // One unit file is expected, and one activation file per served class plus one more.
    EXPECT_EQ(filesIn(host.ActivationFolder()), 1u + kServedClasses.size());
    // A call through a bus under the service manager starts the installed unit, not a stray copy.
    for (const auto& entry : fs::directory_iterator(host.ActivationFolder())) {
        const auto activation = readFile(entry.path());
        EXPECT_NE(activation.find("\nSystemdService=Corvane\\x20Conversion\\x20Service.service\n"),
                  std::string::npos)
            << entry.path();
        // The expected Exec line is env, then each folder assignment single-quoted in the order of
        // `folders`, then the quoted executable; any other order fails the match.
        std::string exec = "\nExec='/usr/bin/env' --";
        for (const auto& folder : folders)
            exec += " '" + folder + "'";
        EXPECT_NE(activation.find(exec + " '" + exe + "'\n"), std::string::npos) << activation;
    }
}

TEST_F(RegistrationTest, RegisteringTwiceReplacesAndUnregisteringInLowerCaseRemovesAll) {
    // -Service, /SERVICE and -RegServer all register; three runs must leave one unit named after
    // the installed texts and nothing on standard error.
    ASSERT_EQ(host.Run({"-Service"}), 0) << host.StandardError();
    ASSERT_EQ(host.Run({"/SERVICE"}), 0) << host.StandardError();
    ASSERT_EQ(host.Run({"-RegServer"}), 0) << host.StandardError();
    EXPECT_EQ(value(appIdKey, "LocalService"), "corvane-serv");
    EXPECT_EQ(filesIn(host.UnitFolder()), 1u);
    EXPECT_TRUE(fs::exists(host.UnitFolder() / "corvane-serv.service"));
    EXPECT_EQ(host.StandardError(), "");

    // With a lower-case switch, every class, ProgID, interface and type library key must be gone
    // afterwards.
    ASSERT_EQ(host.Run({"-unregserver"}), 0) << host.StandardError();
    for (const auto& c : kServedClasses) {
        EXPECT_FALSE(keyExists("CLSID\\" + c.clsid.toString())) << c.progId;
        EXPECT_FALSE(keyExists(c.progId));
        EXPECT_FALSE(keyExists(c.versionIndependentProgId));
        EXPECT_FALSE(keyExists("Interface\\" + c.iid.toString()));
    }
    EXPECT_FALSE(keyExists("TypeLib\\" + kTypeLibId.toString()));
    // The LocalService lookup fails, so value returns its status; "<2>" is the status expected for
    // a value that is no longer there.
    EXPECT_EQ(value(appIdKey, "LocalService"), "<2>");
    EXPECT_EQ(filesIn(host.UnitFolder()), 0u);
    EXPECT_EQ(filesIn(host.ActivationFolder()), 0u);

    // Unregistering what is not registered is no failure.
    EXPECT_EQ(host.Run({"/UnregServer"}), 0) << host.StandardError();
}

TEST_F(RegistrationTest, AServiceThatCannotBeInstalledFailsWithTheMessage) {
    // The parent folder is made first so the ofstream can create a regular file at the unit
    // folder's path, which blocks creating that folder.
    fs::create_directories(host.UnitFolder().parent_path());
    std::ofstream(host.UnitFolder()) << "a file where the unit folder belongs";
    EXPECT_NE(host.Run({"-RegServer"}), 0);
    EXPECT_NE(host.StandardError().find("corvane-serv: Could not start service\n"),
              std::string::npos)
        << host.StandardError();
}
