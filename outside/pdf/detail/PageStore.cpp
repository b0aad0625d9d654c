/*
 * Plays each page's metafile into PDF content, either on the calling thread or on a pool of
 * workers, and assembles the page objects when the document is saved. add enlarges the page table,
 * then plays the job at once when there are no workers or queues it, blocking while the queue is
 * full. play deflates the content into the spool, merges the page's font uses and stores the page;
 * it records only the first exception. write waits until no jobs are queued or running, rethrows
 * any failure, and writes fonts, then objects, then pages.
 */
#include "outside/pdf/detail/PageStore.h"

#include <cstdlib>
#include <sched.h>
#include <stdexcept>

#include <qpdf/QPDFObjectHandle.hh>

#include "outside/pdf/detail/ContentBuffer.h"
#include "outside/pdf/detail/Deflate.h"
#include "outside/pdf/detail/PageWriter.h"
#include "outside/pdf/detail/SpooledStream.h"

namespace pdf::detail {

unsigned PageStore::threadCount()
{
    // The override must be a whole integer from 1 to 256; "4x" or "0" falls through.
    if (const char* text = std::getenv("CORVANE_PDF_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && n >= 1 && n <= 256)
            return unsigned(n);
    }
    // The cores this process may run on (taskset, cgroups), not all the machine has.
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
        return unsigned(CPU_COUNT(&cores));
    // hardware_concurrency may return 0, hence the floor of 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

PageStore::PageStore() : threads_(threadCount())
{
    // With one thread there are no workers, and add plays each page itself.
    if (threads_ > 1)
        for (unsigned i = 0; i < threads_; ++i)
            workers_.emplace_back([this] { work(); });
}

PageStore::~PageStore()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Queued jobs are dropped. A job already playing finishes before join returns, because
        // stopping_ is only checked between jobs.
        queue_.clear();
    }
    changed_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

void PageStore::add(size_t index, std::shared_ptr<const corvane::emf::Metafile> metafile,
                    const corvane::emf::PlayOptions& options, double width, double height)
{
    Job job{index, std::move(metafile), options, width, height};
    {
        std::unique_lock lock(mutex_);
        if (pages_.size() <= index)
            pages_.resize(index + 1);
        if (workers_.empty()) {
            lock.unlock();
            play(job);
            return;
        }
        // Back-pressure: with 4 threads, add waits while 8 jobs are queued.
        changed_.wait(lock, [&] { return queue_.size() < 2 * size_t(threads_); });
        queue_.push_back(std::move(job));
    }
    changed_.notify_all();
}

void PageStore::work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // stopping_ is checked before the queue, so no remaining job starts after stopping.
            if (stopping_)
                return;
            job = std::move(queue_.front());
            queue_.pop_front();
            ++running_;
        }
        changed_.notify_all();
        play(job);
        {
            std::lock_guard lock(mutex_);
            --running_;
        }
        changed_.notify_all();
    }
}

void PageStore::play(const Job& job)
{
    try {
        PageWriter writer(job.width, job.height, fonts_, objects_);
        corvane::emf::play(*job.metafile, writer, job.options);
        const std::string content = writer.finish();
        // The page is marked played only when everything above succeeded; a failed page stays
        // unplayed.
        Page page{spool_.append(deflate(content)), writer.resources(), job.width, job.height, true};
        fonts_.merge(writer.fontUses());
        std::lock_guard lock(mutex_);
        pages_[job.index] = std::move(page);
    } catch (...) {
        std::lock_guard lock(mutex_);
        if (!failure_)
            failure_ = std::current_exception();
    }
}

void PageStore::wait()
{
    std::unique_lock lock(mutex_);
    // Idle means no job is queued and none is running.
    changed_.wait(lock, [&] { return queue_.empty() && running_ == 0; });
}

std::vector<QPDFObjectHandle> PageStore::write(QPDF& pdf)
{
    wait();
    if (failure_)
        std::rethrow_exception(failure_);
    // Fonts come first because object text refers to them through "@Fn".
    const std::vector<QPDFObjectHandle> fonts = fonts_.write(pdf);
    const std::vector<QPDFObjectHandle> objects = objects_.write(pdf, fonts);
    std::vector<QPDFObjectHandle> out;
    out.reserve(pages_.size());
    for (const Page& page : pages_) {
        // An index never added leaves an unplayed gap from the resize in add.
        if (!page.played)
            throw std::runtime_error("a page was never played");
        ContentBuffer dict;
        dict.raw("<< /Type /Page /MediaBox [0 0 ").num(page.width, 4).num(page.height, 4)
            .raw("] /Resources ").raw(ObjectSet::resolve(page.resources, objects, fonts)).raw(" >>");
        QPDFObjectHandle object = pdf.makeIndirectObject(QPDFObjectHandle::parse(&pdf, dict.text()));
        QPDFObjectHandle contents = QPDFObjectHandle::newStream(&pdf);
        contents.replaceStreamData(spooledStream(spool_, page.content),
                                   QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
        object.replaceKey("/Contents", contents);
        out.push_back(object);
    }
    return out;
}

} // namespace pdf::detail
