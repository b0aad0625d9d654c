// Load run of the service across processes: the real corvane-serv in a temporary installation,
// and client processes that each hand in meta-jobs over the bus and print their documents with
// the virtual printer (notifying the service's VeskNotify), in random order and with random
// pauses. Checks that every pair became its PDF (the output folder is watched) and that nothing
// is left; prints conversions per minute and the service's peak memory (VmHWM).
//
//     dbus-run-session -- serv_process_bench [PAIRS] [CLIENTS]     (defaults: 500 pairs, 4)
//         the service is started by hand, stopped with SIGTERM and started again twice; no PDF
//         may be written twice.
//     serv_process_bench [PAIRS] [CLIENTS] --crash [KILLS]         (default: 6 kills)
//         a bus of the run's own that knows nothing of the installation but its activation
//         files; nothing but the clients' calls and notifications starts the service, which is
//         killed with SIGKILL at several moments: while a PDF is being saved, right after one was
//         saved (before its pair is removed), and at a random moment while meta-jobs arrive.
//         A PDF may be written twice only when a kill fell between its save and its removal.
//
// Bounded: a client gives a meta-job up after 60 s of refusals, and the run ends after 10 min.
// Everything stays on this machine (the bus listens on a socket in the run's folder).

#include "corvane-serv/MetaJobStore.h"
#include "corvane-serv/ServerRegistration.h"
#include "corvane-serv/ServiceModule.h"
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
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <poll.h>
#include <random>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace corvane;
using namespace corvane::serv;
using namespace corvane::serv::testing;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

std::string GuidOf(int pair) {
    char guid[40];
    std::snprintf(guid, sizeof guid, "{%08X-0000-4000-8000-%012d}", pair, pair);
    return guid;
}

std::string OutputName(int pair) {
    return "job-" + std::to_string(pair) + ".pdf";
}

// What the client processes tell the run, in memory shared with them.
struct ClientTally {
    std::atomic<int> submitted{0};      // meta-jobs accepted
    std::atomic<int> refused{0};        // calls that failed and were tried again
    std::atomic<long> longestWaitMs{0}; // from a meta-job's first try to its acceptance
    std::atomic<int> neverAccepted{0};
};

