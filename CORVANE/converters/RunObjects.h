#pragma once
// The document manager and the meta importer of the current conversion, one pair per process,
// created on demand for the conversion context's host kind and released together at the end of
// Convert (the importer first).

#include "CORVANE/converters/ConversionContext.h"

#include <memory>

namespace corvane::converters {

class DocManager;
class MetaImporter;

class RunObjects {
public:
    static RunObjects& Instance();

    // The document manager, created when absent for the context's host kind (Word, Excel,
    // PowerPoint); none for a kind without one.
    DocManager* DocumentManager();
    // The importer, created when absent on top of the document manager (which is created first
    // when absent); its construction performs Attach. None without a document manager.
    MetaImporter* Importer();
    // Destroys the importer, then the document manager (which closes a document it opened).
    void Release();

private:
    std::unique_ptr<MetaImporter> importer_;
    std::unique_ptr<DocManager> manager_;
};

// A new document manager of `kind` on `context`; none for a kind without one.
std::unique_ptr<DocManager> MakeDocManager(HostKind kind, const ConversionContext& context);
// A new importer on `manager` for `kind`; none for a kind without one.
std::unique_ptr<MetaImporter> MakeMetaImporter(HostKind kind, DocManager& manager);

} // namespace corvane::converters
