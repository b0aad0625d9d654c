#pragma once
// What the importer tests over the Office host's applications share: a folder for the files, the
// service's classes and scripted dialogs served in this process, the document manager and the
// importer under test, running the import and reading the meta-job it handed the service.

#include "CORVANE/converters/ConversionContext.h"
#include "ConverterFixtures.h"
#include "ImportSink.h"
#include "corvane-conv/MetaJobReader.h"
#include "outside/office/testing/PrintedPages.h"
#include "outside/vesk/PrinterRegistry.h"
#include "platform/com/Automation.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace corvane::converters::testing {

inline com::Variant Get(com::IDispatch* object, std::u16string_view name, std::vector<com::Variant> args = {}) {
    return com::GetProperty(object, name, std::move(args));
}
inline com::Variant Get(const com::Variant& object, std::u16string_view name, std::vector<com::Variant> args = {}) {
    return com::GetProperty(object.dispatch(), name, std::move(args));
}
inline com::Variant Item(const com::Variant& collection, int index) {
    return com::CallMethod(collection.dispatch(), u"Item", {com::Variant(index)});
}

// An application's fixture derives from this: it sets `context`, makes `manager` and `importer`
// and opens its document. What it adds (the application, the document, a printer) is made after
// these members and goes before them; its TearDown calls this one before closing the document.
template <class Manager, class Importer>
class ImportFixture : public ::testing::Test {
protected:
    void TearDown() override {
        importer.reset();
        manager.reset();
    }

    // The user's own printer "Office printer", registered beside the virtual one; the importer
    // prints to the virtual one and must leave the user's active.
    static bool RegisterUserPrinter() {
        return vesk::registerPrinter(
            {.name = "Office printer", .guid = "{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}", .notifyClass = ""});
    }

    // Prepares and runs the import with `sink`; true when it completed.
    bool Run(ImportSink& sink) {
        if (!importer->Prepare()) return false;
        return importer->ImportMetaInformation(&sink);
    }
    bool Run() {
        ImportSink sink;
        const bool completed = Run(sink);
        EXPECT_EQ(importer->RunError(), "");
        return completed;
    }

    // The meta-job the service was handed last.
    std::unique_ptr<conv::CMetaJobReader> MetaJob() const {
        if (service.state->metaJobs.empty()) return nullptr;
        return std::make_unique<conv::CMetaJobReader>(service.state->metaJobs.back().second);
    }

    test::TempDir dir;
    FakeService service;
    DialogScript dialogs;
    ConversionContext context;
    std::unique_ptr<Manager> manager;
    std::unique_ptr<Importer> importer;
};

// The same, printing to a test printer "corvane PDF" whose pages are read back as text runs.
template <class Manager, class Importer>
class TestPrinterImportFixture : public ImportFixture<Manager, Importer> {
protected:
    // The pages of the last print job; none before one.
    std::vector<office::testing::PrintedPage> PrintedPages() const {
        const auto jobs = printer.jobs();
        return jobs.empty() ? std::vector<office::testing::PrintedPage>() : jobs.back();
    }

    office::testing::TestPrinter printer{"corvane PDF"};
};

} // namespace corvane::converters::testing
