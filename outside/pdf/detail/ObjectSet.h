#pragma once
// The objects page content refers to besides fonts (pictures, tiling patterns, shadings), kept as
// dictionary text and spooled stream bytes until the document is saved. In the text, "@n" stands
// for a reference to object n of this set and "@Fn" for font n of the FontSet; objects refer only
// to objects made before them.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "outside/pdf/detail/Spool.h"

class QPDF;
class QPDFObjectHandle;

namespace pdf::detail {

class ObjectSet {
public:
    explicit ObjectSet(Spool& spool) : spool_(spool) {}

    // A stream object: `dict` without /Length and /Filter, `filter` a filter name ("/FlateDecode",
    // "/DCTDecode") or empty, `data` its bytes as filtered. With a `key`, an object added before
    // under the same key is answered instead. Safe to call from several threads.
    uint32_t addStream(std::string dict, std::string filter, std::string_view data, const std::string& key = {});
    // Whether an object with `key` exists, and which.
    bool find(const std::string& key, uint32_t& id) const;

    // Makes every object in `pdf` and returns them by id. `fonts` are the font objects the text
    // may refer to. (ObjectSetWrite.cpp: the only part that needs qpdf.)
    std::vector<QPDFObjectHandle> write(QPDF& pdf, const std::vector<QPDFObjectHandle>& fonts) const;

    // Replaces the "@n" and "@Fn" references in `text` with indirect references.
    static std::string resolve(const std::string& text, const std::vector<QPDFObjectHandle>& objects,
                               const std::vector<QPDFObjectHandle>& fonts);

private:
    struct Pending {
        std::string dict;
        std::string filter;
        Spool::Ref data;
    };
    Spool& spool_;
    mutable std::mutex mutex_;
    std::vector<Pending> objects_;
    std::unordered_map<std::string, uint32_t> byKey_;
};

} // namespace pdf::detail
