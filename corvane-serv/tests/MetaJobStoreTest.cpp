#include "corvane-serv/MetaJobStore.h"

#include "platform/text/Utf16.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace corvane;
using namespace corvane::serv;
using corvane::test::TempDir;
using platform::toUtf16;

namespace {

const std::u16string kA = u"{AAAAAAAA-0000-0000-0000-000000000001}";
const std::u16string kB = u"{BBBBBBBB-0000-0000-0000-000000000002}";

std::u16string Job(const std::u16string& guid, const std::string& extra = "") {
    return u"<Job GUID=\"" + guid + u"\">" + toUtf16(extra) + u"<Meta/></Job>";
}

std::u16string Found(const MetaJobStore& store, std::u16string_view text) {
    auto job = store.FindInText(text);
    return job ? job->guid : u"none";
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

} // namespace

TEST(MetaJobStore, PairsTheFirstAddedGuidThatOccursInTheText) {
    MetaJobStore store;
    store.Add(kA, Job(kA));
    store.Add(kB, Job(kB));
    store.Add(u"short", u"<Job/>");
    store.Add(u"", u"<Job/>");
    struct Case {
        std::u16string text;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"$#" + kB + u"#$ and $#" + kA + u"#$", kA}, // added first wins, not first in text
        {u"xx$#" + kB + u"#$", kB},
        {u"$#" + kA.substr(0, 20) + u"#$", u"none"},              // a part of a GUID is no GUID
        {u"$#{aaaaaaaa-0000-0000-0000-000000000001}#$", u"none"}, // case-sensitive
        {kB + u"...short", kB},      // the GUID anywhere, framed or not
        {u"a short text", u"short"}, // any GUID text is looked for, whatever its length
        {u"", u"none"},              // an empty GUID never claims a page
        {u"nothing here", u"none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Found(store, c.text), c.expected) << platform::toUtf8(c.text);
}

TEST(MetaJobStore, RemoveTakesTheFirstOfEqualGuidsAndThePairingMovesOn) {
    MetaJobStore store;
    store.Add(kA, u"<Job n=\"1\"/>");
    store.Add(kB, Job(kB));
    store.Add(kA, u"<Job n=\"2\"/>");
    EXPECT_EQ(store.FindInText(kA)->xml, u"<Job n=\"1\"/>");
    EXPECT_TRUE(store.Remove(kA));
    EXPECT_EQ(store.FindInText(kA + kB)->xml, Job(kB));
    EXPECT_EQ(store.FindInText(kA)->xml, u"<Job n=\"2\"/>");
    EXPECT_TRUE(store.Remove(kA));
    EXPECT_FALSE(store.Remove(kA));
    EXPECT_FALSE(store.Remove(u"{" + kB.substr(1) + u"x"));
    store.Add(u"", u"<Job/>");
    EXPECT_TRUE(store.Remove(u""));
    EXPECT_EQ(store.Count(), 1u);
}

TEST(MetaJobStore, TheSameMetaJobHandedInAgainIsKeptOnceEvenAcrossARestart) {
    TempDir dir;
    const std::string file = (dir / "metajobs.xml").string();
    {
        MetaJobStore store;
        store.Load(file);
        EXPECT_TRUE(store.Add(kA, Job(kA, "<Links/>")));
        EXPECT_FALSE(store.Add(kA, Job(kA, "<Links/>")));
        // Another document under the same GUID, and a text that is no document, are added.
        EXPECT_TRUE(store.Add(kA, Job(kA, "<Bookmarks/>")));
        EXPECT_TRUE(store.Add(kB, u"not xml"));
        EXPECT_TRUE(store.Add(kB, u"not xml"));
        EXPECT_EQ(store.Count(), 4u);
    }
    // After a restart the meta-job is known by the file's form of it.
    MetaJobStore restarted;
    restarted.Load(file);
    ASSERT_EQ(restarted.Count(), 2u);
    EXPECT_FALSE(restarted.Add(kA, Job(kA, "<Links/>")));
    EXPECT_FALSE(restarted.Add(kA, Job(kA, "<Bookmarks/>")));
    EXPECT_TRUE(restarted.Remove(kA));
    EXPECT_TRUE(restarted.Add(kA, Job(kA, "<Links/>"))); // no longer pending
    EXPECT_EQ(restarted.Count(), 2u);
}

TEST(MetaJobStore, ManyPendingMetaJobsPairExactly) {
    MetaJobStore store;
    std::vector<std::u16string> guids;
    for (int i = 0; i < 3000; ++i) {
        char text[40];
        std::snprintf(text, sizeof text, "{%08X-0000-4000-8000-%012X}", i, i * 7);
        guids.push_back(toUtf16(text));
        store.Add(guids.back(), u"<Job/>");
    }
    std::u16string page = u"Some text of a page";
    for (int i = 0; i < 50; ++i)
        page += u" filler words on a printed page";
    for (int pick : {2999, 0, 1500}) {
        const std::u16string text = page + u"$#" + guids[static_cast<size_t>(pick)] + u"#$" + page;
        EXPECT_EQ(Found(store, text), guids[static_cast<size_t>(pick)]);
    }
    EXPECT_EQ(Found(store, page), u"none");
}

TEST(MetaJobStore, EveryChangeRewritesTheOwnerOnlyStoreFile) {
    TempDir dir;
    const std::string file = (dir / "metajobs.xml").string();
    {
        MetaJobStore store;
        store.Load(file); // missing: an empty store that writes here from now on
        EXPECT_EQ(store.Count(), 0u);
        store.Add(kA, Job(kA, "<Password Text=\"secret\"/>"));
        EXPECT_EQ(ModeOf(file), 0600u);
        store.Add(kB, Job(kB));
        store.Add(u"{C}", u"this is not XML");
        EXPECT_TRUE(store.Remove(kA));
    }
    // What a new store reads is what was pending after the last change: kB only (the text that
    // is no XML cannot be kept in the file).
    MetaJobStore reread;
    reread.Load(file);
    ASSERT_EQ(reread.Count(), 1u);
    const MetaJob job = reread.Snapshot()[0];
    EXPECT_EQ(job.guid, kB);
    EXPECT_NE(job.xml.find(u"<Job GUID=\"" + kB + u"\""), std::u16string::npos);
    EXPECT_NE(job.xml.find(u"<Meta"), std::u16string::npos);
    EXPECT_EQ(reread.FindInText(u"$#" + kB + u"#$")->guid, kB);
    EXPECT_EQ(ModeOf(file), 0600u);

    // A file left world-readable by an older installation becomes private at the next change.
    ::chmod(file.c_str(), 0644);
    reread.Add(kA, Job(kA));
    EXPECT_EQ(ModeOf(file), 0600u);
}

TEST(MetaJobStore, UnreadableStoreFilesGiveAnEmptyStore) {
    TempDir dir;
    for (const char* content : {"", "<MetaJobs>", "garbage \x01\x02", "<MetaJobs/>"}) {
        SCOPED_TRACE(content);
        dir.write("metajobs.xml", content);
        MetaJobStore store;
        store.Load((dir / "metajobs.xml").string());
        EXPECT_EQ(store.Count(), 0u);
        store.Add(kA, Job(kA));
        MetaJobStore reread;
        reread.Load((dir / "metajobs.xml").string());
        EXPECT_EQ(reread.Count(), 1u);
    }
}

TEST(MetaJobStore, AFailedWriteIsReportedAndTheMetaJobsStay) {
    TempDir dir;
    std::vector<std::string> messages;
    MetaJobStore store([&](LogLevel, const std::string& m) { messages.push_back(m); });
    store.Load((dir / "missing-folder" / "metajobs.xml").string());
    store.Add(kA, Job(kA));
    EXPECT_EQ(store.Count(), 1u);
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("could not be written"), std::string::npos);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.Save((dir / "elsewhere.xml").string()));
}
