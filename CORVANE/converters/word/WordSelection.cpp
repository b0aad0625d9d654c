/*
 * Wraps Word's Selection object through late-bound property gets, puts and method calls. Nearly
 * every method is a single call on the Selection held since construction; FontMetrics and
 * LineHeightAt combine several. The state they all share is Word's own selection, so a caller must
 * place it first (Select, SetPosition, the moves) and only then read Page, X, Y or FontMetrics,
 * which describe wherever it now stands. LineHeightAt walks the selection across one line,
 * measuring the font at each character.
 */
#include "CORVANE/converters/word/WordSelection.h"

#include "CORVANE/converters/word/WordAutomation.h"
#include "platform/gdi/DeviceContext.h"

#include <algorithm>

namespace corvane::converters::word {

namespace {

constexpr uint8_t kPitchAndFamily = 32; // FF_SWISS with the default pitch

// Negative positions are clamped to 0 before the unsigned conversion, so -5 is sent as 0 rather
// than wrapping to a huge value.
com::Variant Position(int32_t position) {
    return com::Variant(static_cast<uint32_t>(std::max(position, 0)));
}

} // namespace

// Selection is read once here; every later call goes to the object obtained now.
WordSelection::WordSelection(com::IDispatch* application)
    : selection_(ObjectProperty(application, u"Selection")) {}

void WordSelection::Select(com::IDispatch* range) {
    com::CallMethod(range, u"Select");
}

void WordSelection::SetStart(int32_t position) {
    com::PutProperty(selection_.get(), u"Start", Position(position));
}

void WordSelection::SetEnd(int32_t position) {
    com::PutProperty(selection_.get(), u"End", Position(position));
}

// Both ends get the same value, giving an empty selection; a negative position collapses it at 0.
void WordSelection::SetPosition(int32_t position) {
    SetStart(position);
    SetEnd(position);
}

int32_t WordSelection::Start() const {
    return com::GetProperty(selection_.get(), u"Start").ToI4();
}

int32_t WordSelection::End() const {
    return com::GetProperty(selection_.get(), u"End").ToI4();
}

int WordSelection::Information(int what) const {
    return com::GetProperty(selection_.get(), u"Information", {com::Variant(what)}).ToI4();
}

int WordSelection::Page() const {
    return Information(wdActiveEndPageNumber);
}

double WordSelection::X() const {
    return com::GetProperty(selection_.get(), u"Information",
                            {com::Variant(wdHorizontalPositionRelativeToPage)})
        .ToR8();
}

double WordSelection::Y() const {
    return com::GetProperty(selection_.get(), u"Information",
                            {com::Variant(wdVerticalPositionRelativeToPage)})
        .ToR8();
}

void WordSelection::Collapse(int direction) {
    com::CallMethod(selection_.get(), u"Collapse", {com::Variant(direction)});
}

void WordSelection::MoveRight() {
    com::CallMethod(selection_.get(), u"MoveRight", {com::Variant(wdCharacter), com::Variant(1)});
}

void WordSelection::MoveLeft() {
    com::CallMethod(selection_.get(), u"MoveLeft", {com::Variant(wdCharacter), com::Variant(1)});
}

void WordSelection::HomeKey(int unit) {
    com::CallMethod(selection_.get(), u"HomeKey", {com::Variant(unit)});
}

void WordSelection::EndKey(int unit) {
    com::CallMethod(selection_.get(), u"EndKey", {com::Variant(unit)});
}

// Walks the text from its end. For text ending in two characters below 32, MoveLeft runs twice and
// stops at the first visible character; empty text moves nothing.
void WordSelection::MoveLeftOverTrailingControls(std::u16string_view text) {
    for (auto c = text.rbegin(); c != text.rend() && *c < 32; ++c)
        MoveLeft();
}

// A new font and screen-compatible context are built on every call, so measuring many characters
// costs one font creation each.
gdi::TextMetrics WordSelection::FontMetrics() const {
    const auto font = ObjectProperty(selection_.get(), u"Font");
    gdi::LogFont logFont;
    // The size is truncated, then negated: Size 10.5 gives height -10, which in GDI's convention
    // asks for that character height rather than cell height.
    logFont.height = -static_cast<int32_t>(com::GetProperty(font.get(), u"Size").ToR8());
    logFont.weight = gdi::FW_DONTCARE;
    // Any nonzero Italic or Underline value, including Word's various underline styles, becomes 1.
    logFont.italic = com::GetProperty(font.get(), u"Italic").ToI4() != 0 ? 1 : 0;
    logFont.underline = com::GetProperty(font.get(), u"Underline").ToI4() != 0 ? 1 : 0;
    logFont.charSet = gdi::DEFAULT_CHARSET;
    logFont.pitchAndFamily = kPitchAndFamily;
    logFont.faceName = com::GetProperty(font.get(), u"Name").ToString();
    gdi::DeviceContext context = gdi::DeviceContext::screenCompatible();
    context.selectFont(gdi::Font(logFont));
    return context.textMetrics();
}

int32_t WordSelection::LineHeightAt(int32_t position) {
    SetPosition(position);
    // The collapsed selection is moved on one character before the line is found.
    SetPosition(position + 1);
    HomeKey(wdLine);
    const int32_t lineStart = Start();
    // Start is read after EndKey because the collapsed selection's start is the line end.
    EndKey(wdLine);
    const int32_t lineEnd = Start();
    int32_t height = 0;
    SetPosition(lineStart);
    // Stops past lineEnd, or when MoveRight left Start unchanged, so the loop ends even at the
    // document's end. For a line from 100 to 103, positions 100 to 103 are measured and 104 stops
    // it; the first pass always runs, since lineStart is at most lineEnd.
    for (int32_t at = lineStart, previous = -1; at <= lineEnd && at != previous; previous = at, at = Start()) {
        height = std::max(height, FontMetrics().height);
        MoveRight();
    }
    SetPosition(lineEnd);
    return height;
}

} // namespace corvane::converters::word
