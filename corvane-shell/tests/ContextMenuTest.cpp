// The context-menu handler: which selections get the item, the item and its help text, the
// launcher started with the switch and the path as arguments of their own, and the module
// registered, created by the file manager's route (CoCreateInstance) and removed again.

#include "corvane-shell/ContextMenuExt.h"
#include "corvane-shell/ShellRegistration.h"
#include "platform/com/Activation.h"
#include "platform/registry/RegKey.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

#include <dlfcn.h>
#include <fstream>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::shellext;

namespace {

// Records the argv of each launch instead of starting a program.
struct Launches {
    std::vector<std::vector<std::string>> argvs;
};

// The folder ends with a slash, as the constructor expects. The lambda holds launches by
// reference, so the Launches must outlive the handler.
com::ComPtr<MSOContextMenuExt> MakeExt(Launches& launches, OfficePresence presence) {
    return com::ComPtr<MSOContextMenuExt>(new MSOContextMenuExt(
        presence, "/opt/corvane/bin/", [&launches](const std::vector<std::string>& argv) {
            launches.argvs.push_back(argv);
            return true;
        }));
}

// Only the excel flag is false, so ".xls" selections are refused while ".doc" and ".ppt" ones are
// accepted.
constexpr OfficePresence kWordAndPowerPoint{.excel = false, .word = true, .powerPoint = true};

TEST(ContextMenu, OneOfficeFileOfAnInstalledApplicationGetsTheItem) {
    struct Case {
        std::vector<std::string> selection;
        com::HRESULT expected;
        int kind;
    };
    // Traces: "REPORT.DOC" passes through the case-blind compare. The two-path selection and the
    // empty selection both fail the single-path check. The last path has 1 + 300 + 4 = 305
    // characters, above kMaxPath.
    const Case cases[] = {
        {{"/home/u/report.doc"}, com::S_OK, 0},
        {{"/home/u/REPORT.DOC"}, com::S_OK, 0},
        {{"/home/u/slides.Ppt"}, com::S_OK, 2},
        {{"/home/u/sheet.xls"}, com::E_INVALIDARG, -1}, // Excel is not installed
        {{"/home/u/report.docx"}, com::E_INVALIDARG, -1},
        {{"/home/u/doc"}, com::E_INVALIDARG, -1},
        {{"/home/u/a.doc", "/home/u/b.doc"}, com::E_INVALIDARG, -1},
        {{}, com::E_INVALIDARG, -1},
        {{"/" + std::string(300, 'x') + ".doc"}, com::E_INVALIDARG, -1}, // longer than a path may be
    };
    for (const Case& c : cases) {
        Launches launches;
        // A fresh handler for each case, so an expected kind of -1 shows that the failed
        // Initialize stored nothing.
        auto ext = MakeExt(launches, kWordAndPowerPoint);
        auto selection = shell::MakeFileSelection(c.selection);
        EXPECT_EQ(ext->Initialize(nullptr, selection.get(), nullptr), c.expected)
            << (c.selection.empty() ? "(none)" : c.selection[0]);
        EXPECT_EQ(ext->Kind(), c.kind);
    }
}

TEST(ContextMenu, TheItemItsHelpTextAndTheDefaultOnlyRequest) {
    Launches launches;
    auto ext = MakeExt(launches, kWordAndPowerPoint);
    auto selection = shell::MakeFileSelection({"/home/u/report.doc"});
    ASSERT_EQ(ext->Initialize(nullptr, selection.get(), nullptr), com::S_OK);

    shell::Menu menu;
    shell::InsertMenuW(&menu, 0, 0, 1, u"Open");
    shell::InsertMenuW(&menu, 1, 0, 2, u"Delete");
    // A default-only request inserts nothing and returns a success code equal to 0.
    EXPECT_EQ(ext->QueryContextMenu(&menu, 1, 100, 200, shell::CMF_DEFAULTONLY), 0);
    EXPECT_EQ(menu.items.size(), 2u);
    // Under the normal flag, the handler reports one added item.
    EXPECT_EQ(ext->QueryContextMenu(&menu, 1, 100, 200, shell::CMF_NORMAL), 1);
    ASSERT_EQ(menu.items.size(), 3u);
    // The item is inserted at position 1, between the two existing items, with id firstCommand
    // (100); its bitmap goes to the unchecked slot only.
    EXPECT_EQ(menu.items[1].id, 100u);
    EXPECT_EQ(menu.items[1].text, u"Convert to PDF file");
    ASSERT_TRUE(menu.items[1].uncheckedBitmap);
    EXPECT_EQ(menu.items[1].uncheckedBitmap->width, 12);
    EXPECT_FALSE(menu.items[1].checkedBitmap);

    char16_t wide[8];
    // A buffer of 8 holds 7 characters plus the terminator, so the help text is cut to its first
    // word.
    EXPECT_EQ(ext->GetCommandString(0, shell::GCS_HELPTEXTW, nullptr, wide, 8), com::S_OK);
    EXPECT_EQ(std::u16string(wide), u"Convert"); // truncated to the buffer
    char narrow[64];
    EXPECT_EQ(ext->GetCommandString(0, shell::GCS_HELPTEXTA, nullptr, narrow, 64), com::S_OK);
    EXPECT_EQ(std::string(narrow), "Converts the document into a PDF file");
    // Offset 1 and a verb request are both refused.
    EXPECT_EQ(ext->GetCommandString(1, shell::GCS_HELPTEXTW, nullptr, wide, 8), com::E_INVALIDARG);
    EXPECT_EQ(ext->GetCommandString(0, shell::GCS_VERBA, nullptr, narrow, 64), com::E_INVALIDARG);
}

TEST(ContextMenu, ChoosingTheItemStartsTheLauncherWithThePathAsItsOwnArgument) {
    Launches launches;
    auto ext = MakeExt(launches, kWordAndPowerPoint);
    // The spaces, quotes and dollar sign would matter to a command-line parser; the expected argv
    // below carries the path unchanged as its own element.
    auto selection = shell::MakeFileSelection({"/home/u/My Files/a \"b\" $c.ppt"});
    ASSERT_EQ(ext->Initialize(nullptr, selection.get(), nullptr), com::S_OK);

    shell::CMINVOKECOMMANDINFO byName;
    byName.verb = "open";
    // A verb given by name is a non-zero pointer and is refused, as is integer offset 1 below;
    // neither reaches the launcher.
    EXPECT_EQ(ext->InvokeCommand(&byName), com::E_INVALIDARG);
    shell::CMINVOKECOMMANDINFO second;
    second.verb = shell::MakeIntVerb(1);
    EXPECT_EQ(ext->InvokeCommand(&second), com::E_INVALIDARG);
    EXPECT_TRUE(launches.argvs.empty());

    shell::CMINVOKECOMMANDINFO first;
    first.verb = shell::MakeIntVerb(0);
    EXPECT_EQ(ext->InvokeCommand(&first), com::S_OK);
    ASSERT_EQ(launches.argvs.size(), 1u);
    EXPECT_EQ(launches.argvs[0], (std::vector<std::string>{"/opt/corvane/bin/corvane", "/powerpoint",
                                                           "/home/u/My Files/a \"b\" $c.ppt"}));
}

// Loads the module with dlopen, calls a parameterless entry point by name, then unloads it; a
// missing module or symbol gives E_FAIL.
com::HRESULT CallModule(const std::string& module, const char* entry) {
    void* handle = dlopen(module.c_str(), RTLD_NOW);
    if (!handle) return com::E_FAIL;
    auto call = reinterpret_cast<com::HRESULT (*)()>(dlsym(handle, entry));
    const com::HRESULT hr = call ? call() : com::E_FAIL;
    dlclose(handle);
    return hr;
}

// The module as the file manager meets it: installed beside a stand-in launcher that records
// its arguments, with Word present and Excel not.
TEST(ContextMenuModule, RegisteredCreatedInvokedAndRemoved) {
    test::TempDir dir;
    // Points the registry at files under the temporary directory, so registration writes nothing
    // outside it.
    test::ScopedEnv registry("CORVANE_REGISTRY_DIR", (dir / "registry").string());
    const auto bin = dir.path() / "bin";
    std::filesystem::create_directories(bin);
    const std::string module = (bin / "corvane-shell.so").string();
    // The module sits in bin beside the script named corvane, so the folder it finds for itself is
    // bin and InvokeCommand starts that script.
    std::filesystem::copy_file(CORVANE_SHELL_MODULE, module);
    const auto record = dir / "launched.txt";
    // The script writes each argument on its own line to a .part file and renames it when done.
    // The record therefore appears only when complete, and the wait below cannot read it
    // half-written.
    dir.write("bin/corvane", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                 record.string() + ".part\" && mv \"" + record.string() + ".part\" \"" +
                                 record.string() + "\"\n");
    std::filesystem::permissions(bin / "corvane", std::filesystem::perms::owner_all);
    {
        registry::RegKey word;
        // Created before the module is first loaded, because the presence flags are read once at
        // load; only version 11.0 of the first application is marked.
        ASSERT_EQ(word.Create(registry::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Office\\11.0\\Word\\InstallRoot"),
                  registry::ERROR_SUCCESS);
    }

    // After registration, the approval value and the handler key's default value (the class id
    // text) must both exist.
    ASSERT_EQ(CallModule(module, "DllRegisterServer"), com::S_OK);
    registry::RegKey approved;
    std::string text;
    ASSERT_EQ(approved.Open(registry::HKEY_LOCAL_MACHINE, kApprovedKey), registry::ERROR_SUCCESS);
    EXPECT_EQ(approved.QueryStringValue(kClsidContextMenuExt.toString(), text), registry::ERROR_SUCCESS);
    registry::RegKey handler;
    ASSERT_EQ(handler.Open(registry::HKEY_CLASSES_ROOT, kHandlerKey), registry::ERROR_SUCCESS);
    handler.QueryStringValue("", text);
    EXPECT_EQ(text, kClsidContextMenuExt.toString());

    {
        com::ComPtr<shell::IShellExtInit> init;
        // Created through the registered class, as the file manager would do, rather than by
        // constructing the handler directly.
        ASSERT_EQ(com::CoCreateInstance(kClsidContextMenuExt, com::CLSCTX_INPROC_SERVER, &init), com::S_OK);
        auto sheet = shell::MakeFileSelection({"/home/u/sheet.xls"});
        // No key marks the ".xls" application, so this selection is refused.
        EXPECT_EQ(init->Initialize(nullptr, sheet.get(), nullptr), com::E_INVALIDARG);
        auto letter = shell::MakeFileSelection({(dir / "My Letters/letter.DOC").string()});
        ASSERT_EQ(init->Initialize(nullptr, letter.get(), nullptr), com::S_OK);
        auto menu = com::QueryInterface<shell::IContextMenu>(init.get());
        ASSERT_TRUE(menu);
        shell::CMINVOKECOMMANDINFO info;
        // A default-constructed info is expected to name command offset 0.
        EXPECT_EQ(menu->InvokeCommand(&info), com::S_OK);
    }
    // The launcher runs without being waited for, so the test polls until the record file exists.
    ASSERT_TRUE(test::WaitUntil([&] { return std::filesystem::exists(record); }));
    // The program name is not part of "$@", so the record holds the switch, then the path exactly
    // as selected.
    EXPECT_EQ(test::readFile(record), "/word\n" + (dir / "My Letters/letter.DOC").string() + "\n");

    EXPECT_EQ(CallModule(module, "DllUnregisterServer"), com::S_OK);
    // Unregistration must remove the approval value, the handler key and the class key.
    EXPECT_NE(approved.QueryStringValue(kClsidContextMenuExt.toString(), text), registry::ERROR_SUCCESS);
    registry::RegKey gone;
    EXPECT_NE(gone.Open(registry::HKEY_CLASSES_ROOT, kHandlerKey), registry::ERROR_SUCCESS);
    EXPECT_NE(gone.Open(registry::HKEY_CLASSES_ROOT, "CLSID\\" + kClsidContextMenuExt.toString()),
              registry::ERROR_SUCCESS);
}

TEST(ContextMenuModule, RegistrationWithoutTheApprovalRegistersNothing) {
    test::TempDir dir;
    test::ScopedEnv registry("CORVANE_REGISTRY_DIR", (dir / "registry").string());
    // A damaged machine hive: the approval cannot be written.
    dir.write("registry/HKEY_LOCAL_MACHINE.hive", "this is no hive\n");
    // With the approval unwritable, RegisterShellExtension must stop at its first step with
    // E_ACCESSDENIED.
    EXPECT_EQ(RegisterShellExtension("/opt/corvane/lib/corvane-shell.so"), com::E_ACCESSDENIED);
}

} // namespace
