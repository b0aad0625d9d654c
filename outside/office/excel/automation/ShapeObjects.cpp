// Shapes (text boxes) with their text frame, characters, font, fill and line, and the sheet's form
// controls.

#include <algorithm>

#include "outside/office/common/Members.h"
#include "outside/office/excel/automation/ExcelObjects.h"
#include "platform/text/Utf16.h"

namespace corvane::office::excel {

using platform::toUtf16;

// Looks the box up by name on every call, so a shape object stays valid when other boxes are
// deleted or reordered. It raises Excel's error once its own box is gone.
TextBox& ShapeObject::box() const
{
    for (TextBox& b : h_.model().textBoxes)
        if (b.name == name_)
            return b;
    raiseOfficeError(kExcelError, "The shape has been deleted");
}

std::span<const com::DispatchMember<ShapesObject>> ShapesObject::Members()
{
    using Self = ShapesObject;
    static const std::vector<std::u16string_view> addParams = {u"Orientation", u"Left", u"Top", u"Width", u"Height"};
    static const std::vector<std::u16string_view> indexParam = {u"Index"};
    // AddTextbox reads Left, Top, Width and Height from positions 1 to 4 and leaves Orientation at
    // 0 unread. It clamps negative sizes to zero, appends the box and marks the workbook changed.
    static const com::DispatchMember<Self> members[] = {
        OFFICE_CALL(1, "AddTextbox", com::DISPATCH_METHOD, 5, 5, addParams, {
            Sheet& sheet = self.h_.model();
            int n = int(sheet.textBoxes.size()) + 1;
            auto taken = [&](const std::u16string& name) {
                // Names start at the count plus one and climb past taken ones. With "TextBox 1"
                // and "TextBox 3" present, n starts at 3, finds that name taken and settles on
                // "TextBox 4".
                return std::any_of(sheet.textBoxes.begin(), sheet.textBoxes.end(), [&](const TextBox& b) { return b.name == name; });
            };
            std::u16string name;
            do name = u"TextBox " + toUtf16(std::to_string(n++));
            while (taken(name));
            TextBox box;
            box.name = name;
            box.left = a.R8(1);
            box.top = a.R8(2);
            box.width = std::max(0.0, a.R8(3));
            box.height = std::max(0.0, a.R8(4));
            sheet.textBoxes.push_back(box);
            self.h_.workbook().changed();
            r = objectOf<ShapeObject>(self.h_, name);
        }),
        OFFICE_GET(2, "Count", r = com::Variant(int32_t(self.h_.model().textBoxes.size()))),
        OFFICE_CALL(com::DISPID_VALUE, "Item", com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD, 1, 1, indexParam, {
            const auto& boxes = self.h_.model().textBoxes;
            if (a[0].vt() == com::VT_BSTR) {
                // A string argument matches a box's exact name, first in list order; no match
                // raises the invalid-argument error. Any other argument is read as a 1-based
                // index.
                for (const TextBox& b : boxes)
                    if (b.name == a[0].bstr()) {
                        r = objectOf<ShapeObject>(self.h_, b.name);
                        return com::S_OK;
                    }
                raiseOfficeError(kInvalidArgument, "The item with the specified name wasn't found.");
            }
            const int32_t i = a.I4(0);
            if (i < 1 || size_t(i) > boxes.size()) raiseOfficeError(kInvalidArgument, "The index into the specified collection is out of bounds.");
            r = objectOf<ShapeObject>(self.h_, boxes[size_t(i - 1)].name);
        }),
    };
    // The table is a function-local static, so the returned span stays valid after the call.
    return members;
}

std::span<const com::DispatchMember<ShapeObject>> ShapeObject::Members()
{
    using Self = ShapeObject;
// Expands to a get and a put sharing one dispid. The put marks the workbook changed, so cached
// geometry is rebuilt with the new position or size.
#define SHAPE_NUMBER(id, name, field)                                                              \
    OFFICE_GET(id, name, r = com::Variant(self.box().field)),                                       \
        OFFICE_PUT(id, name, {                                                                      \
            self.box().field = a.R8(0);                                                            \
            self.h_.workbook().changed();                                                          \
        })
    // TextFrame, Delete and Select call box() first so that a deleted shape raises. Child objects
    // hold a ComPtr to this shape, so they also find the box by its name each time.
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Name", r = com::Variant(self.box().name)),
        SHAPE_NUMBER(2, "Left", left),
        SHAPE_NUMBER(3, "Top", top),
        SHAPE_NUMBER(4, "Width", width),
        SHAPE_NUMBER(5, "Height", height),
        OFFICE_GET(6, "TextFrame", {
            self.box();
            r = objectOf<TextFrameObject>(com::ComPtr<ShapeObject>(&self));
        }),
        OFFICE_GET(7, "Fill", r = objectOf<ShapeFormatObject>(com::ComPtr<ShapeObject>(&self), true)),
        OFFICE_GET(8, "Line", r = objectOf<ShapeFormatObject>(com::ComPtr<ShapeObject>(&self), false)),
        OFFICE_CALL(9, "Delete", com::DISPATCH_METHOD, 0, 0, {}, {
            self.box();
            std::erase_if(self.h_.model().textBoxes, [&](const TextBox& b) { return b.name == self.name_; });
            self.h_.workbook().changed();
        }),
        OFFICE_CALL(10, "Select", com::DISPATCH_METHOD, 1, 0, {}, self.box()),
        OFFICE_GET(11, "Type", r = com::Variant(int32_t(17))), // msoTextBox
    };
#undef SHAPE_NUMBER
    return members;
}

