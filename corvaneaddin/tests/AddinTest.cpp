// The add-in in the Office host: registration, the command bars built once and kept across
// starts, clicks and StartWizard reaching the converter with the right arguments, the event
// sink's contract, and unregistration taking it all away. The converter is a recording double
// registered in the test process under the Word converter's class.

#include "CORVANE/converters/ConverterClasses.h"
#include "corvaneaddin/AddinRegistration.h"
#include "corvaneaddin/ButtonEventSink.h"
#include "outside/office/addins/AddinInterfaces.h"
#include "outside/office/addins/CommandBarObjects.h"
#include "outside/office/addins/HostedApplication.h"
#include "platform/com/Activation.h"
#include "platform/com/Automation.h"
#include "platform/com/ClassFactory.h"
#include "platform/registry/RegKey.h"
#include "tests/support/TempDir.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace corvane;
using office::CommandBarControl;
using office::HostedApplication;

namespace {

// The four arguments of one Convert call, copied as received.
struct ConvertCall {
    com::Variant application, applType, runType, path;
};

// Shared by every RecordingConverter the fixture's factory makes: created counts constructions,
// and calls collects Convert calls in order.
struct Recorder {
    std::vector<ConvertCall> calls;
    int created = 0;
};

// A converter under the Word class that records each Convert call and answers S_OK; it exposes no
// dispatch members of its own.
class RecordingConverter
    : public com::DispatchObject<RecordingConverter, converters::IWordConverter> {
public:
    explicit RecordingConverter(Recorder& recorder) : recorder_(recorder) { ++recorder_.created; }
    static std::span<const com::DispatchMember<RecordingConverter>> Members() { return {}; }
    com::HRESULT Convert(const com::Variant& application, const com::Variant& applType,
                         const com::Variant& runType, const com::Variant& path) override {
        recorder_.calls.push_back({application, applType, runType, path});
        return com::S_OK;
    }

private:
    Recorder& recorder_;
};

// Loads the add-in module, runs one exported entry that takes no arguments, and unloads the
// module. Returns E_FAIL when the module or the entry cannot be found.
com::HRESULT CallModule(const char* entry) {
    void* module = dlopen(CORVANEADDIN_MODULE, RTLD_NOW);
    if (!module) return com::E_FAIL;
    auto call = reinterpret_cast<com::HRESULT (*)()>(dlsym(module, entry));
    const com::HRESULT hr = call ? call() : com::E_FAIL;
    dlclose(module);
    return hr;
}

// Counts the host's command bars with exactly this name, so a duplicate toolbar shows as 2.
int CountBars(const HostedApplication& app, std::u16string_view name) {
    int n = 0;
    for (const auto& bar : app.Store()->Bars())
        n += bar->name == name;
    return n;
}

// Counts the top-level controls of the named menu bar that have this caption; 0 when the menu bar
// does not exist.
int CountPopups(const HostedApplication& app, std::u16string_view menuBar, std::u16string_view caption) {
    auto bar = app.Store()->FindBar(menuBar);
    int n = 0;
    if (bar)
        for (const auto& c : bar->controls)
            n += c->caption == caption;
    return n;
}

// Searches AllControls, so the menu item inside the pop-up is found along with the toolbar button.
std::vector<std::shared_ptr<CommandBarControl>> ControlsCaptioned(const HostedApplication& app,
                                                                  std::u16string_view caption) {
    std::vector<std::shared_ptr<CommandBarControl>> found;
    for (const auto& c : app.Store()->AllControls())
        if (c->caption == caption) found.push_back(c);
    return found;
}

// Wraps the stored control in its COM object and runs Execute. The tests expect its result to
// carry the converter's answer: S_OK, or E_FAIL without a converter.
com::HRESULT ClickOn(HostedApplication& app, const std::shared_ptr<CommandBarControl>& control) {
    com::ComPtr<office::CommandBarControlObject> object(
        new office::CommandBarControlObject(app.Store(), control));
    return object->Execute();
}

class AddinTest : public ::testing::Test {
protected:
    // Each test starts with the module registered in the fixture's own registry directory. A
    // factory under the Word converter's class hands out RecordingConverters bound to recorder.
    void SetUp() override {
        ASSERT_EQ(CallModule("DllRegisterServer"), com::S_OK);
        com::RegisterInprocClass(converters::kClsidWordConverter, u"CORVANE.WordConverter", [this] {
            return com::ComPtr<com::IUnknown>(
                static_cast<com::IDispatch*>(new RecordingConverter(recorder)));
        });
    }
    void TearDown() override { com::RevokeInprocClass(converters::kClsidWordConverter); }