ClientTally* SharedTally() {
    void* memory = ::mmap(nullptr, sizeof(ClientTally), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    return new (memory) ClientTally;
}

// One client process: its share of the pairs in random order, each meta-job before its print
// job. Returns the exit status: 0, or 1 when a meta-job was never accepted.
int RunClient(int client, int clients, int pairs, const fs::path& root, ClientTally& tally) {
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
        const auto first = Clock::now();
        while (!accepted && Clock::now() < first + std::chrono::seconds(60)) {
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
            if (!accepted) {
                ++tally.refused;
                std::this_thread::sleep_for(milliseconds(20));
            }
        }
        const long waited = std::chrono::duration_cast<milliseconds>(Clock::now() - first).count();
        for (long longest = tally.longestWaitMs;
             waited > longest && !tally.longestWaitMs.compare_exchange_weak(longest, waited);) {
        }
        if (!accepted) {
            std::fprintf(stderr, "client %d: meta-job %d never accepted\n", client, pair);
            ++tally.neverAccepted;
            status = 1;
            continue;
        }
        ++tally.submitted;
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

bool Runs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const size_t close = line.rfind(") ");
    return close != std::string::npos && line[close + 2] != 'Z' && line[close + 2] != 'X';
}

// The service process that holds the installation, from the note in its lock file; 0 when none
// runs.
pid_t ServicePid(const fs::path& dataFolder) {
    std::ifstream lock(dataFolder / kInstanceLockFile);
    long pid = 0;
    lock >> pid;
    return pid > 0 && Runs(static_cast<pid_t>(pid)) ? static_cast<pid_t>(pid) : 0;
}

// Watches the output folder: counts the PDFs put in place (a file renamed in, or closed after
// writing) and lets the run wait for a moment in a PDF's life.
class OutputWatch {
public:
    explicit OutputWatch(const fs::path& folder) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~OutputWatch() { ::close(fd_); }
    using Moment = std::function<bool(const std::string& name, uint32_t mask)>;

    // Takes in what happened; true as soon as an event was `moment` (later ones stay queued).
    bool Drain(const Moment& moment = {}) {
        for (;;) {
            if (pending_.empty()) {
                alignas(inotify_event) char buffer[16384];
                const ssize_t n = ::read(fd_, buffer, sizeof buffer);
                if (n <= 0) return false;
                for (char* p = buffer; p < buffer + n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(p);
                    if (event->len) pending_.push_back({event->name, event->mask});
                    p += sizeof(inotify_event) + event->len;
                }
            }
            while (!pending_.empty()) {
                const auto [name, mask] = pending_.front();
                pending_.erase(pending_.begin());
                const bool pdf = name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0;
                if (pdf && (mask & (IN_CLOSE_WRITE | IN_MOVED_TO))) ++written_[name];
                if (moment && moment(name, mask)) {
                    last_ = name;
                    return true;
                }
            }
        }
    }
    // Waits at most `limit` for `moment`; false when it did not come.
    bool WaitFor(const Moment& moment, milliseconds limit) {
        for (const auto until = Clock::now() + limit; Clock::now() < until;) {
            if (Drain(moment)) return true;
            pollfd fd{fd_, POLLIN, 0};
            ::poll(&fd, 1, 10);
        }
        return false;
    }
    const std::string& Last() const { return last_; }
    int Written(const std::string& name) const {
        const auto it = written_.find(name);
        return it == written_.end() ? 0 : it->second;
    }
    size_t Distinct() const { return written_.size(); }

private:
    int fd_ = -1;
    std::map<std::string, int> written_;
    std::vector<std::pair<std::string, uint32_t>> pending_;
    std::string last_;
};

// Waits for the client processes while taking in what the output folder reports; how many failed.
int WaitForClients(const std::vector<pid_t>& children, OutputWatch& watch) {
    int failed = 0;
    std::set<pid_t> running(children.begin(), children.end());
    while (!running.empty()) {
        for (auto it = running.begin(); it != running.end();) {
            int status = 0;
            if (::waitpid(*it, &status, WNOHANG) == *it) {
                failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                it = running.erase(it);
            } else {
                ++it;
            }
        }
        watch.WaitFor({}, milliseconds(20));
    }
    return failed;
}

struct Options {
    int pairs = 500;
    int clients = 4;
    int kills = 0; // 0: the run with SIGTERM restarts
};

std::vector<pid_t> StartClients(const Options& options, const fs::path& root, ClientTally& tally) {
    std::vector<pid_t> children;
    for (int c = 0; c < options.clients; ++c) {
        const pid_t child = ::fork();
        if (child == 0) {
            std::fflush(nullptr);
            ::_exit(RunClient(c, options.clients, options.pairs, root, tally));
        }
        children.push_back(child);
    }
    return children;
}

// What every run checks at its end.
struct Leftovers {
    int missing = 0;
    size_t waiting = 0, pending = 0, staging = 0;
};

Leftovers CountLeftovers(const HostInstallation& host, int pairs) {
    Leftovers left;
    for (int i = 0; i < pairs; ++i)
        if (!fs::exists(host.Root() / "out" / OutputName(i))) ++left.missing;
    MetaJobStore store(nullptr);
    store.Load((host.DataFolder() / "metajobs.xml").string());
    left.pending = store.Count();
    left.waiting = vesk::SpoolFolder(host.Root() / "spool").listJobs(kPrinterGuid).size();
    for (const fs::path& folder : {host.Root() / "out", host.DataFolder()})
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().find(".new-") != std::string::npos) ++left.staging;
    return left;
}

// Registers the installation's service and points this process at its folders.
bool Registered(HostInstallation& host) {
    if (host.Run({"-RegServer"}) != 0) {
        std::fprintf(stderr, "registration failed: %s\n", host.StandardError().c_str());
        return false;
    }
    host.ApplyToThisProcess();
    return true;
}

