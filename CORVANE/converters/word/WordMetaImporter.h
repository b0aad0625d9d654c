#pragma once
// The Word meta importer: pages counted by Word's pagination, the page choice of the profile
// (all, odd, even, a range asked in the page-range dialog), the run inside the progress dialog
// (undo history cleared first and unwound afterwards, the virtual printer made active, header and
// footer removed for printing when the profile says so), the walk over the document's tables of
// contents, hyperlinks, comments, tracked changes, footnotes, endnotes and form fields with their
// places on the printed pages, and the printing with the job marker in an invisible text box on
// the first printed page. The walks live in WordLinks.cpp, WordNotes.cpp and WordFormFields.cpp.

#include "CORVANE/converters/MetaImporter.h"

#include <optional>
#include <vector>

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
    // One table of contents as the run found it.
    struct TableOfContents {
        int32_t start = 0, end = 0; // its range
        int index = 0;              // 1-based
        int upperLevel = 1;         // UpperHeadingLevel
        bool pageNumbers = false;   // IncludePageNumbers as it was
    };
    // A place on an output page: the page and the point (points from its top-left corner).
    struct PrintedPoint {
        int page = 0;
        double x = 0, y = 0;
    };
    class LinkChoice;

    // The tables of contents; page numbers are switched on where outline entries need them.
    void CollectTablesOfContents();
    // Hyperlinks as links and outline entries; false when the sink cancelled.
    bool CollectLinksInfo();
    void CollectLink(com::IDispatch* hyperlink, const LinkChoice& choice);
    // Where a link into the document goes: its bookmark when that exists and is printed, else
    // the link itself.
    PrintedPoint LinkDestination(com::IDispatch* linkRange, std::u16string_view subAddress,
                                 int linkPage);
    void AddOutlineEntry(com::IDispatch* linkRange, const TableOfContents& toc,
                         const PrintedPoint& destination);
    // Adds a link whose clickable area is the link's text on its first line.
    void AddLink(com::IDispatch* linkRange, const std::u16string* url, const PrintedPoint* destination);
    bool CollectComments();
    bool CollectRevisions();
    bool CollectFootnotes();
    bool CollectFormFields();
    // The output page of the page Information(3) of `range` reports; none when not printed.
    std::optional<int> PrintedPageOf(com::IDispatch* range) const;
    // Where a note's icon goes: the end of `range` before its trailing control characters.
    PrintedPoint NoteAnchor(com::IDispatch* range, int page);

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
    std::vector<TableOfContents> tablesOfContents_;
};

} // namespace corvane::converters
