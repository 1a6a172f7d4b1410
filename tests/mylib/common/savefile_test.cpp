/*
 * Checks how saves are kept on disk: sealing a text with a code and opening it again, writes that
 * replace a file whole, numbered copies kept aside, and the removal of leftover temporary files.
 * Sealing is tested on strings alone. The other tests make their own temporary folder, act on real
 * files in it and then compare contents, names or the folder's full listing, so a stray file can
 * fail a test as surely as a wrong text.
 */
#include "mylib/common/savefile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "engine/fileutils.h"
#include "mylib/common/stringutil.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace
{

std::string readAll(const std::string& path)
{
    std::string content;
    ReadWholeFile(path.c_str(), content);
    return content;
}

TEST(SaveFile, OpensOnlyATextFollowedByItsCode)
{
    const std::string json = "{\"a\":1}";
    const std::string sealed = SealSaveText(json);
    ASSERT_EQ(sealed.size(), json.size() + SAVE_CODE_LENGTH);
    std::string tampered = sealed;
    // Index 2 is the letter a of {"a":1}, so the changed text is still valid JSON of the same
    // length and only the code can give the change away.
    tampered[2] = 'b';
    struct Case {
        const char* name;
        std::string content;
        SaveTextState state;
    };
    // Empty content is a state of its own, while a sealed empty text is Sealed. The code must be
    // the very last bytes: one line end after it is enough for Damaged.
    const Case cases[] = {
        { "empty", "", SaveTextState::Empty },
        { "shorter than a code", "{}", SaveTextState::Damaged },
        { "the code alone", SealSaveText(""), SaveTextState::Sealed },
        { "sealed", sealed, SaveTextState::Sealed },
        { "text changed", tampered, SaveTextState::Damaged },
        { "line end after the code", sealed + "\n", SaveTextState::Damaged },
        { "no code", json + json + json + json + json, SaveTextState::Damaged },
    };
    for (const Case& c : cases) {
        // A refused text must leave the caller's string as it was, which this marker shows; a
        // sealed one must split into text and code with no byte lost or added.
        std::string text = "untouched";
        std::string code;
        EXPECT_EQ(OpenSaveText(c.content, &text, &code), c.state) << c.name;
        if (c.state == SaveTextState::Sealed) {
            EXPECT_EQ(text + code, c.content) << c.name;
        } else {
            EXPECT_EQ(text, "untouched") << c.name;
        }
    }
}

TEST(SaveFile, DurableWritesReplaceWholeAndFailuresAreAnswered)
{
    testing_support::OutputMaskGuard mask(0);
    testing_support::TempFolder folder(testing_support::TempFolder::kNoUse);
    const std::string path = folder.path() + "game.sav";
    ASSERT_TRUE(WriteFileDurably(path, "first"));
    ASSERT_TRUE(WriteFileDurably(path, "second, longer"));
    EXPECT_EQ(readAll(path), "second, longer");
    EXPECT_EQ(engine::FileUtils::getInstance()->listFiles(folder.path()), std::vector<std::string> { "game.sav" });

    EXPECT_FALSE(WriteFileDurably(folder.path() + "missing/game.sav", "x"));
    EXPECT_FALSE(WriteFileDurably(folder.path(), "x"));
    // A folder in the file's place cannot be renamed over: the write fails and leaves no litter.
    folder.write("taken/inside", "");
    EXPECT_FALSE(WriteFileDurably(folder.path() + "taken", "x"));
    // The inner parentheses keep the comma of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(
        engine::FileUtils::getInstance()->listFiles(folder.path()), (std::vector<std::string> { "game.sav", "taken" }));
}

TEST(SaveFile, CopiesAsideKeepTheContentUnderFreeNames)
{
    testing_support::OutputMaskGuard mask(0);
    testing_support::TempFolder folder(testing_support::TempFolder::kNoUse);
    const std::string path = folder.path() + "game.sav";
    folder.write("game.sav", "one");
    EXPECT_EQ(CopyFileAside(path, "damaged"), path + ".damaged-1");
    folder.write("game.sav", "two");
    EXPECT_EQ(CopyFileAside(path, "damaged"), path + ".damaged-2");
    EXPECT_EQ(readAll(path), "two");
    EXPECT_EQ(readAll(path + ".damaged-1"), "one");
    EXPECT_EQ(readAll(path + ".damaged-2"), "two");
    EXPECT_EQ(CopyFileAside(folder.path() + "none.sav", "damaged"), "");
    // The same content as the last copy is not copied again, however often it is asked for.
    EXPECT_EQ(CopyFileAside(path, "damaged"), path + ".damaged-2");
    // Numbers run separately for each tag, and so does the search for an equal copy: damaged-2
    // holds the same text, yet newer starts at 1.
    EXPECT_EQ(CopyFileAside(path, "newer"), path + ".newer-1");
    EXPECT_EQ(CopyFileAside(path, "newer"), path + ".newer-1");
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(path + ".damaged-3"));
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(path + ".newer-2"));
}

// What a kill during a write leaves, and only that, is removed at start.
TEST(SaveFile, StaleTemporaryFilesOfSavesAreRemoved)
{
    testing_support::OutputMaskGuard mask(0);
    testing_support::TempFolder folder(testing_support::TempFolder::kNoUse);
    // Two shapes of name are removed: .sav.tmp- followed by exactly six letters or digits, and 40
    // lower-case hex digits followed by .tmp.
    const std::vector<std::string> stale = { "game.sav.tmp-Ab12Cd", "tower.sav.tmp-000000", "7_game.sav.tmp-zzzzzz",
        "0123456789abcdef0123456789abcdef01234567.tmp" };
    // Near misses of those shapes: no .sav, four characters for six, a dot among the six, text
    // after the end, 39 digits, upper-case digits, a g among the digits.
    const std::vector<std::string> kept = { "game.sav", "game.sav.newer-1", "notes.tmp-Ab12Cd", "game.sav.tmp-Ab12",
        "game.sav.tmp-Ab12Cd.bak", "game.sav.tmp-Ab.2Cd", "session.cookies.tmp-Ab12Cd",
        "0123456789abcdef0123456789abcdef0123456.tmp", "0123456789ABCDEF0123456789abcdef01234567.tmp",
        "0123456789abcdef0123456789abcdef01234567.tmp.bak", "0123456789abcdef0123456789abcdef0123456g.tmp" };
    for (const std::string& name : stale)
        folder.write(name, "{\"half");
    for (const std::string& name : kept)
        folder.write(name, "x");
    EXPECT_EQ(RemoveStaleSaveTemporaries(folder.path()), int(stale.size()));
    // The listing comes back sorted, while kept is not written in that order.
    std::vector<std::string> left = kept;
    std::sort(left.begin(), left.end());
    EXPECT_EQ(engine::FileUtils::getInstance()->listFiles(folder.path()), left);
    EXPECT_EQ(RemoveStaleSaveTemporaries(folder.path() + "missing/"), 0);
}

} // namespace
