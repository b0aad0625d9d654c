/*
 * Tests the registry against real hive files in a temporary folder, which each test selects
 * through the registry folder variable before it touches any key. The tests drive RegKey and the
 * free helper functions, then check results against the platform's result codes. They cover values
 * of every type surviving the file and the text serializer, names that compare without case,
 * sorted subkey enumeration, the classes-root view of the machine hive and keys deleted while
 * open. They also cover concurrent writers in forked processes, damaged hive files left untouched,
 * file modes, and how the folder is chosen.
 */
#include "platform/registry/HiveFile.h"
#include "platform/registry/HiveFormat.h"
#include "platform/registry/RegKey.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace corvane::registry;
using corvane::test::ScopedEnv;
using corvane::test::TempDir;

namespace {

// Members are built in declaration order, so `dir` exists before `env` reads its path. They are
// destroyed in reverse order, so the variable changes back before the folder goes.
class RegistryTest : public ::testing::Test {
protected:
    TempDir dir;
    ScopedEnv env{kRegistryFolderVariable, dir.path().string()};
};

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void. A failed Open is recorded, and the caller still gets a list (empty then) to compare.
std::vector<std::string> subKeys(PredefinedKey root, std::string_view path) {
    RegKey key;
    std::vector<std::string> names;
    EXPECT_EQ(key.Open(root, path), ERROR_SUCCESS) << path;
    EXPECT_EQ(key.SubKeyNames(names), ERROR_SUCCESS);
    return names;
}

} // namespace

TEST_F(RegistryTest, ValuesOfEveryTypeSurviveTheFile) {
    // Covers the default (empty) name, quotes and backslashes, control characters, non-ASCII text,
    // an empty string, the expand type, both DWORD bounds and an empty byte vector. It also covers
    // a value name built from the characters the hive text uses for key lines and assignments.
    const std::vector<std::pair<std::string, RegValue>> values = {
        {"", RegValue::String("default value")},
        {"Plain", RegValue::String("C:\\Program Files\\x \"quoted\"")},
        {"Lines", RegValue::String("one\ntwo\r\n\tthree\x01\x7f end")},
        {"Unicode", RegValue::String("Grüße, 日本")},
        {"Empty", RegValue::String("")},
        {"Expand", RegValue::String("%HOME%\\bin", REG_EXPAND_SZ)},
        {"Zero", RegValue::Dword(0)},
        {"Max", RegValue::Dword(0xFFFFFFFFu)},
        {"Bytes", RegValue::Binary({0x00, 0x5c, 0x22, 0xff})},
        {"NoBytes", RegValue::Binary({})},
        {"[odd] = \"name\"", RegValue::Dword(7)},
    };
    {
        // The writing key lives in its own block, so it is closed before the key is opened again
        // for reading.
        RegKey key;
        // The path holds a percent sign and a closing bracket, which the hive text treats
        // specially, so the key must come back under exactly this name rather than a decoded one.
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Odd %41 key]\\Sub"), ERROR_SUCCESS);
        for (const auto& [name, value] : values)
            ASSERT_EQ(key.SetValue(name, value), ERROR_SUCCESS);
    }
    RegKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Odd %41 key]\\Sub"), ERROR_SUCCESS);
    // Compares by index, so this only passes if EnumValue returns values in the order they were
    // first set.
    for (DWORD i = 0; i < values.size(); ++i) {
        std::string name;
        RegValue value;
        ASSERT_EQ(key.EnumValue(i, name, &value), ERROR_SUCCESS);
        EXPECT_EQ(name, values[i].first);
        EXPECT_EQ(value, values[i].second) << name;
    }
    std::string name;
    // An index equal to the value count is one past the end; the value pointer is left out because
    // only the end code matters here.
    EXPECT_EQ(key.EnumValue(static_cast<DWORD>(values.size()), name), ERROR_NO_MORE_ITEMS);

    // The text form reads back into the same tree.
    KeyNode tree, again;
    // Reads the machine hive straight from its file, then checks that serializing and parsing
    // again gives an equal tree.
    ASSERT_EQ(loadHive(Hive::LocalMachine, tree), ERROR_SUCCESS);
    std::string error;
    ASSERT_TRUE(parseHive(serializeHive(tree), again, error)) << error;
    EXPECT_EQ(tree, again);
}

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
    ASSERT_EQ(setStringValue(HKEY_CURRENT_USER, "Software\\MixedCase", "GUID", "{a}"),
              ERROR_SUCCESS);
    // Same key and value as above, spelled differently. The data is replaced, but the names keep
    // their first spelling.
    ASSERT_EQ(setStringValue(HKEY_CURRENT_USER, "SOFTWARE\\mixedcase", "guid", "{b}"),
              ERROR_SUCCESS);

    std::string text;
    EXPECT_EQ(getStringValue(HKEY_CURRENT_USER, "software\\MIXEDCASE", "Guid", text),
              ERROR_SUCCESS);
    EXPECT_EQ(text, "{b}");
    // Only one subkey exists, named as it was first created, even though the second write spelled
    // it "mixedcase".
    EXPECT_EQ(subKeys(HKEY_CURRENT_USER, "sOfTwArE"), std::vector<std::string>{"MixedCase"});
    RegKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, "Software\\MixedCase"), ERROR_SUCCESS);
    std::vector<std::string> names;
    ASSERT_EQ(key.ValueNames(names), ERROR_SUCCESS);
    EXPECT_EQ(names, std::vector<std::string>{"GUID"});
}

