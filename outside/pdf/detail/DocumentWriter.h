#pragma once
// Saving: the played pages are gathered into one document and everything else the caller set up
// is added to it, then the file is written (encrypted and linearised as asked) and put in place.

#include <string>

namespace pdf {
class CPDFDocument;
class IPDFProgressSink;
}

namespace pdf::detail {

class DocumentWriter {
public:
    DocumentWriter(const CPDFDocument& document, IPDFProgressSink* progress)
        : document_(document), progress_(progress)
    {}
    // Throws std::exception with the reason when the file could not be written; the file at
    // `path` is then untouched.
    void write(const std::string& path);

private:
    const CPDFDocument& document_;
    IPDFProgressSink* progress_;
};

} // namespace pdf::detail