std::span<const com::DispatchMember<TextFrameObject>> TextFrameObject::Members()
{
    using Self = TextFrameObject;
    // Characters takes Start and Length by name, and the object it returns addresses the box's
    // whole text.
    static const std::vector<std::u16string_view> charParams = {u"Start", u"Length"};
// Margin puts clamp negative values to zero and mark the workbook changed.
#define FRAME_MARGIN(id, name, field)                                                              \
    OFFICE_GET(id, name, r = com::Variant(self.shape_->box().field)),                               \
        OFFICE_PUT(id, name, {                                                                      \
            self.shape_->box().field = std::max(0.0, a.R8(0));                                     \
            self.shape_->handle().workbook().changed();                                            \
        })
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "AutoSize", r = com::Variant::Bool(self.shape_->box().autoSize)),
        OFFICE_PUT(1, "AutoSize", {
            self.shape_->box().autoSize = a.Bool(0);
            self.shape_->handle().workbook().changed();
        }),
        OFFICE_CALL(2, "Characters", com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, 2, 0, charParams,
                   r = objectOf<CharactersObject>(self.shape_)),
        OFFICE_GET(3, "AutoMargins", r = com::Variant::Bool(false)),
        OFFICE_PUT(3, "AutoMargins", {
            if (a.Bool(0)) {
                // Turning AutoMargins on sets 7.2 left and right and 3.6 top and bottom; passing
                // false leaves the margins as they are.
                TextBox& b = self.shape_->box();
                b.marginLeft = b.marginRight = 7.2;
                b.marginTop = b.marginBottom = 3.6;
            }
        }),
        FRAME_MARGIN(4, "MarginLeft", marginLeft),
        FRAME_MARGIN(5, "MarginRight", marginRight),
        FRAME_MARGIN(6, "MarginTop", marginTop),
        FRAME_MARGIN(7, "MarginBottom", marginBottom),
    };
#undef FRAME_MARGIN
    return members;
}

std::span<const com::DispatchMember<CharactersObject>> CharactersObject::Members()
{
    using Self = CharactersObject;
    // Count is the text's length in UTF-16 code units, so a character outside the basic plane
    // counts as two.
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Text", r = com::Variant(self.shape_->box().text)),
        OFFICE_PUT(1, "Text", {
            self.shape_->box().text = a.Str(0);
            self.shape_->handle().workbook().changed();
        }),
        OFFICE_GET(2, "Font", r = objectOf<CharactersFontObject>(self.shape_)),
        OFFICE_GET(3, "Count", r = com::Variant(int32_t(self.shape_->box().text.size()))),
    };
    return members;
}