TEST_F(RegistryTest, SubKeysEnumerateInSortedOrder) {
    for (const char* name : {"printer b", "Printer A", "printer_c", "PRINTER 2"})
        ASSERT_EQ(setStringValue(HKEY_LOCAL_MACHINE, std::string("Printers\\") + name, "x", "1"),
                  ERROR_SUCCESS);
    RegKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, "Printers"), ERROR_SUCCESS);
    std::vector<std::string> seen;
    std::string name;
    // Stops at the first code other than success, which after the last subkey is
    // ERROR_NO_MORE_ITEMS.
    for (DWORD i = 0; key.EnumKey(i, name) == ERROR_SUCCESS; ++i)
        seen.push_back(name);
    // The order matches comparison with case folded. "PRINTER 2" comes first because a digit sorts
    // before letters, and "printer b" precedes "printer_c" because a space sorts before an
    // underscore.
    EXPECT_EQ(seen, (std::vector<std::string>{"PRINTER 2", "Printer A", "printer b", "printer_c"}));
}

TEST_F(RegistryTest, ClassesRootIsTheMachineClassesKey) {
    // The write goes through the classes root, and is read back below from the machine hive's
    // SOFTWARE\Classes.
    ASSERT_EQ(setStringValue(HKEY_CLASSES_ROOT, "AppID\\{1}", "LocalService", "svc"),
              ERROR_SUCCESS);
    std::string text;
    EXPECT_EQ(
        getStringValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\AppID\\{1}", "LocalService", text),
        ERROR_SUCCESS);
    EXPECT_EQ(text, "svc");
    EXPECT_EQ(subKeys(HKEY_CLASSES_ROOT, ""), std::vector<std::string>{"AppID"});
    // The current-user hive gains nothing, so the classes view maps only into the machine hive.
    EXPECT_TRUE(subKeys(HKEY_CURRENT_USER, "").empty());

    // The root opens before anything exists under it, and a removed tree is gone from both views.
    ASSERT_EQ(deleteKeyTree(HKEY_LOCAL_MACHINE, "SOFTWARE"), ERROR_SUCCESS);
    // subKeys also expects Open to succeed, so this checks that the classes root still opens after
    // SOFTWARE\Classes is gone.
    EXPECT_TRUE(subKeys(HKEY_CLASSES_ROOT, "").empty());
}

