#pragma once
// What the Word importer's steps share when they talk to Word: Word's own constants, and the
// objects Word hands out held while they are used (Word may make a new object on every access,
// which lives only as long as someone holds it).

#include "platform/com/Automation.h"
#include "platform/com/RefCounted.h"

#include <string_view>

namespace corvane::converters::word {

// WdInformation.
constexpr int wdActiveEndAdjustedPageNumber = 1;
constexpr int wdActiveEndSectionNumber = 2;
constexpr int wdActiveEndPageNumber = 3;
constexpr int wdHorizontalPositionRelativeToPage = 5;
constexpr int wdVerticalPositionRelativeToPage = 6;
// WdUnits.
constexpr int wdCharacter = 1;
constexpr int wdLine = 5;
constexpr int wdStory = 6;
// WdCollapseDirection.
constexpr int wdCollapseEnd = 0;
// WdHyperlinkType.
constexpr int wdTypeTextRange = 0;
// WdFieldType of the legacy form fields.
constexpr int wdFieldFormTextInput = 70;
constexpr int wdFieldFormCheckBox = 71;
constexpr int wdFieldFormDropDown = 83;
// WdRevisionType.
constexpr int wdRevisionInsert = 1;
constexpr int wdRevisionDelete = 2;
constexpr int wdRevisionReplace = 9;

// The object a member answered, held. Throws when Word answered something else.
com::ComPtr<com::IDispatch> Object(const com::Variant& value);
// The object-valued property `name` of `object`, held.
com::ComPtr<com::IDispatch> ObjectProperty(com::IDispatch* object, std::u16string_view name);

// A collection's Count and its item `index` (1-based), held.
int Count(com::IDispatch* collection);
com::ComPtr<com::IDispatch> Item(com::IDispatch* collection, int index);

} // namespace corvane::converters::word