std::span<const com::DispatchMember<CharactersFontObject>> CharactersFontObject::Members()
{
    using Self = CharactersFontObject;
    // Size accepts 1 to 409. The test is negated, so a NaN, which fails both comparisons, is
    // refused too. ColorIndex reads back the first palette index from 1 to 56 whose colour equals
    // the box's, or 1 when none does. A Color put keeps the low 24 bits, so 0x01FF0000 becomes
    // 0xFF0000.
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Size", r = com::Variant(self.shape_->box().fontSize)),
        OFFICE_PUT(1, "Size", {
            const double size = a.R8(0);
            if (!(size >= 1 && size <= 409)) raiseOfficeError(kExcelError, "Unable to set the Size property of the Font class");
            self.shape_->box().fontSize = size;
        }),
        OFFICE_GET(2, "ColorIndex", {
            const Color c = self.shape_->box().color;
            int32_t index = 1;
            for (int i = 1; i <= 56; ++i)
                if (paletteColor(i) == c) { index = i; break; }
            r = com::Variant(index);
        }),
        OFFICE_PUT(2, "ColorIndex", {
            const int32_t i = a.I4(0);
            if (i < 1 || i > 56) raiseOfficeError(kExcelError, "Unable to set the ColorIndex property of the Font class");
            self.shape_->box().color = paletteColor(i);
        }),
        OFFICE_GET(3, "Color", r = com::Variant(double(self.shape_->box().color))),
        OFFICE_PUT(3, "Color", self.shape_->box().color = Color(a.UI4(0) & 0xFFFFFF)),
        OFFICE_GET(4, "Name", r = com::Variant(self.shape_->box().fontName)),
        OFFICE_PUT(4, "Name", self.shape_->box().fontName = a.Str(0)),
    };
    return members;
}

std::span<const com::DispatchMember<ShapeFormatObject>> ShapeFormatObject::Members()
{
    using Self = ShapeFormatObject;
    // Visible reads the fill or the line flag, as chosen by fill_, as -1 or 0. A put takes any
    // nonzero number as on.
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Visible", {
            const TextBox& b = self.shape_->box();
            r = com::Variant(int32_t((self.fill_ ? b.filled : b.lined) ? -1 : 0)); // msoTrue, msoFalse
        }),
        OFFICE_PUT(1, "Visible", {
            TextBox& b = self.shape_->box();
            (self.fill_ ? b.filled : b.lined) = a.I4(0) != 0;
            self.shape_->handle().workbook().changed();
        }),
    };
    return members;
}

FormControl& ControlObject::control() const
{
    // Resolves the position among controls of this kind on each call. If controls of the kind have
    // been removed and the position is past the end, Excel's error is raised.
    const auto list = controlsOfKind(h_.model(), kind_);
    if (index_ >= list.size())
        raiseOfficeError(kExcelError, "The control no longer exists");
    return h_.model().controls[list[index_]];
}

std::span<const com::DispatchMember<ControlsObject>> ControlsObject::Members()
{
    using Self = ControlsObject;
    static const std::vector<std::u16string_view> indexParam = {u"Index"};
    static const com::DispatchMember<Self> members[] = {
        OFFICE_CALL(com::DISPID_VALUE, "Item", com::DISPATCH_PROPERTYGET | com::DISPATCH_METHOD, 1, 1, indexParam, {
            const auto list = controlsOfKind(self.h_.model(), self.kind_);
            if (a[0].vt() == com::VT_BSTR) {
                // A string index is matched against names in collection order and yields that
                // position; a number is 1-based. Either way, a miss raises Excel's error.
                for (size_t i = 0; i < list.size(); ++i)
                    if (self.h_.model().controls[list[i]].name == a[0].bstr()) {
                        r = objectOf<ControlObject>(self.h_, self.kind_, i);
                        return com::S_OK;
                    }
                raiseOfficeError(kExcelError, "Unable to get the Item property");
            }
            const int32_t i = a.I4(0);
            if (i < 1 || size_t(i) > list.size()) raiseOfficeError(kExcelError, "Unable to get the Item property");
            r = objectOf<ControlObject>(self.h_, self.kind_, size_t(i - 1));
        }),
        OFFICE_GET(1, "Count", r = com::Variant(int32_t(controlsOfKind(self.h_.model(), self.kind_).size()))),
    };
    return members;
}

