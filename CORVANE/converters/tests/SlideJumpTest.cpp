// The slide a link's sub-address names, in each form PowerPoint writes.

#include "CORVANE/converters/powerpoint/SlideJump.h"

#include "platform/text/Utf16.h"

#include <gtest/gtest.h>

using namespace corvane::converters;

TEST(SlideJump, EverySubAddressFormNamesItsSlide) {
    const struct {
        const char16_t* subAddress;
        int current, first; // the slide the link is on, the first slide's number (of 5 slides)
        std::optional<int> slide;
    } cases[] = {
        {u"256,2,Second slide", 3, 1, 2},
        {u"257,4,Version 2.0", 3, 1, 4}, // a full stop in the title
        {u"-1,-1,FIRST", 3, 1, 1},
        {u"-1,-1,LAST", 3, 1, 5},
        {u"-1,-1,NEXT", 3, 1, 4},
        {u"-1,-1,PREV", 3, 1, 2},
        {u"-1,-1,NEXT", 5, 1, 5}, // the next slide of the last is the last itself
        {u"-1,-1,PREV", 1, 1, 1},
        {u"-1,-1,ENDSHOW", 3, 1, std::nullopt},
        {u"3.Third slide", 1, 1, 3},    // by the number shown on it
        {u"3.Third slide", 1, 0, 4},    // numbering from 0
        {u"12.Notes, part 1, again", 1, 10, 3},
        {u"256,3", 1, 1, 3}, // one comma: the number after it
        {u"256,", 1, 1, std::nullopt},
        {u"", 1, 1, std::nullopt},
        {u"Sheet!A1", 1, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(corvane::platform::toUtf8(c.subAddress));
        EXPECT_EQ(LinkedSlide(c.subAddress, c.current, 5, c.first), c.slide);
    }
}