    // One start of Word with the add-ins: `during` runs while it is up.
    void RunWord(const std::function<void(HostedApplication&)>& during = {}) {
        RunHost(office::DocumentKind::Word, during);
    }
    // Starts one host and checks that exactly one add-in loaded and connected, showing its load
    // error otherwise. Then runs during while the host is up and shuts the add-ins down.
    void RunHost(office::DocumentKind kind, const std::function<void(HostedApplication&)>& during = {}) {
        auto word = HostedApplication::Create(kind);
        word->StartAddIns();
        ASSERT_EQ(word->AddIns().Collection()->addIns.size(), 1u);
        EXPECT_TRUE(word->AddIns().Collection()->addIns[0]->connected)
            << word->AddIns().Collection()->addIns[0]->loadError;
        if (during) during(*word);
        word->ShutdownAddIns();
    }

    // dir must be declared before registry and settings, whose initialisers use it; members are
    // built in declaration order.
    test::TempDir dir;
    test::ScopedEnv registry{"CORVANE_REGISTRY_DIR", (dir / "registry").string()};
    // The hosts' command bar settings live under this directory. Bars saved in one RunHost call
    // are therefore there in the next one of the same test.
    test::ScopedEnv settings{"CORVANE_OFFICE_SETTINGS_DIR", (dir / "office").string()};
    Recorder recorder;
};

TEST_F(AddinTest, RegistrationWritesTheClassAndOneAddinKeyPerHost) {
    registry::RegKey key;
    ASSERT_EQ(key.Open(registry::HKEY_CLASSES_ROOT,
                       "CLSID\\{16EC9032-EA7E-46D7-B5A6-AF7D289678AE}\\InprocServer32"),
              registry::ERROR_SUCCESS);
    std::string threading;
    key.QueryStringValue("ThreadingModel", threading);
    EXPECT_EQ(threading, "Apartment");
    for (const char* host : {"Word", "Excel", "PowerPoint"}) {
        registry::RegKey addin;
        ASSERT_EQ(addin.Open(registry::HKEY_CURRENT_USER, addin::AddinKeyOf(host)), registry::ERROR_SUCCESS)
            << host;
        // safe starts at 7 and behavior at 0, so a value that is missing or unreadable fails the
        // checks instead of matching by chance.
        registry::DWORD behavior = 0, safe = 7;
        addin.QueryDWORDValue("LoadBehavior", behavior);
        addin.QueryDWORDValue("CommandLineSafe", safe);
        EXPECT_EQ(behavior, 3u);
        EXPECT_EQ(safe, 0u);
    }
}

TEST_F(AddinTest, TheFirstStartBuildsToolbarAndMenuOnceAndLaterStartsKeepThem) {
    const std::pair<office::DocumentKind, std::u16string_view> hosts[] = {
        {office::DocumentKind::Word, u"Menu Bar"},
        {office::DocumentKind::Excel, u"Worksheet Menu Bar"},
        {office::DocumentKind::PowerPoint, u"Menu Bar"},
    };
    // Each host is started three times. The first start builds the bars, and the next two must
    // find them without adding a second toolbar or pop-up.
    for (const auto& [kind, menuBar] : hosts)
        for (int start = 0; start < 3; ++start)
            RunHost(kind, [&](HostedApplication& host) {
                SCOPED_TRACE(testing::Message() << "host " << static_cast<int>(kind) << ", start " << start);
                EXPECT_EQ(CountBars(host, u"corvane"), 1);
                EXPECT_EQ(CountPopups(host, menuBar, u"corvane"), 1);
                const auto controls = ControlsCaptioned(host, u"Convert to PDF file");
                ASSERT_EQ(controls.size(), 2u);
                for (const auto& c : controls) {
                    EXPECT_EQ(c->tag, u"Convert to PDF file");
                    EXPECT_EQ(c->face.width, 16);
                }
                // The order of the two controls is not fixed, so the styles are checked by their
                // sum: 1 for the toolbar button plus 3 for the menu item.
                EXPECT_EQ(controls[0]->style + controls[1]->style, 1 + 3); // icon; icon and caption
            });
}

TEST_F(AddinTest, AToolbarTheUserDeletedIsRebuiltWithoutASecondMenuEntry) {
    RunWord();
    // Deleting and saving the toolbar makes the third start take the install path. That path's
    // first removal also deletes the old pop-up; without it the pop-up count would be 2.
    RunWord([](HostedApplication& word) {
        word.Store()->Delete(word.Store()->FindBar(u"corvane"));
        word.Store()->Save();
    });
    RunWord([](HostedApplication& word) {
        EXPECT_EQ(CountBars(word, u"corvane"), 1);
        EXPECT_EQ(CountPopups(word, u"Menu Bar", u"corvane"), 1);
    });
}

TEST_F(AddinTest, ButtonAndMenuItemBothConvertTheActiveDocumentThroughOneConverter) {
    RunWord([&](HostedApplication& word) {
        // Only the toolbar button has a connected sink; the menu item's click reaches the sink
        // through the shared Tag.
        for (const auto& control : ControlsCaptioned(word, u"Convert to PDF file"))
            EXPECT_EQ(ClickOn(word, control), com::S_OK);
    });
    ASSERT_EQ(recorder.calls.size(), 2u);
    // One construction for two clicks shows that the sink caches its Word client.
    EXPECT_EQ(recorder.created, 1);
    for (const ConvertCall& call : recorder.calls) {
        EXPECT_EQ(call.application.vt(), com::VT_DISPATCH);
        EXPECT_EQ(com::GetProperty(call.application.dispatch(), u"Name").bstr(), u"Microsoft Word");
        EXPECT_EQ(call.applType, com::Variant(int32_t{0}));
        EXPECT_EQ(call.runType, com::Variant(int32_t{1}));
        // The path is the integer 0, not a string, because a click passes no path.
        EXPECT_EQ(call.path, com::Variant(int32_t{0}));
    }
}

TEST_F(AddinTest, AClickWithoutAConverterAnswersFailureToTheHost) {
    // With the class revoked, creation fails and the sink's client stays empty. Its Convert then
    // answers E_FAIL, which the click must return.
    com::RevokeInprocClass(converters::kClsidWordConverter);
    RunWord([&](HostedApplication& word) {
        EXPECT_EQ(ClickOn(word, ControlsCaptioned(word, u"Convert to PDF file").at(0)), com::E_FAIL);
    });
}

TEST_F(AddinTest, ScriptsReachStartWizardThroughTheAddinCollection) {
    RunWord([&](HostedApplication& word) {
        const com::Variant addIns = com::GetProperty(&word, u"COMAddIns");
        const com::Variant entry =
            com::CallMethod(addIns.dispatch(), u"Item", {com::Variant(u"corvaneaddin.Connect")});
        const com::Variant connect = com::GetProperty(entry.dispatch(), u"Object");
        ASSERT_EQ(connect.vt(), com::VT_DISPATCH);
        // Three calls follow: a string path, no argument, and an integer. The latter two reach the
        // converter with an empty path.
        com::CallMethod(connect.dispatch(), u"StartWizard", {com::Variant(u"/docs/a b.docx")});
        com::CallMethod(connect.dispatch(), u"StartWizard");
        com::CallMethod(connect.dispatch(), u"StartWizard", {com::Variant(int32_t{5})});
        com::DISPID id = 0;
        // The lowercase name is neither special-cased nor known to the member table.
        EXPECT_EQ(connect.dispatch()->GetIDsOfNames(u"startwizard", &id), com::DISP_E_UNKNOWNNAME);
    });
    ASSERT_EQ(recorder.calls.size(), 3u);
    EXPECT_EQ(recorder.created, 3); // a fresh converter for each call
    const std::u16string paths[] = {u"/docs/a b.docx", u"", u""};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(recorder.calls[i].runType, com::Variant(int32_t{2}));
        EXPECT_EQ(recorder.calls[i].path, com::Variant(paths[i]));
    }
}

