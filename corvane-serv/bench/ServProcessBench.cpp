// Load run of the service across processes: the real corvane-serv in a temporary installation,
// and client processes that each hand in meta-jobs over the session bus and print their
// documents with the virtual printer (notifying the service's VeskNotify), in random order and
// with random pauses, while the service is stopped with SIGTERM and started again twice. Checks
// that every pair became its PDF exactly once (the output folder is watched), and that nothing
// is left; prints conversions per minute
// and the service's peak memory (VmHWM).
//
//     dbus-run-session -- serv_process_bench [PAIRS] [CLIENTS]     (defaults: 500 pairs, 4)
//
// Bounded: a client gives a meta-job up after 60 s of refusals, and the run ends after 10 min.

#include "corvane-serv/MetaJobStore.h"
#include "corvane-serv/ServerRegistration.h"
#include "corvane-serv/tests/HostTestSupport.h"
#include "corvane-serv/tests/ServiceFixture.h"
#include "outside/vesk/RemoteNotify.h"
#include "outside/vesk/VirtualPrinter.h"
#include "platform/com/Activation.h"
#include "platform/com/Automation.h"
#include "platform/com/ComError.h"
#include "platform/text/Utf16.h"
#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace corvane;
using namespace corvane::serv;
using namespace corvane::serv::testing;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string GuidOf(int pair) {
    char guid[40];
    std::snprintf(guid, sizeof guid, "{%08X-0000-4000-8000-%012d}", pair, pair);
    return guid;
}

std::string OutputName(int pair) {
    return "job-" + std::to_string(pair) + ".pdf";
}

// One client process: its share of the pairs in random order, each meta-job before its print
// job. Returns the exit status: 0, or 1 when a meta-job was never accepted.
int RunClient(int client, int clients, int pairs, const fs::path& root) {
    std::vector<int> mine;
    for (int i = client; i < pairs; i += clients)
        mine.push_back(i);
    std::mt19937 random(static_cast<unsigned>(client) * 7919u + 1u);
    std::shuffle(mine.begin(), mine.end(), random);
    vesk::VirtualPrinter printer(kPrinterGuid, vesk::SpoolFolder(root / "spool"));
    printer.SetNotify(com::MakeCom<vesk::RemoteVeskNotify>(kClsidVeskNotify));
    int status = 0;
    for (const int pair : mine) {
        const std::string guid = GuidOf(pair);
        const auto output = (root / "out" / OutputName(pair)).string();
        // While the service restarts, calls are refused: try again.
        bool accepted = false;
        for (const auto until = Clock::now() + std::chrono::seconds(60);
             !accepted && Clock::now() < until;) {
            try {
                com::ComPtr<com::IUnknown> unknown;
                if (com::CoCreateInstance(kClsidCorvaneDocManager, com::CLSCTX_LOCAL_SERVER,
                                          &unknown) == com::S_OK) {
                    auto manager = com::QueryInterface<com::IDispatch>(unknown);
                    com::CallMethod(manager.get(), u"AddMetaJob",
                                    {platform::toUtf16(guid), MetaJobText(guid, output)});
                    accepted = true;
                }
            } catch (const com::ComError&) {
            }
            if (!accepted) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!accepted) {
            std::fprintf(stderr, "client %d: meta-job %d never accepted\n", client, pair);
            status = 1;
            continue;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
        // A notification that fails leaves the job spooled for the next start.
        auto job = printer.Start("document.doc");
        for (const auto& page :
             MarkedPages({u"Page of job " + platform::toUtf16(std::to_string(pair)), Marker(guid)},
                         static_cast<int>(random() % 3)))
            job->AddPage(page);
        job->Finish();
    }
    return status;
}

// How many times the service logged `text` so far.
int LogCount(const fs::path& log, const std::string& text) {
    if (!fs::exists(log)) return 0;
    const std::string all = corvane::test::readFile(log);
    int n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
        ++n;
    return n;
}

// VmHWM of a process in KiB; 0 when it cannot be read.
long PeakMemory(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Counts the PDFs completed in the output folder: a file closed after writing or moved in.
class OutputWatch {
public:
    explicit OutputWatch(const fs::path& folder) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~OutputWatch() { ::close(fd_); }
    void Drain() {
        alignas(inotify_event) char buffer[16384];
        ssize_t n;
        while ((n = ::read(fd_, buffer, sizeof buffer)) > 0)
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->len) {
                    const std::string name = event->name;
                    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0)
                        ++written_[name];
                }
                p += sizeof(inotify_event) + event->len;
            }
    }
    int Written(const std::string& name) const {
        const auto it = written_.find(name);
        return it == written_.end() ? 0 : it->second;
    }
    size_t Distinct() const { return written_.size(); }