std::span<const com::DispatchMember<ControlObject>> ControlObject::Members()
{
    using Self = ControlObject;
    // Value maps a check box's or option button's stored state to Excel's constants: 1 gives xlOn,
    // 2 gives xlMixed, anything else xlOff. Other kinds return the stored number as it is. Left
    // and Top come from the sheet geometry of the from anchor. Width and Height are the
    // differences to the to anchor, clamped at zero.
    static const com::DispatchMember<Self> members[] = {
        OFFICE_GET(1, "Visible", r = com::Variant::Bool(self.control().visible)),
        OFFICE_PUT(1, "Visible", {
            FormControl& c = self.control();
            const bool v = a.Bool(0);
            if (c.visible != v) {
                // Only a real change bumps the version, so setting a control to its current
                // visibility leaves the cached geometry and the saved flag untouched.
                c.visible = v;
                self.h_.workbook().changed();
            }
        }),
        OFFICE_GET(com::DISPID_VALUE, "Value", {
            const FormControl& c = self.control();
            if (c.kind == FormControl::Kind::CheckBox || c.kind == FormControl::Kind::OptionButton)
                r = com::Variant(int32_t(c.value == 1 ? xlOn : c.value == 2 ? xlMixed : xlOff));
            else
                r = com::Variant(int32_t(c.value));
        }),
        OFFICE_GET(2, "Caption", r = com::Variant(self.control().caption)),
        OFFICE_GET(3, "Text", {
            const FormControl& c = self.control();
            r = com::Variant(c.kind == FormControl::Kind::DropDown || c.kind == FormControl::Kind::ListBox ? c.text
                             : c.kind == FormControl::Kind::EditBox                                     ? c.text
                                                                                                         : c.caption);
        }),
        OFFICE_GET(4, "Index", r = com::Variant(int32_t(self.index_ + 1))),
        OFFICE_GET(5, "GroupBox", {
            // The group box whose frame holds the option button's top-left corner.
            const FormControl& c = self.control();
            const SheetGeometry& g = self.h_.geometry();
            const double x = g.left(c.from), y = g.top(c.from);
            const auto boxes = controlsOfKind(self.h_.model(), FormControl::Kind::GroupBox);
            for (size_t i = 0; i < boxes.size(); ++i) {
                // Containment is inclusive on all four edges and is measured at the option
                // button's top-left anchor. The first group box in collection order that holds it
                // wins, so a corner lying exactly on a box's right edge still counts.
                const FormControl& box = self.h_.model().controls[boxes[i]];
                if (x >= g.left(box.from) && x <= g.left(box.to) && y >= g.top(box.from) && y <= g.top(box.to)) {
                    r = objectOf<ControlObject>(self.h_, FormControl::Kind::GroupBox, i);
                    return com::S_OK;
                }
            }
            raiseOfficeError(kExcelError, "Unable to get the GroupBox property of the OptionButton class");
        }),
        OFFICE_GET(6, "ListFillRange", r = com::Variant(self.control().listFillRange)),
        OFFICE_GET(7, "Left", r = com::Variant(self.h_.geometry().left(self.control().from))),
        OFFICE_GET(8, "Top", r = com::Variant(self.h_.geometry().top(self.control().from))),
        OFFICE_GET(9, "Width", {
            const FormControl& c = self.control();
            const SheetGeometry& g = self.h_.geometry();
            r = com::Variant(std::max(0.0, g.left(c.to) - g.left(c.from)));
        }),
        OFFICE_GET(10, "Height", {
            const FormControl& c = self.control();
            const SheetGeometry& g = self.h_.geometry();
            r = com::Variant(std::max(0.0, g.top(c.to) - g.top(c.from)));
        }),
        OFFICE_GET(11, "Name", r = com::Variant(self.control().name)),
        OFFICE_GET(12, "LinkedCell", r = com::Variant(self.control().linkedCell)),
        OFFICE_GET(13, "PrintObject", r = com::Variant::Bool(self.control().printed)),
    };
    return members;
}

} // namespace corvane::office::excel
