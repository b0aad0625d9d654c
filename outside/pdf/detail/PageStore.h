#pragma once
// The pages of a document as they are played: each metafile is played by a PageWriter on one of
// the store's threads (a job's pages use every core), its content compressed and spooled, its
// glyphs added to the document's fonts. Saving makes the page objects, the fonts (each subset
// once for the whole document) and the pictures in the file being written.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <qpdf/QPDF.hh>

#include "outside/pdf/detail/FontSet.h"
#include "outside/pdf/detail/ObjectSet.h"
#include "outside/pdf/detail/Spool.h"
#include "platform/emf/Metafile.h"
#include "platform/emf/Player.h"

namespace pdf::detail {

class PageStore {
public:
    // Threads: the CORVANE_PDF_THREADS environment variable when it holds a number from 1 to
    // 256, otherwise one per core the process may use; one thread plays each page as it is
    // added.
    PageStore();
    ~PageStore();
    PageStore(const PageStore&) = delete;
    PageStore& operator=(const PageStore&) = delete;

    // Plays `metafile` as page `index` (0-based, each index once) of `width` × `height` points.
    // Waits while a few pages per thread are already waiting, so memory holds only those.
    void add(size_t index, std::shared_ptr<const corvane::emf::Metafile> metafile,
             const corvane::emf::PlayOptions& options, double width, double height);
    // Returns once every page added is played.
    void wait();
    // Makes the pages in `pdf`, in index order, with their fonts and pictures. Throws with the
    // reason when a page could not be played or spooled.
    std::vector<QPDFObjectHandle> write(QPDF& pdf);

    static unsigned threadCount();

private:
    struct Job {
        size_t index = 0;
        std::shared_ptr<const corvane::emf::Metafile> metafile;
        corvane::emf::PlayOptions options;
        double width = 0, height = 0;
    };
    struct Page {
        Spool::Ref content;
        std::string resources;
        double width = 0, height = 0;
        bool played = false;
    };

    void play(const Job& job);
    void work();

    Spool spool_;
    FontSet fonts_;
    ObjectSet objects_{spool_};
    unsigned threads_ = 1;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    size_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
    std::vector<Page> pages_;
    std::exception_ptr failure_;
};

} // namespace pdf::detail
