/*
 * Checks file access on real files in a temporary folder: how names resolve, where the writable
 * folder lies, and what is left on disk after good and failed writes. FileUtils is a singleton
 * with search paths and a writable path, so it is dropped after each test. Tests of relative names
 * first make the temporary folder the current one through enterTempFolder, and TearDown puts the
 * old one back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/fileutils.h"
#include "engine/log.h"
#include "support/tempfolder.h"

namespace
{

using engine::FileUtils;

class FileUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_temp.ok());
        _files = FileUtils::getInstance();
    }
    void TearDown() override
    {
        // Empty unless enterTempFolder was called. The old folder is restored here, while the
        // temporary one still exists, since members are destroyed after TearDown.
        if (!_old_cwd.empty()) {
            EXPECT_EQ(::chdir(_old_cwd.c_str()), 0);
        }
        FileUtils::destroyInstance();
    }
    void enterTempFolder()
    {
        char buffer[4096];
        ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
        // Stored before the change of folder, so TearDown has the way back.
        _old_cwd = buffer;
        ASSERT_EQ(::chdir(_temp.path().c_str()), 0);
    }

    testing_support::TempFolder _temp { testing_support::TempFolder::kNoUse };
    FileUtils* _files = nullptr;
    std::string _old_cwd;
};

TEST_F(FileUtilsTest, RelativeNamesResolveThroughTheFirstSearchPathThatHasThem)
{
    const std::string& root = _temp.path();
    _temp.write("low/data/a.txt", "low a");
    _temp.write("low/data/b.txt", "low b");
    _temp.write("high/data/a.txt", "high a");
    // One path is given without its closing slash and one with it; both must be kept with one, as
    // the list read back below shows.
    _files->setSearchPaths({ root + "high", root + "low/" });
    _files->addSearchPath(root + "low", false); // already there: stays once

    struct Case {
        const char* name;
        std::string fullPath;
        const char* text;
    };
    // The first name is in both folders and the earlier path wins; the second is only found in the
    // later one. A folder resolves to a path but has no text, and an unknown or empty name gives
    // an empty path.
    const Case cases[] = {
        { "data/a.txt", root + "high/data/a.txt", "high a" },
        { "data/b.txt", root + "low/data/b.txt", "low b" },
        { "data/c.txt", "", "" },
        { "data", root + "high/data", "" },
        { "", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(_files->fullPathForFilename(c.name), c.fullPath);
        EXPECT_EQ(_files->getStringFromFile(c.name), c.text);
    }
    EXPECT_EQ(_files->getSearchPaths(), (std::vector<std::string> { root + "high/", root + "low/" }));
    EXPECT_TRUE(_files->isFileExist("data/b.txt"));
    EXPECT_FALSE(_files->isFileExist("data"));
    EXPECT_TRUE(_files->isDirectoryExist("data"));

    // With true the path goes to the front, so "low" now wins for the name that "high" supplied
    // before.
    _files->addSearchPath(root + "low", true);
    EXPECT_EQ(_files->getStringFromFile("data/a.txt"), "low a");

    // Absolute names stand as they are, whatever the search paths.
    std::string absolute = _temp.write("elsewhere.txt", "abs");
    EXPECT_EQ(_files->fullPathForFilename(absolute), absolute);
    EXPECT_EQ(_files->getStringFromFile(absolute), "abs");
    // An absolute name that does not exist gives an empty path too, not the name itself.
    EXPECT_EQ(_files->fullPathForFilename(root + "none.txt"), "");
}

TEST_F(FileUtilsTest, WithoutSearchPathsNamesAreRelativeToTheCurrentFolder)
{
    enterTempFolder();
    _temp.write("here.txt", "here");
    EXPECT_EQ(_files->fullPathForFilename("here.txt"), _temp.path() + "here.txt");
    EXPECT_EQ(_files->getStringFromFile("here.txt"), "here");
}

TEST_F(FileUtilsTest, WritableFolderDefaultsUnderTheCurrentFolderAndIsCreatedOnUse)
{
    enterTempFolder();
    // An empty path asks for the default, a "writable" folder under the current one.
    _files->setWritablePath("");
    EXPECT_EQ(_files->getWritablePath(), _temp.path() + "writable/");
    EXPECT_TRUE(_files->isDirectoryExist(_temp.path() + "writable"));

    // Neither "saves" nor "deep" exists yet, so both levels must be made, and the closing slash is
    // added.
    _files->setWritablePath(_temp.path() + "saves/deep");
    EXPECT_EQ(_files->getWritablePath(), _temp.path() + "saves/deep/");
    EXPECT_TRUE(_files->isDirectoryExist(_temp.path() + "saves/deep"));
}

TEST_F(FileUtilsTest, WritesReplaceTheFileAndLeaveNoTemporaryFile)
{
    const std::string target = _temp.path() + "game.sav";
    ASSERT_TRUE(_files->writeStringToFile("old", target));
    ASSERT_TRUE(_files->writeStringToFile("new text", target));
    EXPECT_EQ(_files->getStringFromFile(target), "new text");

    // The zero bytes inside show that data is written by its length and not cut at the first zero.
    const std::vector<uint8_t> bytes = { 0, 1, 2, 0, 255 };
    ASSERT_TRUE(_files->writeDataToFile(bytes, target));
    EXPECT_EQ(_files->getDataFromFile(target), bytes);
    // Null with length 0 is a valid write: it empties the file but does not remove it.
    ASSERT_TRUE(_files->writeBytesToFile(nullptr, 0, target));
    EXPECT_EQ(_files->getStringFromFile(target), "");
    EXPECT_TRUE(_files->isFileExist(target));
    // After four writes to one target the folder holds that one file, so nothing used on the way
    // is left.
    EXPECT_EQ(_files->listFiles(_temp.path()), (std::vector<std::string> { "game.sav" }));
}

TEST_F(FileUtilsTest, FailedWritesKeepTheOldStateAndSayNo)
{
    // Catches the messages of the failed writes, so that the test can look for them at the end.
    engine::LogCapture log;
    _temp.write("folder/inside.txt", "x");
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        { "missing parent folder", _temp.path() + "nowhere/file.txt" },
        { "target is a folder", _temp.path() + "folder" },
        { "folder name", _temp.path() + "folder/" },
        { "empty path", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(_files->writeStringToFile("text", c.path));
    }
    // The listings must be as before the attempts: no missing parent was made, and the folder used
    // as a target still has its file.
    EXPECT_EQ(_files->listFiles(_temp.path()), (std::vector<std::string> { "folder" }));
    EXPECT_EQ(_files->listFiles(_temp.path() + "folder"), (std::vector<std::string> { "inside.txt" }));
    EXPECT_TRUE(log.contains("FileUtils: cannot write"));
}

TEST_F(FileUtilsTest, NamesAreNeverInterpretedByAShell)
{
    enterTempFolder();
    // The name contains a space, a semicolon, a command substitution and backquotes. Passed
    // through a shell, it would be split or would create the "injected" files.
    const std::string name = _temp.path() + "a b;touch injected $(touch injected2) `touch injected3`.txt";
    ASSERT_TRUE(_files->writeStringToFile("safe", name));
    EXPECT_EQ(_files->getStringFromFile(name), "safe");
    ASSERT_TRUE(_files->renameFile(name, _temp.path() + "'quoted'|x"));
    EXPECT_TRUE(_files->removeFile(_temp.path() + "'quoted'|x"));
    // Empty only if the one file was renamed and removed under its exact names and nothing else
    // was created beside it.
    EXPECT_TRUE(_files->listFiles(_temp.path()).empty());
}

TEST_F(FileUtilsTest, FoldersListRenameAndRemove)
{
    const std::string& root = _temp.path();
    ASSERT_TRUE(_files->createDirectory(root + "a/b/c"));
    // Creating a folder that is already there counts as success, with or without the closing
    // slash.
    EXPECT_TRUE(_files->createDirectory(root + "a/b/c/"));
    _temp.write("a/zeta.txt", "z");
    _temp.write("a/Alpha.txt", "A");
    _temp.write("a/beta.txt", "b");
    // Folders are listed among the files, and the order is by character code: capital "A" comes
    // before all small letters, and "b" before "beta.txt".
    EXPECT_EQ(_files->listFiles(root + "a"), (std::vector<std::string> { "Alpha.txt", "b", "beta.txt", "zeta.txt" }));
    EXPECT_TRUE(_files->listFiles(root + "missing").empty());
    EXPECT_TRUE(_files->listFiles(root + "a/zeta.txt").empty());

    EXPECT_TRUE(_files->renameFile(root + "a/zeta.txt", root + "a/b/omega.txt"));
    EXPECT_EQ(_files->getStringFromFile(root + "a/b/omega.txt"), "z");
    // The source was moved away two lines before, so there is nothing left to rename.
    EXPECT_FALSE(_files->renameFile(root + "a/zeta.txt", root + "a/again.txt"));
    EXPECT_TRUE(_files->removeFile(root + "a/b/omega.txt"));
    EXPECT_FALSE(_files->removeFile(root + "a/b/omega.txt"));
    // "c" is empty and still refused: removeFile takes files, not folders.
    EXPECT_FALSE(_files->removeFile(root + "a/b/c"));
    // "beta.txt" is a file, so no folder can be made beneath it.
    EXPECT_FALSE(_files->createDirectory(root + "a/beta.txt/sub"));
}

} // namespace
