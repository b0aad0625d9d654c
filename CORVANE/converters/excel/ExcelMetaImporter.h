#pragma once
// The Excel meta importer. One worksheet (the active one, or the one chosen in the sheet dialog)
// is converted with its comments, hyperlinks and form controls placed on the printed pages by
// the sheet's page model; the whole workbook is only printed. For printing the window shows the
// page-break preview, headers and footers are blanked (unless the profile keeps them), form
// controls that become PDF fields are hidden, and the job marker is an invisible text box on
// the first printed sheet. Everything is put back afterwards. The walks live in
// ExcelComments.cpp, ExcelLinks.cpp and ExcelFormControls.cpp.

#include "CORVANE/converters/MetaImporter.h"
#include "CORVANE/converters/excel/SheetPageModel.h"

#include <array>
#include <optional>
#include <vector>

namespace corvane::converters {

class CExcelMetaImporter : public MetaImporter {
public:
    enum class Mode { Undecided = 0, Worksheet = 1, Workbook = 2 };

    // Attaches to the document manager's workbook.
    explicit CExcelMetaImporter(DocManager& manager);
    // Puts the workbook's Saved flag back.
    ~CExcelMetaImporter() override;

    // Excel tells no printed page count before printing: always 0.
    int GetPageCount() override { return 0; }
    void Attach() override;
    bool Prepare() override;
    bool ImportMetaInformation(ProgressSink* sink) override;
    void RestoreView() override;
    void FreezeView() override;

    Mode ConversionMode() const { return mode_; }
    const SheetPageModel& PageModel() const { return pageModel_; }

protected:
    std::string_view ApplicationElement() const override { return "Excel"; }

private:
    // The six header and footer texts of one sheet, as they were.
    struct SavedHeaders {
        com::ComPtr<com::IDispatch> pageSetup;
        std::array<com::Variant, 6> texts;
    };
    struct SavedVisibility {
        com::ComPtr<com::IDispatch> control;
        com::Variant visible;
    };

    bool RunSteps();
    bool CollectComments();
    bool CollectLinksInfo();
    void CollectLink(com::IDispatch* hyperlink, bool internalLinks, bool addressLinks);
    bool CollectFormControls();
    // Blanks every sheet's header and footer; false when the sink cancelled.
    bool BlankHeadersAndFooters();
    void Print(const std::u16string& marker);
    void PrintObject(com::IDispatch* printable);
    // The invisible text box holding the marker, on `sheet`.
    com::ComPtr<com::IDispatch> DrawMarker(com::IDispatch* sheet, const std::u16string& marker);
    // The sheet the whole workbook's printout begins with: the first visible one.
    com::ComPtr<com::IDispatch> FirstPrintedSheet();
    // Everything the run changed, put back; a failure is reported to the debugger output only.
    void Restore();
    // The view Prepare changed, put back (also when Prepare did not go through).
    void RestoreWindowView();
    // The date of a comment: the workbook's last save, or now for a workbook never saved.
    double CommentDate();

    Mode mode_ = Mode::Undecided;
    com::ComPtr<com::IDispatch> worksheet_;
    com::ComPtr<com::IDispatch> selection_;
    std::optional<bool> saved_;
    std::optional<com::Variant> savedView_;
    SheetPageModel pageModel_;
    std::vector<SavedHeaders> savedHeaders_;
    std::vector<SavedVisibility> savedVisibility_;
    std::u16string savedPrinter_;
};

} // namespace corvane::converters
