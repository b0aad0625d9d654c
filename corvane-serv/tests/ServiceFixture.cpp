/*
 * Builds a throwaway installation for in-process service tests. The constructor fills the data
 * folder from the installed preferences plus overrides, points the registry folder variable at a
 * temporary folder, and sets up a virtual printer that spools into the layout's spool folder.
 * NewService makes a ServiceState, a CorvaneDocManager over it, and a VeskNotify that the printer
 * calls for each printed job. Print and PrintRaw drive the printer, while WaitingJobs and
 * JobWaiting read the spool. CapturedLog collects every reported message under its mutex.
 */
#include "ServiceFixture.h"

#include "corvane-conv/tests/ConvFixtures.h"
#include "outside/vesk/VeskJobManager.h"
#include "platform/registry/HiveFile.h"
#include "platform/text/Utf16.h"
#include "shared/xml/XmlDocument.h"

#include <chrono>
#include <thread>

namespace corvane::serv::testing {

namespace fs = std::filesystem;

// The sink keeps `this`, so the CapturedLog must outlive any service given it; the level is
// dropped.
ServiceLog CapturedLog::Sink() {
    return [this](LogLevel, const std::string& message) {
        std::lock_guard lock(mutex_);
        messages_.push_back(message);
    };
}

// Returns a copy taken under the lock, so callers read it without holding the mutex.
std::vector<std::string> CapturedLog::Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

bool CapturedLog::Contains(const std::string& part) const {
    for (const auto& message : Messages())
        if (message.find(part) != std::string::npos) return true;
    return false;
}

// For "X" this gives u"$#X#$".
std::u16string Marker(const std::string& guid) {
    return u"$#" + platform::toUtf16(guid) + u"#$";
}

std::u16string MetaJobText(const std::string& guid, const std::string& output) {
    return platform::toUtf16("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Job GUID=\"" + guid +
                             "\"><Meta><DocumentProperties Title=\"" + guid +
                             "\"/></Meta><PDF Path=\"" + output + "\"/></Job>\n");
}

// layout_ is declared first, so layout_.dir is set by the time registry_ and printer_ are built
// from it.
ServiceFixture::ServiceFixture(std::map<std::string, std::string> preferences)
    : registry_(registry::kRegistryFolderVariable, (layout_.dir / "registry").string()),
      printer_(kPrinterGuid, vesk::SpoolFolder(layout_.dir / "spool")) {
    fs::create_directories(layout_.dir / "registry");
    fs::create_directories(layout_.dir / "out");
    XmlDocument prefs;
    prefs.Load(CORVANE_PREFERENCES_FILE);
    // Each override is a preferences path and its value, applied before the file is saved.
    for (const auto& [path, value] : preferences)
        prefs.SetValue(path, value);
    prefs.Save((layout_.dataFolder() / "preferences.dat").string());
    fs::copy_file(CORVANE_PROFILES_FILE, layout_.dataFolder() / "profiles.xml");
    for (const char* folder : {"Stamps", "Colors", "Forms", "Comments"})
        fs::create_directories(layout_.dataFolder() / folder);
}

// Detaches the printer first, then drops the doc manager before the service it was built over.
ServiceFixture::~ServiceFixture() {
    printer_.SetNotify(nullptr);
    docManager_.reset();
    service_.reset();
}

ServiceOptions ServiceFixture::DefaultOptions() {
    ServiceOptions options;
    options.paths = layout_.paths();
    const fs::path spool = layout_.dir / "spool";
    // Captures the spool path by value, so the factory does not refer back to the fixture.
    options.jobManager = [spool] {
        return com::ComPtr<vesk::IVeskJobManager>(
            com::MakeCom<vesk::VeskJobManager>(vesk::SpoolFolder(spool)));
    };
    options.log = log.Sink();
    options.restartPause = std::chrono::milliseconds(20);
    return options;
}

// Tears down in the destructor's order before replacing, so the printer is detached while the old
// service goes away.
ServiceState& ServiceFixture::NewService(ServiceOptions options) {
    printer_.SetNotify(nullptr);
    docManager_.reset();
    service_.reset();
    service_ = std::make_unique<ServiceState>(std::move(options));
    docManager_ = std::make_unique<CorvaneDocManager>(*service_);
    Plug();
    return *service_;
}

// Needs a service from NewService, because the notify is bound to the current service_.
void ServiceFixture::Plug() {
    notify_ = com::MakeCom<VeskNotify>(*service_);
    printer_.SetNotify(notify_);
}

std::vector<std::vector<uint8_t>> MarkedPages(const std::vector<std::u16string>& page1,
                                              int morePages) {
    std::vector<conv::testing::PageText> texts;
    // Lines go down from y 72 in steps of 20, so three texts sit at 72, 92 and 112 on a 612 by 792
    // page.
    int y = 72;
    for (const auto& text : page1) {
        texts.push_back({72, y, text});
        y += 20;
    }
    std::vector<std::vector<uint8_t>> pages{conv::testing::makePage(612, 792, texts)};
    for (int i = 0; i < morePages; ++i)
        pages.push_back(conv::testing::makePage(612, 792, {{72, 72, u"More"}}));
    return pages;
}

std::string ServiceFixture::Print(const std::vector<std::u16string>& page1, int morePages) {
    return PrintRaw(MarkedPages(page1, morePages));
}

std::string ServiceFixture::PrintRaw(const std::vector<std::vector<uint8_t>>& pages) {
    auto job = printer_.Start("document.doc");
    for (const auto& page : pages)
        job->AddPage(page);
    // Finish returns the job identifier as UTF-16, and it is handed back as UTF-8.
    return platform::toUtf8(job->Finish());
}

size_t ServiceFixture::WaitingJobs() const {
    return printer_.Spool().listJobs(kPrinterGuid).size();
}

bool ServiceFixture::JobWaiting(const std::string& id) const {
    return printer_.Spool().findJob(id).has_value();
}

std::string ServiceFixture::StoreFile() const {
    return (layout_.dataFolder() / "metajobs.xml").string();
}

std::string ServiceFixture::Output(const std::string& name) const {
    return (layout_.dir / "out" / name).string();
}

} // namespace corvane::serv::testing
