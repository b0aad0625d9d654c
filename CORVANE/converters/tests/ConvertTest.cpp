// The converter classes: Convert's argument rules, its failures, the registry entries of the
// module, and the module itself loaded by CoCreateInstance from those entries.

#include "CORVANE/converters/ConversionContext.h"
#include "CORVANE/converters/ConversionWizard.h"
#include "CORVANE/converters/ConverterClasses.h"
#include "CORVANE/converters/ServerRegistration.h"
#include "FakeOffice.h"
#include "platform/com/Activation.h"
#include "platform/com/Automation.h"
#include "platform/com/ErrorInfo.h"
#include "platform/registry/RegKey.h"
#include "platform/text/Utf16.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::converters;
using namespace corvane::converters::testing;

namespace {

// Its modal run is the given function, so a test decides what the wizard returns or makes it
// throw.
class RecordingWizard : public ConversionWizard {
public:
    explicit RecordingWizard(std::function<int()> run) : run_(std::move(run)) {}
    int RunModal() override { return run_(); }

private:
    std::function<int()> run_;
};

// Installs a wizard that runs `run` (and counts its runs) for the life of the object.
struct WizardScript {
    // A test expects 0 here when Convert returned without showing any wizard.
    int runs = 0;
    // This is the type the factory was handed when the wizard was made, taken by Convert from its
    // run-type argument.
    int16_t runType = 0;
    std::function<int()> body = [] { return IDOK; };
    // The lambdas capture this, so the counters and body belong to this object. It is kept as a
    // local that does not move while installed.
    ScopedWizardFactory scope{[this](int16_t type) {
        runType = type;
        return std::make_unique<RecordingWizard>([this] {
            ++runs;
            return body();
        });
    }};
};

// Calls Convert by name through IDispatch, as a script host would. It returns Invoke's HRESULT and
// asks for no result variant.
com::HRESULT CallConvert(const com::CLSID& clsid, std::vector<com::Variant> args) {
    auto converter = MakeConverter(clsid);
    auto dispatch = com::QueryInterface<com::IDispatch>(converter);
    com::DISPID id;
    EXPECT_EQ(dispatch->GetIDsOfNames(u"Convert", &id), com::S_OK);
    return dispatch->Invoke(id, com::DISPATCH_METHOD, args, nullptr);
}

// An empty name reads the key's default value. The two markers let an expectation tell a missing
// key from a key without that value.
std::string DefaultValue(const std::string& path, const char* name = "") {
    registry::RegKey key;
    std::string text;
    if (key.Open(registry::HKEY_CLASSES_ROOT, path) != registry::ERROR_SUCCESS) return "<missing>";
    if (key.QueryStringValue(name, text) != registry::ERROR_SUCCESS) return "<no value>";
    return text;
}

} // namespace

TEST(Convert, ReadsItsArgumentsIntoTheContext) {
    WizardScript wizard;
    FakeWord word;
    auto& context = ConversionContext::Instance();
    context.sourcePath = u"/kept.doc";
    // ApplType decides the kind, whatever class is called; Path that is no string keeps the old.
    ASSERT_EQ(CallConvert(kClsidExcelConverter,
                          {AsVariant(word.application), com::Variant(7), com::Variant::I2(2), com::Variant(5)}),
              com::S_OK);
    EXPECT_EQ(wizard.runs, 1);
    // The wizard factory gets the run-type argument, 2 here.
    EXPECT_EQ(wizard.runType, 2);
    // ApplType 7 gives Word even though the Excel class was called.
    EXPECT_EQ(context.hostKind, HostKind::Word);
    EXPECT_EQ(context.sourcePath, u"/kept.doc");
    // The context holds the very application object passed in, compared by pointer.
    EXPECT_EQ(context.Application().get(), static_cast<com::IDispatch*>(word.application.get()));

    struct Case {
        com::Variant applType;
        HostKind kind;
    } kinds[] = {{com::Variant(1), HostKind::Excel}, {com::Variant::I2(2), HostKind::PowerPoint},
                 {com::Variant(0), HostKind::Word}, {com::Variant(u"1"), HostKind::Word},
                 {com::Variant(65537), HostKind::Excel}}; // the low 16 bits count
    // Every case passes a string path, so "/new.doc" is what remains after the loop. The string
    // "1" is not read as a number and falls to Word. 65537 is 0x10001, whose low 16 bits are 1, so
    // it gives Excel.
    for (const auto& c : kinds) {
        ASSERT_EQ(CallConvert(kClsidWordConverter, {AsVariant(word.application), c.applType,
                                                    com::Variant(2), com::Variant(u"/new.doc")}),
                  com::S_OK);
        EXPECT_EQ(context.hostKind, c.kind);
    }
    EXPECT_EQ(context.sourcePath, u"/new.doc");
}

TEST(Convert, WithRunTypeOneNeedsAnActiveDocumentOfItsOwnApplication) {
    WizardScript wizard;
    FakeWord word; // no active document
    const std::vector<com::Variant> args = {AsVariant(word.application), com::Variant(0),
                                            com::Variant(1), com::Variant()};
    // With run type 1 and no active document, Convert still succeeds but shows no wizard. After
    // MakeActive, the same arguments show it once.
    EXPECT_EQ(CallConvert(kClsidWordConverter, args), com::S_OK);
    EXPECT_EQ(wizard.runs, 0);
    word.MakeActive();
    EXPECT_EQ(CallConvert(kClsidWordConverter, args), com::S_OK);
    EXPECT_EQ(wizard.runs, 1);
    EXPECT_FALSE(word.Logged("Document.Close")); // the user's document stays open
}

