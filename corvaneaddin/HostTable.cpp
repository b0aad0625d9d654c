/*
 * Holds the per-host row table and identifies a host from its Application's Name.
 */
#include "corvaneaddin/HostTable.h"

#include "platform/com/Automation.h"
#include "platform/com/ComError.h"

namespace corvane::addin {

namespace {

// RowOf indexes this array by the enum value, so the rows must stay in HostKind order: Word 0,
// Excel 1, PowerPoint 2.
const HostRow kRows[] = {
    {HostKind::Word, kToolbarName, kButtonCaption, 201, u"Menu Bar", "Word"},
    {HostKind::Excel, kToolbarName, kButtonCaption, 202, u"Worksheet Menu Bar", "Excel"},
    {HostKind::PowerPoint, kToolbarName, kButtonCaption, 205, u"Menu Bar", "PowerPoint"},
};

} // namespace

const HostRow& RowOf(HostKind kind) {
    return kRows[static_cast<int>(kind)];
}

std::optional<HostKind> HostKindOf(com::IDispatch* application) {
    if (!application) return std::nullopt;
    std::u16string name;
    try {
        const com::Variant value = com::GetProperty(application, u"Name");
        if (value.vt() != com::VT_BSTR) return std::nullopt;
        name = value.bstr();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (name == u"Microsoft Word") return HostKind::Word;
    if (name == u"Microsoft Excel") return HostKind::Excel;
    if (name == u"Microsoft PowerPoint") return HostKind::PowerPoint;
    return std::nullopt;
}

} // namespace corvane::addin
