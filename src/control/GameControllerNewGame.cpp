// Starting the player over, the name pools of new players, the banned-word check of names, the
// names that dialog texts show, and the play-time limit: the report timer and the stop that saves,
// warns and ends the game.
#include "src/control/GameController.h"

#include "engine/fileutils.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/csvreader.h"
#include "mylib/common/mytimer.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/control/GameSession.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Shop.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Pet.h"
#include "src/platform/GamePlugin.h"
#include "src/platform/GameStat.h"
#include "src/view/frame/MessageView.h"

namespace
{

constexpr const char* kNameTable = "data/playername.csv";
constexpr const char* kMainSave = "game.sav";
constexpr float kFangChenMiPeriod = 60.0f;
constexpr int kBannedNameCode = 11;

} // namespace

void GameController::resetGame()
{
    engine::Dictionary* params = engine::Dictionary::create();
    // Read before createPlayer() below replaces the player, so the event holds the level and floor
    // that are being given up; without a player both are 0.
    params->setString("lv", StringWithFormat("%d", _my_player ? _my_player->getLevel() : 0));
    params->setString("floor", StringWithFormat("%d", _my_player ? _my_player->getMaxFloor() : 0));
    GameStat::singleton()->onCustomEvent("Reset", 0, params);

    _function_unlocks = 0;
    _save_count = 0;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string save = files->getWritablePath() + kMainSave;
    // The entry is dropped together with the file, so that no record of a written save outlives
    // the save itself.
    _written_saves.erase(save);
    // A save that does not exist is no error. One that cannot be removed is logged, and the reset
    // goes on.
    if (files->isFileExist(save) && !files->removeFile(save))
        OutputString(OUTPUT_ERROR, 12, "reset game: '%s' could not be removed", save.c_str());

    createPlayer();
    // The shop is refilled after createPlayer(), so its goods are made with the new player in
    // place.
    if (_shop) {
        _shop->updateAllGoods();
        _shop->resetRecastCount();
        _shop->updateRecastPool(false);
    }
    initNamePool();
}

void GameController::initNamePool()
{
    CSVReader table;
    // Loading comes before the pools are cleared: a missing table keeps the names that were there.
    if (!table.load(kNameTable, ',', 1)) {
        OutputString(OUTPUT_WARNING, 12, "name pool: '%s' could not be loaded; the pools stay", kNameTable);
        return;
    }
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    const std::string titleColumn = strings->getStringWithSuffix("Title");
    const std::string nameColumn = strings->getStringWithSuffix("Name");
    _title_pool.clear();
    _name_pool.clear();
    _title_pool.reserve(std::size_t(table.numberOfRows()));
    _name_pool.reserve(std::size_t(table.numberOfRows()));
    table.forEachDataRow([&](engine::Dictionary* row) {
        const std::string& title = row->valueForKey(titleColumn);
        const std::string& name = row->valueForKey(nameColumn);
        // Empty cells are skipped for each column separately, so the two pools can differ in
        // length; genRandomName draws from each on its own.
        if (!title.empty())
            _title_pool.push_back(title);
        if (!name.empty())
            _name_pool.push_back(name);
        return true;
    });
}

std::string GameController::genRandomName() const
{
    // An empty half is left out; without both halves there is no name to give.
    std::string name;
    // The test also keeps the remainder from dividing by 0. With 40 titles a draw of 123 picks
    // index 3.
    if (!_title_pool.empty())
        name = _title_pool[engine::arc4random() % uint32_t(_title_pool.size())];
    if (!_name_pool.empty())
        name += _name_pool[engine::arc4random() % uint32_t(_name_pool.size())];
    if (name.empty())
        OutputString(OUTPUT_WARNING, 12, "random name: the name pools are empty");
    return name;
}

int GameController::checkNameString(const std::string& name) const
{
    // Searches with the filter that msg_S_ILLEGAL_WORDS adds to, so words from the server count
    // from the next check on.
    return _name_filter.FindKeyword(name.c_str()) ? kBannedNameCode : 0;
}

std::string GameController::parseGameWord(const std::string& text) const
{
    return ParseString(text, [this](const std::string& word, std::string& out) {
        if (word == "rolename") {
            // Without a player the word becomes an empty text; a missing pet or pet template below
            // does the same.
            out = _my_player ? _my_player->getName() : std::string();
        } else if (word == "petname") {
            Pet* pet = _my_player ? _my_player->getFollowingPet() : nullptr;
            out = pet && pet->getTemplate() ? pet->getTemplate()->getName() : std::string();
        } else {
            // An unknown word is put back in its brackets, so "<abc>" stays readable in the text
            // as "<abc>".
            out = "<" + word + ">";
        }
        return true;
    });
}

// ---- play-time limit ----------------------------------------------------------------------------

void GameController::beginFangChenMiTimer()
{
    // Cancelled before it is set up again, so a second call restarts the one timer. The server's
    // answer to the report arrives in msg_S_FANGCHENMI.
    _fang_chen_mi_timer->cancel();
    _fang_chen_mi_timer->initWithDelay(kFangChenMiPeriod, kFangChenMiPeriod, 0, [] { GameSession::sendFangChenMi(); });
}

void GameController::fangChenMi()
{
    // Saved before the box appears, since closing the box ends the game.
    save();
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    // One function for both ways out: the box calls it on closing, and the failure branch calls it
    // directly.
    auto end = [] { GamePlugin::singleton()->exitApp(); };
    // Without a box to close, the game still ends: the time is used up.
    if (!MessageView::showWithClose(strings->getString("useful_246"), strings->getString("warning"), end, "", true)) {
        OutputString(OUTPUT_ERROR, 12, "play time used up: the warning box could not be shown; the game ends");
        end();
    }
}
