#pragma once
// The Word meta importer: pages counted by Word's pagination, the page choice of the profile
// (all, odd, even, a range asked in the page-range dialog), the run inside the progress dialog
// (undo history cleared first and unwound afterwards, the virtual printer made active, header and
// footer removed for printing when the profile says so) and the printing with the job marker in
// an invisible text box on the first printed page.

#include "CORVANE/converters/MetaImporter.h"

#include <optional>

namespace corvane::converters {

class CWordMetaImporter : public MetaImporter {
public:
    // Attaches to the document manager's document.
    explicit CWordMetaImporter(DocManager& manager);
    // Puts the document's Saved flag back and refreshes the screen.
    ~CWordMetaImporter() override;

    int GetPageCount() override;
    void Attach() override;
    bool Prepare() override;
    bool ImportMetaInformation(ProgressSink* sink) override;
    void RestoreView() override;
    void FreezeView() override;

protected:
    std::string_view ApplicationElement() const override { return "Word"; }

    // The collection between the document properties and the output path (links, outline
    // entries, notes, form fields). False when the sink cancelled.
    virtual bool CollectStructure();

private:
    // The steps of the run between the marker's creation and the print; false when cancelled.
    bool RunSteps(const std::u16string& marker);
    void RemoveHeaderAndFooter();
    void Print(const std::u16string& marker);
    void DrawMarker(const std::u16string& marker, int page);
    // "p%ds%d," for each printed page in output order, without the last comma.
    std::u16string PageList();
    // Undo until Word has nothing left, the printer back, the view back.
    void Restore();

    com::ComPtr<com::IDispatch> selection_;
    std::optional<bool> saved_;
    int32_t selectionStart_ = 0, selectionEnd_ = 0;
    int protectionType_ = -1;
    std::u16string savedPrinter_;
};

} // namespace corvane::converters
