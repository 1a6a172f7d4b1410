/*
 * Checks the list of save files found in the writable folder: which files qualify, what choosing
 * one does and how deleting rows shrinks the list. Candidates are made by saving the real game,
 * changing the user id inside the opened text and sealing it again, so they differ from a true
 * save only where a test wants it. The tests then open the list view on the panel layer and answer
 * its message boxes by tapping them. Results are read from the list's records, the files on disk
 * and the "my_uuid" preference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/fileutils.h"
#include "engine/userdefault.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/savefile.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/platform/GamePlugin.h"
#include "src/view/frame/MessageView.h"
#include "src/view/store/SaveView.h"
#include "support/screendriver.h"
#include "support/tempfolder.h"

namespace
{

class SaveViewTest : public testing_support::GameScreenFixture
{
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        startGame();
        frames(1);
        // This id marks the player's own saves, which the list leaves out.
        GamePlugin::singleton()->setUserID("user-1");
        hero = GameController::singleton()->getMyPlayer();
        ASSERT_NE(hero, nullptr);
        hero->setName("Hero");
        GameController::singleton()->setSaveEnabled(true);
        ASSERT_TRUE(GameController::singleton()->saveGame());
        main = file("game.sav");
    }
    // The name is appended directly, so the folder's path has to end in a separator.
    std::string path(const std::string& name) const { return writable.path() + name; }
    std::string file(const std::string& name) const
    {
        return engine::FileUtils::getInstance()->getStringFromFile(path(name));
    }
    // The main save as a save of the user id, with the hero's name, level and highest floor.
    std::string saveOf(const std::string& uid, const std::string& name, int level, int floor)
    {
        // Changes the hero and overwrites game.sav on each call, so read the main save after the
        // last call if a test compares against it.
        hero->setName(name);
        hero->setLevel(level);
        hero->setMaxFloor(floor);
        EXPECT_TRUE(GameController::singleton()->saveGame());
        std::string json;
        EXPECT_EQ(OpenSaveText(file("game.sav"), &json, nullptr), SaveTextState::Sealed);
        JsonObject doc;
        doc.parseJson(json.data(), int(json.size()));
        // The id is changed in the opened text and the whole sealed again, because the old seal
        // belongs to the text before the change.
        doc.setDictString("uuid", uid.c_str());
        return SealSaveText(doc.generateJsonString());
    }
    SaveView* openList()
    {
        auto* list = dynamic_cast<SaveView*>(ViewNode::createFromCCB("ccb/ui/save", nullptr));
        EXPECT_NE(list, nullptr);
        if (!list)
            return nullptr;
        list->setAutoRemove(true);
        list->setPosition(root->getCenter());
        list->open();
        root->addSubView(list, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
        // Filled only after the view is open and on its layer.
        EXPECT_TRUE(list->updateContent());
        frames(20);
        return list;
    }
    MessageView* messageBox() const
    {
        // Hidden boxes are skipped, so one that has been closed but not yet removed is not taken
        // for the current one.
        for (engine::Node* box : root->getLayer(GAME_LAYER_MESSAGE)->getChildren())
            if (auto* message = dynamic_cast<MessageView*>(box))
                if (message->isVisible())
                    return message;
        return nullptr;
    }
    std::string boxText() const
    {
        MessageView* box = messageBox();
        return box && box->getContentLabel() ? box->getContentLabel()->getString() : std::string();
    }
    std::vector<std::string> listed(SaveView* list) const
    {
        std::vector<std::string> uids;
        // One record becomes "uid:name:level:floor", for example "bob:Bob:3:12".
        for (const SaveRecord& r : list->getSaves())
            uids.push_back(r.uid + ":" + r.name + ":" + std::to_string(r.level) + ":" + std::to_string(r.floor));
        return uids;
    }

    testing_support::TempFolder writable { testing_support::TempFolder::kWritablePath };
    MyPlayer* hero = nullptr;
    std::string main;
};

TEST_F(SaveViewTest, OnlyWholeSavesOfOtherUsersAreListed)
{
    // Floor 150 appears in the list as 100, while Bob's 12 below stays as it is.
    writable.write("ann_game.sav", saveOf("ann", "Ann", 7, 150));
    // Lies in a subfolder and is still expected in the list.
    writable.write("old/bob_game.sav", saveOf("bob", "Bob", 3, 12));
    writable.write("user-1_game.sav", saveOf("user-1", "Own", 5, 5));
    writable.write("a_b_game.sav", saveOf("a", "Three", 5, 5));
    // Named for one user, holding another's.
    writable.write("cid_game.sav", saveOf("dan", "Dan", 5, 5));
    std::string damaged = saveOf("eve", "Eve", 5, 5);
    // Swaps the last character for one that surely differs: '0' becomes '1', anything else becomes
    // '0'. The length stays the same, so only the content is damaged.
    damaged[damaged.size() - 1] = damaged[damaged.size() - 1] == '0' ? '1' : '0';
    writable.write("eve_game.sav", damaged);
    writable.write("fay_game.sav", "");
    SaveView* list = openList();
    ASSERT_TRUE(list);
    std::vector<std::string> shown = listed(list);
    // Sorted first, so the test does not depend on the order in which files are found.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{ "ann:Ann:7:100", "bob:Bob:3:12" }));
    ASSERT_EQ(list->getScroll()->getUsingCount(), 2u);
}

// A candidate file larger than any save is passed over without being read.
TEST_F(SaveViewTest, AFileLargerThanAnySaveIsPassedOverUnread)
{
    writable.write("ann_game.sav", saveOf("ann", "Ann", 7, 150));
    // Sparse: a gigabyte that takes no room on the disk.
    std::filesystem::resize_file(writable.write("gus_game.sav", ""), std::uintmax_t(1) << 30);
    SaveView* list = openList();
    ASSERT_TRUE(list);
    // Ann's save is still listed, so the oversized file does not end the search.
    EXPECT_EQ(listed(list), std::vector<std::string>{ "ann:Ann:7:100" });
}

TEST_F(SaveViewTest, AChosenSaveIsCheckedAgainAndTheMainSaveKeptAside)
{
    writable.write("ann_game.sav", saveOf("ann", "Ann", 7, 20));
    // Read after saveOf(), which has just rewritten game.sav; this is the content that must turn
    // up in the kept-aside copy.
    const std::string present = file("game.sav");
    SaveView* list = openList();
    ASSERT_TRUE(list);
    list->onItemClicked(list->getScroll(), 0);
    frames(20);
    EXPECT_EQ(boxText().substr(0, 4), "Ann\n");
    ASSERT_TRUE(tap("confirm", messageBox()));
    frames(30);
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("my_uuid", ""), "ann");
    EXPECT_EQ(file("game.sav.replaced-1"), present);
    EXPECT_EQ(boxText(), NewLocalStringMgr::singleton()->getString("useful_175"));

    // A save that changed after it was listed is not chosen.
    engine::UserDefault::getInstance()->setStringForKey("my_uuid", "");
    MessageView* done = messageBox();
    ASSERT_TRUE(done);
    // Without its callbacks the box can be closed here without running what its buttons would do.
    done->setCallback(nullptr, nullptr, nullptr);
    done->close();
    frames(30);
    // The path stays but the content now belongs to another user, while the open list still holds
    // the record it read earlier.
    writable.write("ann_game.sav", saveOf("zed", "Zed", 1, 1));
    list->onItemClicked(list->getScroll(), 0);
    frames(20);
    ASSERT_TRUE(tap("confirm", messageBox()));
    frames(30);
    // The preference was emptied above, so "ann" from the first choice cannot be mistaken for a
    // result of this one.
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("my_uuid", ""), "");
}

TEST_F(SaveViewTest, DeletingRowsRebuildsTheListAndTheLastClosesIt)
{
    writable.write("ann_game.sav", saveOf("ann", "Ann", 7, 20));
    writable.write("bob_game.sav", saveOf("bob", "Bob", 3, 12));
    SaveView* list = openList();
    ASSERT_TRUE(list);
    // The list is removed with its last row, yet its records and parent are read afterwards, so a
    // reference is held until the end.
    list->retain();
    for (std::size_t left = 2; left > 0; --left) {
        // Fetched again in each round, since a deletion rebuilds the rows; index 0 is then the
        // next remaining save.
        auto* row = dynamic_cast<SaveItem*>(list->getScroll()->getItemByIndex(0));
        ASSERT_NE(row, nullptr);
        // Copied before the deletion, as the row may be gone when the file is checked.
        const std::string gone = row->getPath();
        ASSERT_TRUE(tap("del_button", row));
        frames(20);
        EXPECT_EQ(boxText(), NewLocalStringMgr::singleton()->getString("useful_172"));
        ASSERT_TRUE(tap("confirm", messageBox()));
        frames(40);
        EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(gone));
        // The records shrink from 2 to 1 and then to 0.
        EXPECT_EQ(list->getSaves().size(), left - 1);
    }
    EXPECT_EQ(list->getParent(), nullptr) << "the list closes with its last save";
    list->release();
}

} // namespace
