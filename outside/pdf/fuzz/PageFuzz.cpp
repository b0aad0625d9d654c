// libFuzzer target: any bytes the metafile reader accepts are played into the page writer, and
// the content it writes must stay well-formed: saves and restores, text objects and marked
// content balanced, every number a plain number. Built with -DCORVANE_FUZZ=ON (clang); run with
// the corpus as seeds, as for emf_fuzz.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "outside/pdf/detail/FontSet.h"
#include "outside/pdf/detail/ObjectSet.h"
#include "outside/pdf/detail/PageWriter.h"
#include "outside/pdf/detail/Spool.h"
#include "platform/emf/Metafile.h"
#include "platform/emf/Player.h"

namespace {

void checkContent(const std::string& content)
{
    std::istringstream in(content);
    long saves = 0, texts = 0, marks = 0;
    for (std::string token; in >> token;) {
        if (texts > 0 && (token == "q" || token == "Q" || token == "cm" || token == "re" || token == "BT"))
            std::abort(); // not allowed inside a text object, which does not nest either
        if (token == "q")
            ++saves;
        else if (token == "Q" && --saves < 0)
            std::abort();
        else if (token == "BT")
            ++texts;
        else if (token == "ET" && --texts < 0)
            std::abort();
        else if (token == "BDC")
            ++marks;
        else if (token == "EMC" && --marks < 0)
            std::abort();
        const bool number = token.find_first_not_of("0123456789.-e") == std::string::npos;
        if (token.find("nan") != std::string::npos || token.find("inf") != std::string::npos ||
            (number && token.find('e') != std::string::npos))
            std::abort(); // PDF numbers have no exponents
    }
    if (saves != 0 || texts != 0 || marks != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace corvane::emf;
    try {
        const Metafile m = Metafile::fromBuffer(std::vector<uint8_t>(data, data + size));
        const PageSize page = pageSize(m.header());
        static pdf::detail::FontSet fonts; // faces are opened once, as in a long job
        pdf::detail::Spool spool;
        pdf::detail::ObjectSet objects(spool);
        pdf::detail::PageWriter writer(page.width, page.height, fonts, objects);
        play(m, writer);
        checkContent(writer.finish());
        (void)writer.resources();
    } catch (const EmfError&) {
        // Not a metafile: refused cleanly.
    }
    return 0;
}