// The service started and stopped by the run itself, twice over, under dbus-run-session.
int RestartRun(const Options& options) {
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "run under dbus-run-session (or give --crash)\n");
        return 2;
    }
    HostInstallation host(true);
    if (!Registered(host)) return 1;
    const fs::path root = host.Root();
    fs::create_directories(root / "out");
    OutputWatch watch(root / "out");
    ClientTally* tally = SharedTally();
    if (!tally) return 1;

    // This process never connects to the bus (its children do): readiness is read from the log.
    const auto log = host.EventLogFile();
    const std::string started = "Service started";
    long peak = 0;
    auto startService = [&](int runs) {
        const pid_t pid = host.Start({});
        for (const auto until = Clock::now() + std::chrono::seconds(60);
             LogCount(log, started) < runs && Clock::now() < until;)
            std::this_thread::sleep_for(milliseconds(20));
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
    const int pairs = options.pairs;
    pid_t service = startService(1);
    const auto begin = Clock::now();
    const std::vector<pid_t> children = StartClients(options, root, *tally);
    const auto deadline = begin + std::chrono::minutes(10);
    for (int restart = 1; restart <= kRestarts; ++restart) {
        while (converted() < pairs * restart / 3 && Clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(20));
        const int status = stopService(service);
        std::printf("restart %d after %d conversions (exit status %d)\n", restart, converted(),
                    status);
        std::this_thread::sleep_for(milliseconds(100));
        service = startService(restart + 1);
    }
    const int failedClients = WaitForClients(children, watch);
    const vesk::SpoolFolder spool(root / "spool");
    while ((converted() < pairs || !spool.listJobs(kPrinterGuid).empty()) &&
           Clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(20));
    const double minutes = std::chrono::duration<double>(Clock::now() - begin).count() / 60;
    // Writes that end after the last check are caught by the drain below.
    std::this_thread::sleep_for(milliseconds(500));
    const int stopStatus = stopService(service);
    watch.Drain();

    // A pair whose PDF was written is removed even when a stop comes meanwhile, so no PDF may be
    // written twice.
    int repeats = 0;
    for (int i = 0; i < pairs; ++i)
        repeats += std::max(0, watch.Written(OutputName(i)) - 1);
    const Leftovers left = CountLeftovers(host, pairs);
    std::printf("pairs %d, client processes %d (failed %d), service restarts %d, last stop %d\n",
                pairs, options.clients, failedClients, kRestarts, stopStatus);
    std::printf("converted %d, missing %d, written again after a stop %d, left waiting %zu, "
                "left pending %zu\n",
                pairs - left.missing, left.missing, repeats, left.waiting, left.pending);
    std::printf("%.0f conversions per minute, service peak memory (VmHWM) %ld MiB\n",
                (pairs - left.missing) / minutes, peak / 1024);
    return left.missing == 0 && repeats == 0 && left.waiting == 0 && left.pending == 0 &&
                   failedClients == 0
               ? 0
               : 1;
}

