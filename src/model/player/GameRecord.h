// The run record: the tally of the current tower run (gold and experience won, monsters killed by
// rank, the items obtained in order, the death count) and its "mrec" record of the tower save. The
// player owns it and reports into it; it holds index keys only and owns no item.
#pragma once

#include <functional>
#include <vector>

#include "engine/ref.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"

class MapRecord : public engine::Ref
{
public:
    MapRecord() = default;

    void setGainGold(int n) { _gain_gold = n; }
    void setGainExp(int n) { _gain_exp = n; }
    void setKillMonster1(int n) { _kill_monsters[0] = n; }
    void setKillMonster2(int n) { _kill_monsters[1] = n; }
    void setKillMonster3(int n) { _kill_monsters[2] = n; }
    // Only gains of 1 or more count.
    void addGainGold(int n);
    void addGainExp(int n);
    // Ranks 1 to 3; bosses are not counted.
    void addKillMonster(int rank, int n);
    void addGainItem(unsigned ik) { _gain_items.push_back(ik); }
    void forEachGainItem(const std::function<void(unsigned ik)>& fn) const;
    // Everything but the death count.
    void clear();

    int getDeadCount() const { return _dead_count; }
    int getGainGold() const { return _gain_gold; }
    int getGainExp() const { return _gain_exp; }
    // 0 for a rank outside 1 to 3.
    int getKillMonster(int rank) const;

    // The gained items are written as the worn slot or the bag place of the player's items.
    JsonObject* pack() const;
    // Read after the player, its worn equipment and its bag.
    void unpack(engine::Dictionary* record);

private:
    int _dead_count = 0;
    int _gain_gold = 0;
    int _gain_exp = 0;
    int _kill_monsters[3] = { 0, 0, 0 };
    std::vector<unsigned> _gain_items;
};
