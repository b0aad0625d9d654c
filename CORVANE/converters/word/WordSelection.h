#pragma once
// Word's Selection as the importer measures with it: put it on a range or a character position,
// ask where it is printed (page, left edge and top of its line), move it, and measure the text
// under it with the screen font Word's font settings make.

#include "platform/com/Interfaces.h"
#include "platform/com/RefCounted.h"
#include "platform/gdi/TextMetrics.h"

#include <cstdint>

namespace corvane::converters::word {

class WordSelection {
public:
    // The Application's current Selection.
    explicit WordSelection(com::IDispatch* application);

    // Selects `range` (its Select method); the selection follows.
    void Select(com::IDispatch* range);
    // Start and End as character positions (passed as VT_UI4).
    void SetStart(int32_t position);
    void SetEnd(int32_t position);
    // A collapsed selection at `position`.
    void SetPosition(int32_t position);
    int32_t Start() const;
    int32_t End() const;

    // Information(3): the page of the active end; Information(5) and (6): the left edge and the
    // top of the line where the selection starts, in points from the page's top-left corner.
    int Page() const;
    double X() const;
    double Y() const;
    int Information(int what) const;

    void Collapse(int direction);
    void MoveRight();
    void MoveLeft();
    void HomeKey(int unit);
    void EndKey(int unit);
    // Moves left once for each character at the end of `text` whose code is below 32, stopping
    // at the first that is not: the place after the last visible character of a range that ends
    // in paragraph marks or cell ends.
    void MoveLeftOverTrailingControls(std::u16string_view text);

    // The text metrics of the screen font made from the selection's Font: height minus Size
    // (whole units), default weight, Italic and Underline, default character set and precision,
    // pitch and family 32, face Name; measured in a memory device context like the screen.
    gdi::TextMetrics FontMetrics() const;

    // The height of the line holding the character at `position`: the largest text-metric
    // height of the screen fonts of the characters from the line's start to its end. The
    // selection is left on the line's end.
    int32_t LineHeightAt(int32_t position);

    com::IDispatch* get() const { return selection_.get(); }

private:
    com::ComPtr<com::IDispatch> selection_;
};

} // namespace corvane::converters::word