TEST(ButtonEventSink, AnswersOnlyItsOneEventAndItsInterfaces) {
    com::ComPtr<addin::ButtonEventSink> sink(new addin::ButtonEventSink);
    com::DISPID id = 0;
    EXPECT_EQ(sink->GetIDsOfNames(u"Click", &id), com::S_OK);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(sink->GetIDsOfNames(u"click", &id), com::DISP_E_UNKNOWNNAME);
    EXPECT_EQ(sink->GetIDsOfNames(u"Click", nullptr), com::E_POINTER);

    std::vector<com::Variant> two{com::Variant(), com::Variant::Bool(false)}, one{com::Variant()};
    EXPECT_EQ(sink->Invoke(2, com::DISPATCH_METHOD, two, nullptr), com::DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(sink->Invoke(1, com::DISPATCH_METHOD, one, nullptr), com::DISP_E_BADPARAMCOUNT);
    // Without an application the click is no host's: nothing happens.
    EXPECT_EQ(sink->Invoke(1, com::DISPATCH_METHOD, two, nullptr), com::S_OK);

    EXPECT_TRUE(com::QueryInterface<com::IDispatch>(sink.get()));
    void* p = nullptr;
    // QueryInterface hands back a counted reference, which is released right after.
    EXPECT_EQ(sink->QueryInterface(office::kIidCommandBarButtonEvents, &p), com::S_OK);
    static_cast<com::IUnknown*>(p)->Release();
    EXPECT_EQ(sink->QueryInterface(com::GuidOf("{00000001-0000-0000-C000-000000000046}"), &p),
              com::E_NOINTERFACE);
}

TEST_F(AddinTest, UnregistrationRemovesKeysClassAndCommandBars) {
    RunWord();
    RunHost(office::DocumentKind::Excel);
    // Registers the hosts' application classes before unregistering, so the hosts whose bars the
    // two starts built are there for unregistration to clear.
    office::RegisterApplicationClasses();
    EXPECT_EQ(CallModule("DllUnregisterServer"), com::S_OK);
    for (const char* host : {"Word", "Excel", "PowerPoint"}) {
        registry::RegKey addin;
        EXPECT_NE(addin.Open(registry::HKEY_CURRENT_USER, addin::AddinKeyOf(host)), registry::ERROR_SUCCESS);
    }
    registry::RegKey cls;
    EXPECT_NE(cls.Open(registry::HKEY_CLASSES_ROOT, "CLSID\\{16EC9032-EA7E-46D7-B5A6-AF7D289678AE}"),
              registry::ERROR_SUCCESS);
    auto word = HostedApplication::Create(office::DocumentKind::Word);
    EXPECT_EQ(CountBars(*word, u"corvane"), 0);
    EXPECT_EQ(CountPopups(*word, u"Menu Bar", u"corvane"), 0);
    // The host's own menu bar survives; removal touches only the add-in's toolbar and pop-up.
    EXPECT_EQ(CountBars(*word, u"Menu Bar"), 1);
    auto excel = HostedApplication::Create(office::DocumentKind::Excel);
    EXPECT_EQ(CountBars(*excel, u"corvane"), 0);
    EXPECT_EQ(CountPopups(*excel, u"Worksheet Menu Bar", u"corvane"), 0);
}

} // namespace
