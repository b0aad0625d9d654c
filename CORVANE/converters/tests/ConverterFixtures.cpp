/*
 * Supplies the converter tests with fixtures: interface texts from the repository, profile
 * documents loaded as XML text, ScriptedDialogs and FakeService. ScriptedDialogs answers from
 * fields the test fills and records each question in asked. FakeService registers the service's
 * two classes in this process. Every object those classes create shares one State with the test,
 * so a test sets refusals or colours there and reads back meta-jobs, DPIs and settings. The
 * FakeService must be alive while the code under test creates those classes.
 */
#include "ConverterFixtures.h"

#include "CORVANE/converters/ConverterTexts.h"
#include "CORVANE/converters/ProfileSession.h"
#include "corvane-serv/ServedClasses.h"
#include "platform/com/Activation.h"
#include "platform/com/Automation.h"
#include "platform/com/Dispatch.h"

namespace corvane::converters::testing {

void UseRepositoryTexts() {
    // No archive there: the plain interface.xml beside its path is read.
    UseTexts(std::make_shared<InterfaceTexts>(std::string(CORVANE_DATA_SOURCE_DIR) + "/interface.dat"));
}

// Holds two profiles. ID 0, "Standard", has RO 1 and carries the given Word and Info attributes.
// ID 1, "Other", has RO 0 and empty settings. The attribute text is pasted in unescaped, so
// callers pass well-formed attributes.
void UseProfile(const std::string& wordAttributes, const std::string& info) {
    ProfileSession::Instance().LoadText(
        "<Profiles Act=\"0\"><Profile ID=\"0\" Caption=\"Standard\" RO=\"1\"><MSO><Word " +
        wordAttributes + "/></MSO><PDF PDFVersion=\"2\"><Images UseDPI=\"3\"/><Info " + info +
        "/></PDF></Profile><Profile ID=\"1\" Caption=\"Other\" RO=\"0\"><MSO><Word/></MSO><PDF/>"
        "</Profile></Profiles>");
}

// Unlike UseProfile, this gives a single profile with no Info attributes.
void UseProfileOf(const std::string& application, const std::string& attributes) {
    ProfileSession::Instance().LoadText(
        "<Profiles Act=\"0\"><Profile ID=\"0\" Caption=\"Standard\" RO=\"1\"><MSO><" + application + " " +
        attributes + "/></MSO><PDF PDFVersion=\"2\"><Images UseDPI=\"3\"/><Info/></PDF></Profile></Profiles>");
}

com::ComPtr<com::IDispatch> ScriptedDialogs::ChooseSheet(com::IDispatch* workbook) {
    // The question is recorded before the answer, including on Cancel.
    asked.push_back("sheet");
    // A sheet of 0 answers with a null pointer, which stands for Cancel.
    if (sheet == 0) return {};
    const com::Variant sheets = com::GetProperty(workbook, u"Sheets");
    const com::Variant chosen = com::CallMethod(sheets.dispatch(), u"Item", {com::Variant(sheet)});
    return com::ComPtr<com::IDispatch>(chosen.dispatch());
}

bool ScriptedDialogs::AskText(std::string_view entryPath, bool passwordMode, std::u16string& text) {
    // For example, "text:<entry>:password" in password mode.
    asked.push_back("text:" + std::string(entryPath) + (passwordMode ? ":password" : ""));
    // Each call takes one queue entry. An empty queue or an empty entry answers Cancel, and the
    // empty entry is still used up.
    if (texts.empty() || !texts.front()) {
        if (!texts.empty()) texts.pop_front();
        return false;
    }
    text = *texts.front();
    texts.pop_front();
    return true;
}

bool ScriptedDialogs::AskPdfPasswords(bool askOpen, bool askPermissions, std::u16string& open,
                                      std::u16string& permissions) {
    // Asking for both passwords records "pdf:openpermissions". Asking for neither records "pdf:".
    asked.push_back(std::string("pdf:") + (askOpen ? "open" : "") + (askPermissions ? "permissions" : ""));
    if (!pdfPasswords) return false;
    open = pdfPasswords->first;
    permissions = pdfPasswords->second;
    return true;
}

bool ScriptedDialogs::AskPageRange(std::u16string& rangeText,
                                   const std::function<bool(std::u16string_view)>& acceptable) {
    asked.push_back("range");
    // The scripted range is given only if the caller's predicate accepts it. Otherwise the answer
    // is Cancel and rangeText stays as it was.
    if (!pageRange || !acceptable(*pageRange)) return false;
    rangeText = *pageRange;
    return true;
}

namespace {

using State = FakeService::State;

// Serves AddMetaJob as DISPID 1 with two string arguments. It appends each (GUID, text) pair to
// the shared state in call order.
class FakeDocManager : public com::DispatchObject<FakeDocManager, serv::ICorvaneDocManager> {
public:
    explicit FakeDocManager(std::shared_ptr<State> state) : state_(std::move(state)) {}
    static std::span<const com::DispatchMember<FakeDocManager>> Members() {
        static const com::DispatchMember<FakeDocManager> members[] = {
            {1, u"AddMetaJob", com::DISPATCH_METHOD, 2,
             [](FakeDocManager& self, com::DispatchArgs& a, com::Variant&) {
                 // Once a test sets refuseMetaJobs, the call fails with E_FAIL and nothing is
                 // recorded.
                 if (self.state_->refuseMetaJobs) throw com::ComError(com::E_FAIL, "Service is not ready");
                 self.state_->metaJobs.emplace_back(a.Str(0), a.Str(1));
                 return com::S_OK;
             }},
        };
        return members;
    }

private:
    std::shared_ptr<State> state_;
};

// The DISPIDs are fixed per method name. Each getter returns what the shared state holds when it
// is called.
class FakePreferences : public com::DispatchObject<FakePreferences, serv::IPreferencesManager> {
public:
    explicit FakePreferences(std::shared_ptr<State> state) : state_(std::move(state)) {}
    static std::span<const com::DispatchMember<FakePreferences>> Members() {
        using M = com::DispatchMember<FakePreferences>;
        static const M members[] = {
            {6, u"GetProfiles", com::DISPATCH_METHOD, 0,
             [](FakePreferences& self, com::DispatchArgs&, com::Variant& r) {
                 r = com::Variant(self.state_->profiles);
                 return com::S_OK;
             }},
            {8, u"ChangeProfiles", com::DISPATCH_METHOD, 1,
             [](FakePreferences& self, com::DispatchArgs& a, com::Variant&) {
                 // GetProfiles returns this string, so a round trip shows what was stored.
                 self.state_->profiles = a.Str(0);
                 return com::S_OK;
             }},
            {9, u"SetFNSettings", com::DISPATCH_METHOD, 1,
             [](FakePreferences& self, com::DispatchArgs& a, com::Variant&) {
                 self.state_->fileNameSettings = a.Str(0);
                 return com::S_OK;
             }},
            {10, u"GetFNSettings", com::DISPATCH_METHOD, 0,
             [](FakePreferences& self, com::DispatchArgs&, com::Variant& r) {
                 r = com::Variant(self.state_->fileNameSettings);
                 return com::S_OK;
             }},
            {19, u"SetPrinterDPI", com::DISPATCH_METHOD, 1,
             [](FakePreferences& self, com::DispatchArgs& a, com::Variant&) {
                 // Once a test sets refusePrinterDpi, the call fails with E_FAIL and nothing is
                 // recorded.
                 if (self.state_->refusePrinterDpi) throw com::ComError(com::E_FAIL, "Service is not ready");
                 // Keeps every DPI in call order.
                 self.state_->dpis.push_back(a.UI4(0));
                 return com::S_OK;
             }},
            {11, u"GetDefColor", com::DISPATCH_METHOD, 0,
             [](FakePreferences& self, com::DispatchArgs&, com::Variant& r) {
                 // at throws if a test removed this entry from colours.
                 r = com::Variant(self.state_->colours.at(u"GetDefColor"));
                 return com::S_OK;
             }},
            {12, u"GetRevInsertColor", com::DISPATCH_METHOD, 0,
             [](FakePreferences& self, com::DispatchArgs&, com::Variant& r) {
                 r = com::Variant(self.state_->colours.at(u"GetRevInsertColor"));
                 return com::S_OK;
             }},
            {13, u"GetRevDeleteColor", com::DISPATCH_METHOD, 0,
             [](FakePreferences& self, com::DispatchArgs&, com::Variant& r) {
                 r = com::Variant(self.state_->colours.at(u"GetRevDeleteColor"));
                 return com::S_OK;
             }},
            {14, u"GetRevReplaceColor", com::DISPATCH_METHOD, 0,
             [](FakePreferences& self, com::DispatchArgs&, com::Variant& r) {
                 r = com::Variant(self.state_->colours.at(u"GetRevReplaceColor"));
                 return com::S_OK;
             }},
            {15, u"GetRevFormatColor", com::DISPATCH_METHOD, 0,
             [](FakePreferences& self, com::DispatchArgs&, com::Variant& r) {
                 r = com::Variant(self.state_->colours.at(u"GetRevFormatColor"));
                 return com::S_OK;
             }},
            {16, u"GetFootnotesColor", com::DISPATCH_METHOD, 0,
             [](FakePreferences& self, com::DispatchArgs&, com::Variant& r) {
                 r = com::Variant(self.state_->colours.at(u"GetFootnotesColor"));
                 return com::S_OK;
             }},
            {20, u"GetPrinterName", com::DISPATCH_METHOD, 0,
             [](FakePreferences& self, com::DispatchArgs&, com::Variant& r) {
                 // This is "corvane PDF" unless the test changed it.
                 r = com::Variant(self.state_->printerName);
                 return com::S_OK;
             }},
        };
        return members;
    }

private:
    std::shared_ptr<State> state_;
};

} // namespace

FakeService::FakeService() {
    // The factories capture this shared_ptr by value, so each created object shares the test's
    // State and keeps it alive.
    auto shared = state;
    com::RegisterInprocClass(serv::kClsidCorvaneDocManager, u"corvaneserv.CorvaneDocManager", [shared] {
        // The cast picks the served interface, and the object is handed out as its IUnknown.
        return com::ComPtr<com::IUnknown>(static_cast<serv::ICorvaneDocManager*>(new FakeDocManager(shared)));
    });
    com::RegisterInprocClass(serv::kClsidPreferencesManager, u"corvaneserv.PreferencesManager", [shared] {
        return com::ComPtr<com::IUnknown>(static_cast<serv::IPreferencesManager*>(new FakePreferences(shared)));
    });
}

// After revoking, later creations of these classes no longer reach the fakes.
FakeService::~FakeService() {
    com::RevokeInprocClass(serv::kClsidCorvaneDocManager);
    com::RevokeInprocClass(serv::kClsidPreferencesManager);
}

} // namespace corvane::converters::testing