TEST_F(RegistryTest, FailuresReportThePlatformsCodes) {
    // One call creates A, A\B and A\B\C, so missing keys on a set path are created along the way.
    ASSERT_EQ(setStringValue(HKEY_LOCAL_MACHINE, "A\\B\\C", "text", "t"), ERROR_SUCCESS);
    RegKey a, readOnly, c;
    ASSERT_EQ(a.Open(HKEY_LOCAL_MACHINE, "A", KEY_ALL_ACCESS), ERROR_SUCCESS);
    ASSERT_EQ(readOnly.Open(HKEY_LOCAL_MACHINE, "A\\B", KEY_READ), ERROR_SUCCESS);
    // Opens C relative to an open key rather than a root.
    ASSERT_EQ(c.Open(a, "B\\C", KEY_ALL_ACCESS), ERROR_SUCCESS);
    RegKey none;
    std::string text;
    DWORD number = 0;

    EXPECT_EQ(none.Open(HKEY_LOCAL_MACHINE, "A\\Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(none.IsOpen());
    // The doubled backslash makes an empty path component, which is refused rather than skipped.
    EXPECT_EQ(none.Open(HKEY_LOCAL_MACHINE, "A\\\\B"), ERROR_INVALID_PARAMETER);
    // A single component of 256 characters is too long.
    EXPECT_EQ(none.Open(HKEY_LOCAL_MACHINE, std::string(256, 'k')), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(none.QueryStringValue("text", text), ERROR_INVALID_HANDLE);
    EXPECT_EQ(c.QueryStringValue("absent", text), ERROR_FILE_NOT_FOUND);
    // The value exists but holds text, so reading it as a number is a type error, not "not found".
    EXPECT_EQ(c.QueryDWORDValue("text", number), ERROR_UNSUPPORTED_TYPE);
    EXPECT_EQ(readOnly.SetDWORDValue("DpiX", 600), ERROR_ACCESS_DENIED);
    // Creating a subkey needs write access on the parent, and `readOnly` was opened with KEY_READ.
    EXPECT_EQ(none.Create(readOnly, "New"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(a.DeleteSubKey("B"), ERROR_ACCESS_DENIED); // B still has C
    EXPECT_EQ(a.DeleteValue("absent"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(a.RecurseDeleteKey("Missing"), ERROR_FILE_NOT_FOUND);

    // Once deleted, keys that were open answer "deleted"; the parent still works.
    ASSERT_EQ(a.RecurseDeleteKey("b"), ERROR_SUCCESS);
    EXPECT_EQ(c.QueryStringValue("text", text), ERROR_KEY_DELETED);
    EXPECT_EQ(c.SetStringValue("text", "again"), ERROR_KEY_DELETED);
    // A key opened earlier under C fails with "deleted" rather than "not found", because its
    // handle outlived the key.
    EXPECT_EQ(none.Open(c, "Below"), ERROR_KEY_DELETED);
    EXPECT_EQ(none.Open(HKEY_LOCAL_MACHINE, "A\\B"), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(subKeys(HKEY_LOCAL_MACHINE, "A").empty());
}

TEST_F(RegistryTest, CreateSaysWhetherTheKeyIsNewAndDeletingEmptiesOrRemoves) {
    RegKey key;
    bool created = false;
    // The created flag is set when the key did not exist before the call.
    ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT, "CLSID\\{X}\\LocalServer32", KEY_ALL_ACCESS, &created),
              ERROR_SUCCESS);
    EXPECT_TRUE(created);
    // The same path in other case finds the existing key, so the flag is false, and the key stays
    // open and writable.
    ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT, "clsid\\{x}\\localserver32", KEY_ALL_ACCESS, &created),
              ERROR_SUCCESS);
    EXPECT_FALSE(created);
    ASSERT_EQ(key.SetStringValue("", "/opt/x"), ERROR_SUCCESS);

    RegKey clsid;
    ASSERT_EQ(clsid.Open(HKEY_CLASSES_ROOT, "CLSID", KEY_ALL_ACCESS), ERROR_SUCCESS);
    ASSERT_EQ(clsid.SetStringValue("kept?", "no"), ERROR_SUCCESS);
    // An empty subkey name clears the key's values and subkeys but keeps the key. The next
    // deleteKeyTree still finds CLSID, and only a second one reports it missing.
    ASSERT_EQ(clsid.RecurseDeleteKey(""), ERROR_SUCCESS); // contents only
    std::vector<std::string> names;
    ASSERT_EQ(clsid.ValueNames(names), ERROR_SUCCESS);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(subKeys(HKEY_CLASSES_ROOT, "CLSID").empty());
    ASSERT_EQ(deleteKeyTree(HKEY_CLASSES_ROOT, "CLSID"), ERROR_SUCCESS);
    EXPECT_EQ(deleteKeyTree(HKEY_CLASSES_ROOT, "CLSID"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ChangesFromSeveralProcessesAtOnceAreAllKept) {
    // Four children each add 40 values and 40 subkeys, so the parent expects 1 + 4 × 40 = 161
    // values and 160 subkeys. Any lost update shows as a smaller count.
    constexpr int kProcesses = 4;
    constexpr int kValuesEach = 40;
    ASSERT_EQ(setStringValue(HKEY_LOCAL_MACHINE, "Shared", "start", "1"), ERROR_SUCCESS);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // Children end with _exit, so the forked copy of the test runner runs no exit handlers.
        // Status 2 means Open failed, and 1 means any write failed.
        if (pid == 0) {
            int failures = 0;
            RegKey key;
            if (key.Open(HKEY_LOCAL_MACHINE, "Shared", KEY_ALL_ACCESS) != ERROR_SUCCESS) _exit(2);
            for (int i = 0; i < kValuesEach; ++i) {
                const auto name = "p" + std::to_string(p) + "v" + std::to_string(i);
                failures += key.SetDWORDValue(name, static_cast<DWORD>(i)) != ERROR_SUCCESS;
                // Keys too, so the tree's shape changes under the other writers.
                RegKey sub;
                // Each child keeps its key open while the others change the file, so its later
                // writes must land on top of theirs.
                failures += sub.Create(key, name) != ERROR_SUCCESS;
            }
            _exit(failures ? 1 : 0);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    RegKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, "Shared"), ERROR_SUCCESS);
    std::vector<std::string> values, keys;
    ASSERT_EQ(key.ValueNames(values), ERROR_SUCCESS);
    ASSERT_EQ(key.SubKeyNames(keys), ERROR_SUCCESS);
    EXPECT_EQ(values.size(), 1u + kProcesses * kValuesEach);
    EXPECT_EQ(keys.size(), static_cast<size_t>(kProcesses * kValuesEach));
    for (int p = 0; p < kProcesses; ++p) {
        DWORD number = 0;
        // The last value each child writes is v39, holding 39.
        EXPECT_EQ(key.QueryDWORDValue("p" + std::to_string(p) + "v39", number), ERROR_SUCCESS);
        EXPECT_EQ(number, 39u);
    }
}

TEST_F(RegistryTest, ADamagedHiveFailsClearlyAndIsNeverOverwritten) {
    struct Case {
        const char* content;
        const char* detail;
    };
    // The detail strings are prefixes of the reported message, and each names the line where
    // parsing stopped. Both numbers that do not fit an unsigned 32-bit value and negative numbers
    // are refused.
    const Case cases[] = {
        {"", "line 1: not a registry hive"},
        {"\x7f"
         "ELF\x02\x01\x01",
         "line 1: not a registry hive"},
        {"corvane-registry-hive 1\n\"x\"=sz:\"a\"\n", "line 2: a value line before any key line"},
        {"corvane-registry-hive 1\n[A\n", "line 2: a key line must end with"},
        {"corvane-registry-hive 1\n[A\\\\B]\n", "line 2: the key path is not valid"},
        {"corvane-registry-hive 1\n[%zz]\n", "line 2: bad %-escape"},
        {"corvane-registry-hive 1\n[A]\n\"x\"=qword:1\n", "line 3: unknown value type"},
        {"corvane-registry-hive 1\n[A]\n\"x\"=dword:99999999999\n", "line 3: the number is not"},
        {"corvane-registry-hive 1\n[A]\n\"x\"=dword:-1\n", "line 3: the number is not"},
        {"corvane-registry-hive 1\n[A]\n\"x\"=sz:\"unterminated\n", "line 3: the text is not"},
        {"corvane-registry-hive 1\n[A]\n\"x\"=sz:\"bad \\q\"\n", "line 3: the text is not"},
        {"corvane-registry-hive 1\n[A]\n\"x\"=binary:abc\n", "line 3: the bytes have an odd"},
        {"corvane-registry-hive 1\n[A]\n\"x\"=binary:zz\n", "line 3: the bytes are not"},
        {"corvane-registry-hive 1\n[A]\n\"x\"sz:\"a\"\n", "line 3: \"=\" expected"},
        {"corvane-registry-hive 1\n[A]\n\"x\"=\"a\"\n", "line 3: the value has no type"},
    };
    const auto file = hiveFilePath(Hive::LocalMachine);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        // The damaged text replaces the machine hive file before each case.
        dir.write("HKEY_LOCAL_MACHINE.hive", c.content);
        RegKey key;
        EXPECT_EQ(key.Open(HKEY_LOCAL_MACHINE, "A"), ERROR_BADDB);
        // rfind(prefix, 0) == 0 is the idiom for "starts with". The detail must begin with the
        // file path, a colon and the case's message.
        EXPECT_EQ(lastErrorDetail().rfind(file + ": " + c.detail, 0), 0u) << lastErrorDetail();
        // The classes root is a view of the machine hive, so a write through it hits the same
        // damaged file and fails too.
        EXPECT_EQ(setStringValue(HKEY_CLASSES_ROOT, "X", "y", "z"), ERROR_BADDB);
        // The failed write leaves the file byte for byte as it was.
        EXPECT_EQ(corvane::test::readFile(file), c.content);
        // The other hive is not affected.
        EXPECT_EQ(setStringValue(HKEY_CURRENT_USER, "X", "y", "z"), ERROR_SUCCESS);
    }
}

TEST_F(RegistryTest, HiveFilesAreTheOwnersOnly) {
    ASSERT_EQ(setStringValue(HKEY_LOCAL_MACHINE, "A", "b", "c"), ERROR_SUCCESS);
    struct stat st {};
    ASSERT_EQ(stat(hiveFilePath(Hive::LocalMachine).c_str(), &st), 0);
    // Only the permission bits are compared: the owner may read and write, and nobody else may do
    // either.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Only the hive and its lock file are left behind: no temporary files.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    // Only the machine hive was written, so no file exists for the current-user hive. The lock
    // file stays, and nothing temporary is left after the write.
    EXPECT_EQ(files, (std::vector<std::string>{"HKEY_LOCAL_MACHINE.hive",
                                               "HKEY_LOCAL_MACHINE.hive.lock"}));
}

// Runs without the fixture because it sets the folder variable itself. The variable wins, then
// XDG_CONFIG_HOME/corvane/registry, then HOME/.config/corvane/registry.
TEST(RegistryFolder, ComesFromTheVariableOrTheConfigHome) {
    {
        ScopedEnv reg(kRegistryFolderVariable, "/tmp/reg-here");
        EXPECT_EQ(hiveFilePath(Hive::CurrentUser), "/tmp/reg-here/HKEY_CURRENT_USER.hive");
    }
    // An empty variable counts as unset, so the config home is used.
    ScopedEnv reg(kRegistryFolderVariable, "");
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/tmp/cfg");
        EXPECT_EQ(registryFolder(), "/tmp/cfg/corvane/registry");
    }
    // An empty XDG_CONFIG_HOME also counts as unset, so HOME is used.
    ScopedEnv xdg("XDG_CONFIG_HOME", "");
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(registryFolder(), "/home/someone/.config/corvane/registry");
}