// The service started only by the clients' calls, over a bus of the run's own, and killed.
int CrashRun(const Options& options) {
    // Registered from an environment that names every folder; the bus below knows none of them.
    HostInstallation host(false);
    if (!Registered(host)) return 1;
    PrivateBus bus(host, PrivateBus::Kind::Bare);
    if (!bus.Ready()) {
        std::fprintf(stderr, "the run's own bus did not start (is dbus-daemon installed?)\n");
        return 1;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    const fs::path root = host.Root();
    fs::create_directories(root / "out");
    OutputWatch watch(root / "out");
    ClientTally* tally = SharedTally();
    if (!tally) return 1;

    const auto log = host.EventLogFile();
    const std::string started = "Service started";
    const int pairs = options.pairs;
    std::mt19937 random(20261213u);
    long peak = 0;
    const auto begin = Clock::now();
    const auto deadline = begin + std::chrono::minutes(10);
    const std::vector<pid_t> children = StartClients(options, root, *tally);

    // Pairs whose PDF was written before a kill that found their meta-job still pending: the
    // only ones that may be converted twice.
    std::set<int> savedNotRemoved;
    const char* kMoments[] = {"while a PDF was saved", "right after a PDF was saved",
                              "at a random moment"};
    int hits[3] = {0, 0, 0};
    long longestRestart = 0, totalRestart = 0;
    int kills = 0;
    for (int k = 1; k <= options.kills && Clock::now() < deadline; ++k) {
        // Spread over the clients' work, so that their later calls are what start it again.
        while (tally->submitted < pairs * k / (options.kills + 1) && Clock::now() < deadline)
            watch.WaitFor({}, milliseconds(20));
        pid_t service = 0;
        while (!(LogCount(log, started) >= k && (service = ServicePid(host.DataFolder()))) &&
               Clock::now() < deadline)
            watch.WaitFor({}, milliseconds(20));
        if (!service) break;
        int moment = (k - 1) % 3;
        bool came = true;
        if (moment == 0)
            came = watch.WaitFor(
                [](const std::string& name, uint32_t mask) {
                    return (mask & IN_CREATE) && name.find(".pdf.new-") != std::string::npos;
                },
                std::chrono::seconds(3));
        else if (moment == 1)
            came = watch.WaitFor(
                [](const std::string& name, uint32_t mask) {
                    return (mask & IN_MOVED_TO) && name.rfind("job-", 0) == 0;
                },
                std::chrono::seconds(3));
        else
            watch.WaitFor({}, milliseconds(random() % 300));
        if (!came) moment = 2;
        peak = std::max(peak, PeakMemory(service));
        ::kill(service, SIGKILL);
        const auto killed = Clock::now();
        ++kills;
        ++hits[moment];
        while (Runs(service) && Clock::now() < killed + std::chrono::seconds(10))
            std::this_thread::sleep_for(milliseconds(5));

        // Written and still pending: the kill fell between the save and the removal.
        watch.Drain();
        MetaJobStore store(nullptr);
        store.Load((host.DataFolder() / "metajobs.xml").string());
        for (const MetaJob& job : store.Snapshot()) {
            const int pair = std::stoi(platform::toUtf8(job.guid).substr(25, 12));
            if (watch.Written(OutputName(pair)) > 0) savedNotRemoved.insert(pair);
        }
        std::printf("kill %d %s (%s), %zu pending\n", k, kMoments[moment],
                    moment < 2 ? watch.Last().c_str() : "-", store.Count());
        // Started again by the next call or notification.
        while (LogCount(log, started) < k + 1 && Clock::now() < killed + std::chrono::minutes(1))
            watch.WaitFor({}, milliseconds(5));
        const long restart =
            std::chrono::duration_cast<milliseconds>(Clock::now() - killed).count();
        longestRestart = std::max(longestRestart, restart);
        totalRestart += restart;
    }

    const int failedClients = WaitForClients(children, watch);
    const vesk::SpoolFolder spool(root / "spool");
    auto pendingCount = [&] {
        MetaJobStore store(nullptr);
        store.Load((host.DataFolder() / "metajobs.xml").string());
        return store.Count();
    };
    while ((watch.Distinct() < static_cast<size_t>(pairs) ||
            !spool.listJobs(kPrinterGuid).empty() || pendingCount() > 0) &&
           Clock::now() < deadline)
        watch.WaitFor({}, milliseconds(50));
    const double minutes = std::chrono::duration<double>(Clock::now() - begin).count() / 60;
    watch.WaitFor({}, milliseconds(500));
    if (const pid_t service = ServicePid(host.DataFolder())) {
        peak = std::max(peak, PeakMemory(service));
        ::kill(service, SIGTERM);
        while (Runs(service) && Clock::now() < deadline + std::chrono::minutes(1))
            std::this_thread::sleep_for(milliseconds(20));
    }
    watch.Drain();

    int allowedRepeats = 0, otherRepeats = 0;
    for (int i = 0; i < pairs; ++i) {
        const int again = std::max(0, watch.Written(OutputName(i)) - 1);
        (savedNotRemoved.count(i) ? allowedRepeats : otherRepeats) += again;
        if (again && !savedNotRemoved.count(i))
            std::printf("%s was written %d times\n", OutputName(i).c_str(), again + 1);
    }
    const Leftovers left = CountLeftovers(host, pairs);
    const int starts = LogCount(log, started);
    std::printf("pairs %d, client processes %d (failed %d), kills %d (%d while a PDF was saved, "
                "%d right after a save, %d at random)\n",
                pairs, options.clients, failedClients, kills, hits[0], hits[1], hits[2]);
    std::printf("service starts %d (all by activation), take-overs logged %d, half-written files "
                "removed %d, bus names waited for %d\n",
                starts, LogCount(log, "ended without stopping"),
                LogCount(log, "left half written by a process that ended"),
                LogCount(log, "bus names were still held"));
    std::printf("back after a kill: longest %ld ms, mean %ld ms; longest wait for an accepted "
                "meta-job %ld ms; calls refused and tried again %d\n",
                longestRestart, kills ? totalRestart / kills : 0, tally->longestWaitMs.load(),
                tally->refused.load());
    std::printf("converted %d, missing %d, written twice after a kill between save and removal "
                "%d (of %zu such pairs), written twice otherwise %d\n",
                pairs - left.missing, left.missing, allowedRepeats, savedNotRemoved.size(),
                otherRepeats);
    std::printf("left waiting %zu, left pending %zu, staging files left %zu\n", left.waiting,
                left.pending, left.staging);
    std::printf("%.0f conversions per minute, service peak memory (VmHWM) %ld MiB\n",
                (pairs - left.missing) / minutes, peak / 1024);
    const bool ok = left.missing == 0 && otherRepeats == 0 && left.waiting == 0 &&
                    left.pending == 0 && left.staging == 0 && failedClients == 0 &&
                    tally->longestWaitMs < 5000 && kills == options.kills;
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    std::vector<std::string> numbers;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--crash") {
            options.kills = 6;
            if (i + 1 < argc && std::isdigit(static_cast<unsigned char>(argv[i + 1][0])))
                options.kills = std::max(1, std::atoi(argv[++i]));
        } else {
            numbers.push_back(arg);
        }
    }
    if (numbers.size() > 0) options.pairs = std::max(1, std::atoi(numbers[0].c_str()));
    if (numbers.size() > 1) options.clients = std::max(1, std::atoi(numbers[1].c_str()));
    return options.kills ? CrashRun(options) : RestartRun(options);
}
