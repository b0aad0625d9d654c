#pragma once
// A document open in the host: the model, its layout (made again after every change, when it is
// next asked for) and the changes that can be undone. Every change is one undo step that keeps
// what it touched as it was before (a story, the shapes, the settings, the saved flag), so an
// undo puts the document back exactly, and undoing every step gives the document as it was
// opened, Saved included.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "outside/office/word/layout/PageLayout.h"
#include "outside/office/word/model/WordDocument.h"

namespace corvane::office::word {

class EditableDocument {
public:
    explicit EditableDocument(WordDocument doc) : doc_(std::move(doc)) {}

    const WordDocument& doc() const { return doc_; }
    // The layout of the document as it is now.
    const DocumentLayout& layout();
    int pageCount() { return static_cast<int>(layout().pages.size()); }

    bool saved = true;
    // Who edits, for revisions recorded while changes are tracked.
    std::u16string userName = u"corvane";

    // Undo.
    bool undo();
    void clearUndo() { undo_.clear(); }
    size_t undoSteps() const { return undo_.size(); }

    // Whether text of the main story may be changed (the document is not protected).
    bool editable() const { return doc_.settings.protection == kNoProtection; }

    // Changes. Stories are indexes into doc().stories; positions are clamped to the story.
    // Removes [start, end) but never the story's last paragraph mark; with changes tracked the
    // text is marked deleted instead. Returns the removed text.
    std::u16string erase(uint32_t story, uint32_t start, uint32_t end);
    // Inserts text; `format` nothing: the format at the insertion point.
    void insert(uint32_t story, uint32_t pos, std::u16string_view text,
                std::optional<uint32_t> format = std::nullopt);
    // Replaces [start, end) with `text` in one step (typing over a selection); returns where the
    // new text ends.
    uint32_t replace(uint32_t story, uint32_t start, uint32_t end, std::u16string_view text);
    void formatCharacters(uint32_t story, uint32_t start, uint32_t end,
                          const std::function<void(CharFormat&)>& change);
    void setParagraphStyle(uint32_t story, uint32_t start, uint32_t end, const std::u16string& styleId);
    // A text box floating at `anchor` of the main story; returns its shape index.
    uint32_t addTextBox(uint32_t anchor, double left, double top, double width, double height);
    void setShapeFillVisible(uint32_t shape, bool visible);
    void setShapeLineVisible(uint32_t shape, bool visible);
    void setTrackRevisions(bool on);
    void removeProtection();
    // Switches page numbers of a table of contents on or off (its entries change accordingly).
    void setTocPageNumbers(uint32_t toc, bool on);
    void setCheckBox(uint32_t field, bool checked);

    // A new empty story outside the document's text (a header to type into on a page that has
    // none); it is printed nowhere and is no undo step.
    uint32_t scratchStory(StoryType type);

    // The character format new text gets at a position (the character before it, or the
    // paragraph's first at the start of a paragraph).
    uint32_t formatAt(uint32_t story, uint32_t pos) const;

private:
    struct Snapshot {
        std::optional<std::pair<uint32_t, Story>> story;
        size_t storyCount = 0;
        std::optional<std::vector<Shape>> shapes;
        std::optional<Settings> settings;
        bool saved = true;
    };
    Snapshot begin(std::optional<uint32_t> story, bool shapes = false, bool settings = false) const;
    void commit(Snapshot s);

    WordDocument doc_;
    std::optional<DocumentLayout> layout_;
    std::vector<Snapshot> undo_;
};

} // namespace corvane::office::word