private:
    int fd_ = -1;
    std::map<std::string, int> written_;
};

} // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const int clients = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "run under dbus-run-session\n");
        return 2;
    }
    HostInstallation host(true);
    if (host.Run({"-RegServer"}) != 0) {
        std::fprintf(stderr, "registration failed: %s\n", host.StandardError().c_str());
        return 1;
    }
    host.ApplyToThisProcess();
    const fs::path root = host.Root();
    fs::create_directories(root / "out");
    OutputWatch watch(root / "out");

    // This process never connects to the bus (its children do): readiness is read from the log.
    const auto log = host.EventLogFile();
    const std::string started = "Service started";
    long peak = 0;
    auto startService = [&](int runs) {
        const pid_t pid = host.Start({});
        for (const auto until = Clock::now() + std::chrono::seconds(60);
             LogCount(log, started) < runs && Clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return pid;
    };
    auto stopService = [&](pid_t pid) {
        peak = std::max(peak, PeakMemory(pid));
        ::kill(pid, SIGTERM);
        return WaitForExit(pid);
    };
    auto converted = [&] {
        watch.Drain();
        return static_cast<int>(watch.Distinct());
    };

    constexpr int kRestarts = 2;
    pid_t service = startService(1);
    const auto begin = Clock::now();
    std::vector<pid_t> children;
    for (int c = 0; c < clients; ++c) {
        const pid_t child = ::fork();
        if (child == 0) {
            std::fflush(nullptr);
            ::_exit(RunClient(c, clients, pairs, root));
        }
        children.push_back(child);
    }

    const auto deadline = begin + std::chrono::minutes(10);
    for (int restart = 1; restart <= kRestarts; ++restart) {
        while (converted() < pairs * restart / 3 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int status = stopService(service);
        std::printf("restart %d after %d conversions (exit status %d)\n", restart, converted(),
                    status);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        service = startService(restart + 1);
    }
    int failedClients = 0;
    for (const pid_t child : children)
        failedClients += WaitForExit(child) != 0;
    const vesk::SpoolFolder spool(root / "spool");
    while ((converted() < pairs || !spool.listJobs(kPrinterGuid).empty()) &&
           Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double minutes = std::chrono::duration<double>(Clock::now() - begin).count() / 60;
    // Writes that end after the last check are caught by the drain below.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int stopStatus = stopService(service);
    watch.Drain();

    // A pair whose PDF was written is removed even when a stop comes meanwhile, so no PDF may be
    // written twice.
    int missing = 0, repeats = 0;
    for (int i = 0; i < pairs; ++i) {
        if (!fs::exists(root / "out" / OutputName(i))) ++missing;
        repeats += std::max(0, watch.Written(OutputName(i)) - 1);
    }
    MetaJobStore store;
    store.Load((host.DataFolder() / "metajobs.xml").string());
    const size_t leftPending = store.Count();
    const size_t leftWaiting = spool.listJobs(kPrinterGuid).size();
    std::printf("pairs %d, client processes %d (failed %d), service restarts %d, last stop %d\n",
                pairs, clients, failedClients, kRestarts, stopStatus);
    std::printf("converted %d, missing %d, written again after a stop %d, left waiting %zu, "
                "left pending %zu\n",
                pairs - missing, missing, repeats, leftWaiting, leftPending);
    std::printf("%.0f conversions per minute, service peak memory (VmHWM) %ld MiB\n",
                (pairs - missing) / minutes, peak / 1024);
    return missing == 0 && repeats == 0 && leftWaiting == 0 && leftPending == 0 &&
                   failedClients == 0
               ? 0
               : 1;
}
