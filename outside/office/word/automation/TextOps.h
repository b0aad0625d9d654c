#pragma once
// What ranges and the selection have in common: their text, where they are printed
// (Information), and the moves of the selection by characters, words, lines and stories.

#include <string>

#include "outside/office/word/automation/WordSession.h"
#include "platform/com/Variant.h"

namespace corvane::office::word {

// WdInformation values the host answers.
inline constexpr int32_t kInfoAdjustedPageNumber = 1;
inline constexpr int32_t kInfoSectionNumber = 2;
inline constexpr int32_t kInfoPageNumber = 3;
inline constexpr int32_t kInfoPagesInDocument = 4;
inline constexpr int32_t kInfoHorizontalOnPage = 5;
inline constexpr int32_t kInfoVerticalOnPage = 6;
inline constexpr int32_t kInfoHorizontalInText = 7;
inline constexpr int32_t kInfoVerticalInText = 8;
inline constexpr int32_t kInfoColumnNumber = 9;
inline constexpr int32_t kInfoLineNumber = 10;
inline constexpr int32_t kInfoWithinTable = 12;

// WdUnits values the host moves by.
inline constexpr int32_t kUnitCharacter = 1;
inline constexpr int32_t kUnitWord = 2;
inline constexpr int32_t kUnitParagraph = 4;
inline constexpr int32_t kUnitLine = 5;
inline constexpr int32_t kUnitStory = 6;

// WdCollapseDirection.
inline constexpr int32_t kCollapseEnd = 0;
inline constexpr int32_t kCollapseStart = 1;

std::u16string spanText(const OpenDocument& doc, TextSpan span);
// Information(type) of a span; `startActive` says which end is the active one.
com::Variant spanInformation(OpenDocument& doc, TextSpan span, bool startActive, int32_t type);

// Moves the selection right (count > 0) or left by characters or words, as the arrow keys do:
// a selection that is not collapsed collapses towards the move first, which counts as one move.
// With `extend` its active end moves instead. Returns how many units it moved.
int32_t moveSelection(OpenDocument& doc, int32_t unit, int32_t count, bool extend);
// HomeKey and EndKey: to the start or end of the line or the story.
int32_t homeEndSelection(OpenDocument& doc, int32_t unit, bool end, bool extend);

} // namespace corvane::office::word
