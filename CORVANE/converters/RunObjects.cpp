/*
 * Keeps one document manager and one importer per process, each built on first use by the two
 * factory functions from the context's host kind. Creating the importer goes through
 * DocumentManager first and passes the importer a reference to that manager, so the manager must
 * outlive the importer. Release destroys them in that order.
 */
#include "CORVANE/converters/RunObjects.h"

#include "CORVANE/converters/excel/ExcelDocManager.h"
#include "CORVANE/converters/excel/ExcelMetaImporter.h"
#include "CORVANE/converters/powerpoint/PPDocManager.h"
#include "CORVANE/converters/powerpoint/PPMetaImporter.h"
#include "CORVANE/converters/word/WordDocManager.h"
#include "CORVANE/converters/word/WordMetaImporter.h"

namespace corvane::converters {

RunObjects& RunObjects::Instance() {
    static RunObjects objects;
    return objects;
}

DocManager* RunObjects::DocumentManager() {
    // A kind with no manager yields null, which is not cached, so every later call tries
    // MakeDocManager again.
    if (!manager_) manager_ = MakeDocManager(ConversionContext::Instance().hostKind,
                                             ConversionContext::Instance());
    return manager_.get();
}

MetaImporter* RunObjects::Importer() {
    if (!importer_) {
        DocManager* manager = DocumentManager();
        // Nothing is cached in this case either, so a later call tries again once a manager
        // exists.
        if (!manager) return nullptr;
        importer_ = MakeMetaImporter(ConversionContext::Instance().hostKind, *manager);
    }
    return importer_.get();
}

void RunObjects::Release() {
    // The importer was built on a reference to *manager_, so it must go first.
    importer_.reset();
    manager_.reset();
}

std::unique_ptr<DocManager> MakeDocManager(HostKind kind, const ConversionContext& context) {
    switch (kind) {
    case HostKind::Word:
        return std::make_unique<CWordDocManager>(context);
    case HostKind::Excel:
        return std::make_unique<CExcelDocManager>(context);
    case HostKind::PowerPoint:
        return std::make_unique<CPPDocManager>(context);
    }
    // Reached only for a HostKind value outside the three cases.
    return nullptr;
}

std::unique_ptr<MetaImporter> MakeMetaImporter(HostKind kind, DocManager& manager) {
    switch (kind) {
    case HostKind::Word:
        return std::make_unique<CWordMetaImporter>(manager);
    case HostKind::Excel:
        return std::make_unique<CExcelMetaImporter>(manager);
    case HostKind::PowerPoint:
        return std::make_unique<CPPMetaImporter>(manager);
    }
    return nullptr;
}

} // namespace corvane::converters
