#pragma once
// A service in a temporary installation: data folder with preferences.dat, spool folder,
// registry folder, the virtual printer, and helpers to print marked pages and hand in meta-jobs.

#include "corvane-serv/CorvaneDocManager.h"
#include "corvane-serv/ServiceState.h"
#include "corvane-serv/VeskNotify.h"
#include "outside/vesk/VirtualPrinter.h"
#include "shared/tests/DataLayout.h"
#include "support/Wait.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corvane::serv::testing {

inline constexpr const char* kPrinterGuid = "{BBD3CCB6-C626-4985-A741-8738323D2536}";

// Messages the service reported.
class CapturedLog {
public:
    ServiceLog Sink();
    std::vector<std::string> Messages() const;
    bool Contains(const std::string& part) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
};

// The marker a converter prints on page 1 for `guid`.
std::u16string Marker(const std::string& guid);
// A meta-job for `guid` whose PDF goes to `output`.
std::u16string MetaJobText(const std::string& guid, const std::string& output);
// The metafiles of a printed document: page 1 carries `page1` (marker texts, one line each),
// followed by `morePages` plain pages.
std::vector<std::vector<uint8_t>> MarkedPages(const std::vector<std::u16string>& page1,
                                              int morePages = 0);

class ServiceFixture {
public:
    // `preferences` overrides attributes of the installed preferences ("DataBase\Cache" → "1").
    explicit ServiceFixture(std::map<std::string, std::string> preferences = {});
    ~ServiceFixture();

    // A new service over this installation (not started); notifications of the printer go to
    // the latest one.
    ServiceState& NewService(ServiceOptions options = {});
    ServiceState& Service() { return *service_; }
    CorvaneDocManager& DocManager() { return *docManager_; }
    ServiceOptions DefaultOptions();

    // Prints one job: page 1 carries `page1` (marker texts), followed by `morePages` plain
    // pages. Returns the job identifier.
    std::string Print(const std::vector<std::u16string>& page1, int morePages = 0);
    // Prints a job whose pages are the given bytes.
    std::string PrintRaw(const std::vector<std::vector<uint8_t>>& pages);
    // Stops telling the service about printed jobs (a printer that spools silently).
    void Unplug() { printer_.SetNotify(nullptr); }
    void Plug();

    size_t WaitingJobs() const;
    bool JobWaiting(const std::string& id) const;
    std::string StoreFile() const;
    std::string Output(const std::string& name) const;
    std::string DataFolder() const { return layout_.dataFolder().string(); }
    std::filesystem::path Path(std::string_view name) const { return layout_.dir / name; }

    CapturedLog log;

private:
    test::DataLayout layout_;
    test::ScopedEnv registry_;
    vesk::VirtualPrinter printer_;
    std::unique_ptr<ServiceState> service_;
    std::unique_ptr<CorvaneDocManager> docManager_;
    com::ComPtr<VeskNotify> notify_;
};

using corvane::test::WaitUntil;

} // namespace corvane::serv::testing
