// Load run of the job manager in one process: several client threads hand in meta-jobs and print
// their documents at once, in random order and with random pauses, while the service is
// restarted twice. Checks that every pair was converted and nothing is left, and prints the
// conversions per minute and the peak memory.
//
//     serv_bench [PAIRS] [CLIENTS]        (defaults: 500 pairs, 4 clients)

#include "corvane-serv/tests/ServiceFixture.h"
#include "platform/text/Utf16.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <sys/resource.h>
#include <thread>

using namespace corvane;
using namespace corvane::serv;
using namespace corvane::serv::testing;

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const int clients = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;

    ServiceFixture fixture;
    std::mutex countLock;
    std::map<std::string, int> conversions; // output path → how often it was converted
    std::shared_mutex
        serviceLock; // held by the clients' calls; a restart swaps the service under it

    auto options = [&] {
        ServiceOptions o = fixture.DefaultOptions();
        o.log = LogToStandardError;
        o.convert = [&](pdf::CPDFDocument* document, com::ComPtr<vesk::IVeskJobInfo>& job,
                        const char16_t* metaJob, const conv::IStopThread* stop,
                        const conv::CPDFConvertInfo* info) {
            const long result = conv::CPDFConvert::Convert(document, job, metaJob, stop, info);
            if (!stop->stop) {
                const std::string text = platform::toUtf8(metaJob);
                const size_t at = text.find("Path=\"") + 6;
                std::lock_guard lock(countLock);
                ++conversions[text.substr(at, text.find('"', at) - at)];
            }
            return result;
        };
        return o;
    };
    fixture.NewService(options()).Start();

    const auto started = std::chrono::steady_clock::now();
    std::atomic<int> next{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            std::mt19937 random(static_cast<unsigned>(c) * 7919u + 1u);
            for (int i; (i = next++) < pairs;) {
                char guid[40];
                std::snprintf(guid, sizeof guid, "{%08X-0000-4000-8000-%012d}", i, i);
                const std::string output = fixture.Output("job-" + std::to_string(i) + ".pdf");
                // A client tries again while the service restarts.
                for (;;) {
                    com::HRESULT hr;
                    {
                        std::shared_lock lock(serviceLock);
                        hr = fixture.DocManager().AddMetaJob(platform::toUtf16(guid),
                                                             MetaJobText(guid, output));
                    }
                    if (hr == com::S_OK) break;
                    ++refused;
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
                {
                    std::shared_lock lock(serviceLock);
                    fixture.Print(
                        {u"Page of job " + platform::toUtf16(std::to_string(i)), Marker(guid)},
                        static_cast<int>(random() % 3));
                }
            }
        });

    // Two restarts while the clients work.
    for (int restart = 1; restart <= 2; ++restart) {
        WaitUntil([&] { return next.load() >= pairs * restart / 3; });
        // Clients go on while the service is down: their meta-jobs are refused, their pages
        // spooled without anyone being told.
        fixture.Service().Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::unique_lock lock(serviceLock);
        fixture.NewService(options()).Start();
        std::printf("restart %d after %d pairs handed in\n", restart, next.load());
    }
    for (auto& t : threads)
        t.join();
    const bool drained = WaitUntil(
        [&] { return fixture.WaitingJobs() == 0 && fixture.Service().Store()->Count() == 0; });
    const double minutes =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / 60;
    fixture.Service().Stop();

    int missing = 0, twice = 0;
    for (int i = 0; i < pairs; ++i) {
        const std::string output = fixture.Output("job-" + std::to_string(i) + ".pdf");
        if (!std::filesystem::exists(output)) ++missing;
        if (conversions[output] > 1) ++twice;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("pairs %d, clients %d, refused during restarts %d\n", pairs, clients,
                refused.load());
    std::printf("converted %d, missing %d, converted more than once %d, left waiting %zu, "
                "left pending %s\n",
                pairs - missing, missing, twice, fixture.WaitingJobs(), drained ? "0" : "some");
    std::printf("%.0f conversions per minute, peak memory %ld MiB\n", (pairs - missing) / minutes,
                usage.ru_maxrss / 1024);
    return missing == 0 && drained ? 0 : 1;
}
