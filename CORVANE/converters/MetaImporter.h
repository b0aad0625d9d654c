#pragma once
// The meta importer of a conversion: collects the document's structure into a meta-job, submits
// it and prints the document with the job marker, then restores what it changed. This is the
// part the three applications share; CWordMetaImporter, CExcelMetaImporter and CPPMetaImporter
// add their walks and their printing. The wizard drives it (Attach at construction,
// CollectDocumentProperties and GetPageCount for display, CheckPageRange, Prepare, then
// ImportMetaInformation inside the progress dialog).

#include "CORVANE/converters/MetaJobBuilder.h"
#include "CORVANE/converters/PageMap.h"
#include "platform/com/Variant.h"

#include <string>
#include <string_view>

namespace corvane {
class XmlNode;
}

namespace corvane::converters {

class DocManager;
class ProgressSink;

class MetaImporter {
public:
    // Takes the Application and the document manager; derived constructors call Attach.
    explicit MetaImporter(DocManager& manager);
    virtual ~MetaImporter();
    MetaImporter(const MetaImporter&) = delete;
    MetaImporter& operator=(const MetaImporter&) = delete;

    // True when `text` is not empty and holds only digits, blanks, commas and hyphens.
    static bool IsPageRangeText(std::u16string_view text);
    // The full check of a typed page range against GetPageCount; shows MsgPageRange (warning)
    // when the text is empty, a number is out of range or a part has more than two numbers.
    // A piece that is not all digits gives false without a message.
    bool CheckPageRange(std::u16string_view text);

    // Pages (Word), printed pages (Excel) or slides (PowerPoint).
    virtual int GetPageCount() = 0;
    // Takes the document from the document manager and saves the state to restore.
    virtual void Attach();
    // Fills DocumentProperties from the document's built-in properties and the active profile.
    // False when the progress sink cancelled.
    virtual bool CollectDocumentProperties();
    // Copies the active profile into the meta-job and asks for the PDF passwords; importers add
    // their page choice and page map. False when the user cancelled (the wizard stays open).
    virtual bool Prepare();
    // The run with `sink`: collect, choose and check the output path, submit, print, restore.
    // True when it completed, false when it was cancelled or could not start (no document or no
    // sink). A failure inside the run ends it (nothing is printed after it), is written to the
    // debugger output and kept in RunError(); the run then counts as completed.
    virtual bool ImportMetaInformation(ProgressSink* sink) = 0;
    // Puts back what Attach saved and switches screen updating on.
    virtual void RestoreView() = 0;
    // Switches the application's screen updating off.
    virtual void FreezeView() = 0;

    // The page range typed in the wizard (or given to an unattended run).
    const std::u16string& PageRangeText() const { return pageRange_; }
    void SetPageRangeText(std::u16string text) { pageRange_ = std::move(text); }

    MetaJobBuilder& MetaJob() { return *metaJob_; }
    const PageMap& Pages() const { return pageMap_; }
    // The text of the failure that ended the last run; empty when it completed or was cancelled.
    const std::string& RunError() const { return runError_; }
    // The output path the last run stored in the meta-job; empty before a run reached it.
    const std::u16string& SubmittedPdfPath() const { return submittedPath_; }

protected:
    // The application element of the importer ("Word", "Excel" or "PowerPoint").
    virtual std::string_view ApplicationElement() const = 0;
    // The active profile (the wizard's working copy) and an integer of its application element
    // (MSO\<application>); 0 when missing.
    XmlNode& Profile() const;
    int ProfileValue(std::string_view attribute) const;
    // Asks the sink whether to go on; true outside a run.
    bool Tick();
    bool Step(double fraction);
    // A fresh meta-job (each run starts from the skeleton).
    void ResetMetaJob();
    // The output path of the run: the one set on the document manager, else DefaultPdfPath of
    // the document; checked for writing (OutputNaming.h EnsureWritable, asking through the sink)
    // and stored in the meta-job.
    void SetOutputPathChecked();
    // Submits the meta-job (MetaJobBuilder::Submit).
    void SubmitMetaJob();
    // The virtual printer's name (asked once per process) and the profile's resolution told to
    // the service.
    std::u16string VirtualPrinter() const;
    void TellPrinterResolution() const;
    // Runs `body` with the failure handling of ImportMetaInformation: an exception is written to
    // the debugger output as `message` and kept in RunError(); the run then counts as completed.
    template <class Body> bool GuardedRun(std::u16string_view message, Body&& body);
    void RecordFailure(std::u16string_view message, const std::exception* failure);

    DocManager& manager_;
    com::ComPtr<com::IDispatch> application_;
    com::ComPtr<com::IDispatch> document_;
    std::unique_ptr<MetaJobBuilder> metaJob_;
    ProgressSink* sink_ = nullptr;
    std::u16string pageRange_;
    PageMap pageMap_;
    std::string runError_;
    std::u16string submittedPath_;

private:
    bool AskPdfPasswords(int security);
};

template <class Body> bool MetaImporter::GuardedRun(std::u16string_view message, Body&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        RecordFailure(message, &e);
    } catch (...) {
        RecordFailure(message, nullptr);
    }
    return true;
}

// The text of an exception and of the exceptions nested in it, joined by ": ".
std::string DescribeException(const std::exception& e);

} // namespace corvane::converters
