/*
 * Turns the pending objects into qpdf streams in id order. Each dictionary's "@n" and "@Fn"
 * references are replaced with indirect references before it is parsed. Because `made` grows as
 * objects are written, an object may refer only to fonts and to objects with smaller ids.
 */
#include "outside/pdf/detail/ObjectSet.h"

#include <stdexcept>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "outside/pdf/detail/SpooledStream.h"

namespace pdf::detail {

std::string ObjectSet::resolve(const std::string& text, const std::vector<QPDFObjectHandle>& objects,
                               const std::vector<QPDFObjectHandle>& fonts)
{
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '@') {
            out += text[i];
            continue;
        }
        // "@F" followed by digits refers to a font, and a bare "@" to an object. An "@" with no
        // digits reads as 0, and "@F12" gives fonts[12].
        const bool font = i + 1 < text.size() && text[i + 1] == 'F';
        size_t j = i + (font ? 2 : 1);
        uint64_t n = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9')
            n = n * 10 + uint64_t(text[j++] - '0');
        const std::vector<QPDFObjectHandle>& list = font ? fonts : objects;
        // In write, `objects` holds only earlier objects, so a reference to the same or a later id
        // throws here.
        if (n >= list.size())
            throw std::logic_error("a page refers to an object that was never made");
        out += std::to_string(list[n].getObjectID()) + " " + std::to_string(list[n].getGeneration()) + " R";
        // Skips past the digits; the loop's ++i then lands on the first character after them.
        i = j - 1;
    }
    return out;
}

std::vector<QPDFObjectHandle> ObjectSet::write(QPDF& pdf, const std::vector<QPDFObjectHandle>& fonts) const
{
    std::lock_guard lock(mutex_);
    std::vector<QPDFObjectHandle> made;
    made.reserve(objects_.size());
    for (const Pending& p : objects_) {
        // Parsing with &pdf lets the "n g R" references bind to objects in pdf.
        QPDFObjectHandle dict = QPDFObjectHandle::parse(&pdf, resolve(p.dict, made, fonts));
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
        // replaceStreamData below then sets /Length and /Filter.
        for (const std::string& key : dict.getKeys())
            stream.getDict().replaceKey(key, dict.getKey(key));
        stream.replaceStreamData(spooledStream(spool_, p.data), p.filter.empty() ? QPDFObjectHandle::newNull()
                                                            : QPDFObjectHandle::newName(p.filter),
                                 QPDFObjectHandle::newNull());
        made.push_back(stream);
    }
    return made;
}

} // namespace pdf::detail
