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
    // With `intoDevices`, a character device or a pipe at the path gets the file written into it;
    // otherwise such a path is refused.
    DocumentWriter(const CPDFDocument& document, IPDFProgressSink* progress, bool intoDevices)
        : document_(document), progress_(progress), intoDevices_(intoDevices)
    {}
    // Writes the file at `path` the way platform::FileReplacement does (links followed, a file
    // replaced only by a complete new one). Throws std::exception with the reason when the file
    // could not be written; a file at `path` is then untouched.
    void write(const std::string& path);

private:
    const CPDFDocument& document_;
    IPDFProgressSink* progress_;
    bool intoDevices_;
};

} // namespace pdf::detail