TEST(Convert, FailuresBecomeEFailWithErrorInfo) {
    FakeWord word;
    const std::vector<com::Variant> args = {AsVariant(word.application), com::Variant(0),
                                            com::Variant(2), com::Variant(u"/x.doc")};
    {
        WizardScript wizard;
        // A 1500-character message checks that the error description is cut to 1000 characters.
        wizard.body = []() -> int { throw std::runtime_error(std::string(1500, 'x')); };
        EXPECT_EQ(CallConvert(kClsidPowerPointConverter, args), com::E_FAIL);
        const auto info = com::GetErrorInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->description.size(), 1000u);
        // The error source is the text of the called class's CLSID.
        EXPECT_EQ(platform::toUtf8(info->source), kClsidPowerPointConverter.toString());
    }
    // A module without its user interface says so.
    EXPECT_EQ(CallConvert(kClsidWordConverter, args), com::E_FAIL);
    const auto info = com::GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(platform::toUtf8(info->description), "no conversion wizard is available in this module");
}

TEST(ConverterModule, RegistersExactlyItsEntriesAndIsLoadedFromThem) {
    test::TempDir folder;
    test::ScopedEnv registry("CORVANE_REGISTRY_DIR", folder.path().string());
    // Registration runs with CORVANE_REGISTRY_DIR naming a temporary folder.
    ASSERT_EQ(RegisterConverterServer(CORVANE_MODULE), com::S_OK);

    const std::string word = "CLSID\\" + kClsidWordConverter.toString();
    EXPECT_EQ(DefaultValue(word), "WordConverter Class");
    EXPECT_EQ(DefaultValue(word, "AppID"), kConverterAppId.toString());
    EXPECT_EQ(DefaultValue(word + "\\InprocServer32"), CORVANE_MODULE);
    // The in-process server key gets no ThreadingModel value.
    EXPECT_EQ(DefaultValue(word + "\\InprocServer32", "ThreadingModel"), "<no value>");
    EXPECT_EQ(DefaultValue(word + "\\Programmable"), "<no value>"); // the key alone
    EXPECT_EQ(DefaultValue(word + "\\TypeLib"), "{A7EC86DD-B9A6-4682-94BB-04A07DDB82F1}");
    EXPECT_EQ(DefaultValue("CLSID\\{90E717E5-F65E-4650-A264-4DFB86B776D8}\\ProgID"),
              "CORVANE.ExcelConverter.1");
    EXPECT_EQ(DefaultValue("CLSID\\{C0529509-1712-4026-A72F-05C0D8BA8898}\\VersionIndependentProgID"),
              "CORVANE.PowerPointConverter");
    EXPECT_EQ(DefaultValue("CORVANE.PowerPointConverter\\CurVer"), "CORVANE.PowerPointConverter.1");
    EXPECT_EQ(DefaultValue("CORVANE.ExcelConverter.1\\CLSID"), kClsidExcelConverter.toString());
    EXPECT_EQ(DefaultValue("AppID\\" + kConverterAppId.toString()), "CORVANE");
    EXPECT_EQ(DefaultValue("AppID\\CORVANE.DLL", "AppID"), kConverterAppId.toString());
    EXPECT_EQ(DefaultValue("TypeLib\\{A7EC86DD-B9A6-4682-94BB-04A07DDB82F1}\\1.0"), "CorvaneLib");
    EXPECT_EQ(DefaultValue("Interface\\" + IWordConverter::kIid.toString()), "IWordConverter");

    // The module answers Convert through CoCreateInstance by ProgID, with its error info.
    com::CLSID clsid;
    // The version-independent ProgID resolves through the entries just written.
    ASSERT_EQ(com::CLSIDFromProgID(u"CORVANE.WordConverter", &clsid), com::S_OK);
    com::ComPtr<IWordConverter> converter;
    ASSERT_EQ(com::CoCreateInstance(clsid, com::CLSCTX_INPROC_SERVER, &converter), com::S_OK);
    FakeWord fake;
    {
        // No display: a module with its wizard cannot show it and says why.
        test::ScopedEnv display("DISPLAY", ""), wayland("WAYLAND_DISPLAY", ""),
            platform("QT_QPA_PLATFORM", "");
        // All three display variables are emptied for this call only.
        EXPECT_EQ(converter->Convert(AsVariant(fake.application), com::Variant(0), com::Variant(2),
                                     com::Variant(u"/x.doc")),
                  com::E_FAIL);
    }
    const auto info = com::GetErrorInfo();
    ASSERT_TRUE(info);
#ifdef CORVANE_MODULE_WITH_UI
    EXPECT_EQ(platform::toUtf8(info->description),
              "There is no display to show the conversion wizard on (neither DISPLAY nor "
              "WAYLAND_DISPLAY is set)");
#else
    EXPECT_EQ(platform::toUtf8(info->description), "no conversion wizard is available in this module");
#endif
    // The converter is released before its class is unregistered.
    converter.reset();

    ASSERT_EQ(UnregisterConverterServer(), com::S_OK);
    for (const char* gone : {"CORVANE.WordConverter", "CORVANE.WordConverter.1", "AppID\\CORVANE.DLL",
                             "TypeLib\\{A7EC86DD-B9A6-4682-94BB-04A07DDB82F1}"})
        EXPECT_EQ(DefaultValue(gone), "<missing>") << gone;
    EXPECT_EQ(DefaultValue(word), "<missing>");
    // Unregistering again, with nothing left, still returns S_OK.
    EXPECT_EQ(UnregisterConverterServer(), com::S_OK);
}
