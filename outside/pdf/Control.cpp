/*
 * Holds the state and appearance drawing for form controls. Each DrawAppearance clears
 * appearances_, asks the canvas to draw one picture per state name, and stores (state name, id)
 * pairs for FormWriter to read when saving. Toggle buttons stamp each switch-on with a number from
 * a shared counter, so the latest one in a radio group can be found. List and combo boxes work out
 * their stored value from the current item, or from typed text.
 */
#include "outside/pdf/Control.h"

#include <atomic>

#include "outside/pdf/detail/AppearanceCanvas.h"
#include "outside/pdf/detail/FieldLook.h"
#include "outside/pdf/detail/Strings.h"

namespace pdf {

namespace {
// A single counter is shared by every toggle button. Because it starts at 0, a switchedOn_ of 0
// means the button was never switched on, and the first switch-on gets 1.
std::atomic<uint64_t> switchOnCounter{0};
}

void CPDFControl::SetRect(const CRectF& rect, int)
{
    rect_ = rect;
}

void CPDFPushButton::SetCaption(int state, const std::u16string& caption)
{
    // States outside 0..2 are ignored when setting, and read as the normal caption.
    if (state >= 0 && state < 3)
        captions_[state] = caption;
}

const std::u16string& CPDFPushButton::GetCaption(int state) const
{
    return captions_[state >= 0 && state < 3 ? state : 0];
}

void CPDFPushButton::DrawAppearance(detail::AppearanceCanvas& canvas)
{
    // Clearing first keeps a second drawing from adding duplicate state entries.
    appearances_.clear();
    const double w = rect_.Width(), h = rect_.Height();
    const std::string normal = detail::utf8(captions_[pdfStateNormal]);
    auto caption = [&](int state) {
        // An empty rollover or down caption shows the normal caption instead.
        return captions_[state].empty() ? normal : detail::utf8(captions_[state]);
    };
    appearances_.emplace_back("N", canvas.add(w, h, [&](cairo_t* cr) {
        detail::drawButton(cr, w, h, normal, false);
    }));
    appearances_.emplace_back("R", canvas.add(w, h, [&](cairo_t* cr) {
        detail::drawButton(cr, w, h, caption(pdfStateRollover), false);
    }));
    // Only the down state is drawn pressed.
    appearances_.emplace_back("D", canvas.add(w, h, [&](cairo_t* cr) {
        detail::drawButton(cr, w, h, caption(pdfStateDown), true);
    }));
}

void CPDFToggleButton::SetState(int state)
{
    CPDFControl::SetState(state);
    // Switching off keeps the old stamp. If A is switched on and then B, they get 1 and 2, so B is
    // the later one.
    if (state)
        switchedOn_ = ++switchOnCounter;
}

void CPDFToggleButton::DrawAppearance(detail::AppearanceCanvas& canvas)
{
    appearances_.clear();
    const double w = rect_.Width(), h = rect_.Height();
    const bool radio = type_ == pdfRadioButton;
    // "on" is only a placeholder name; onState_ is fixed when saving.
    appearances_.emplace_back("on", canvas.add(w, h, [&](cairo_t* cr) {
        detail::drawToggle(cr, w, h, radio, true);
    }));
    appearances_.emplace_back("Off", canvas.add(w, h, [&](cairo_t* cr) {
        detail::drawToggle(cr, w, h, radio, false);
    }));
}

void CPDFEditBox::DrawAppearance(detail::AppearanceCanvas& canvas)
{
    appearances_.clear();
    const double w = rect_.Width(), h = rect_.Height();
    const std::string text = detail::utf8(value_);
    appearances_.emplace_back("N", canvas.add(w, h, [&](cairo_t* cr) {
        // The box is drawn multi-line when the flag is set or the text has a carriage return or
        // line feed.
        detail::drawTextField(cr, w, h, text, flags_ & pdfFlagMultiline ||
                                                  text.find_first_of("\r\n") != std::string::npos);
    }));
}

void CPDFChoice::InsertItem(int index, const std::u16string& text, const std::u16string& exportValue)
{
    Item item{text, exportValue};
    // With 3 items, index 1 inserts before the second item, while 3 or -1 appends.
    if (index < 0 || static_cast<size_t>(index) >= items_.size())
        items_.push_back(std::move(item));
    else
        items_.insert(items_.begin() + index, std::move(item));
}

std::u16string CPDFChoice::CurrentValue() const
{
    // A selection outside the item list has no value and gives an empty string.
    if (current_ < 0 || static_cast<size_t>(current_) >= items_.size())
        return {};
    const Item& item = items_[static_cast<size_t>(current_)];
    return item.exportValue.empty() ? item.text : item.exportValue;
}

void CPDFChoice::DrawAppearance(detail::AppearanceCanvas& canvas)
{
    appearances_.clear();
    const double w = rect_.Width(), h = rect_.Height();
    std::vector<std::string> lines;
    for (const Item& item : items_)
        lines.push_back(detail::utf8(item.text));
    // An out-of-range selection is drawn with nothing highlighted.
    const int selected = current_ >= 0 && static_cast<size_t>(current_) < items_.size() ? current_ : -1;
    appearances_.emplace_back("N", canvas.add(w, h, [&](cairo_t* cr) {
        detail::drawListBox(cr, w, h, lines, selected);
    }));
}

std::u16string CPDFComboBox::CurrentValue() const
{
    // Typed text takes precedence over the chosen item.
    return value_.empty() ? CPDFChoice::CurrentValue() : value_;
}

void CPDFComboBox::DrawAppearance(detail::AppearanceCanvas& canvas)
{
    appearances_.clear();
    const double w = rect_.Width(), h = rect_.Height();
    // The shown text: the typed value, else the current item's text.
    std::u16string shown = GetValue();
    if (shown.empty() && current_ >= 0 && static_cast<size_t>(current_) < items_.size())
        shown = items_[static_cast<size_t>(current_)].text;
    const std::string text = detail::utf8(shown);
    appearances_.emplace_back("N", canvas.add(w, h, [&](cairo_t* cr) {
        detail::drawComboBox(cr, w, h, text);
    }));
}

} // namespace pdf
