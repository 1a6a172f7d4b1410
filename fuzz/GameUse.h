// What the record and save targets do with what they read, so that a hostile value shows what it
// does later in play and not only while it is read: the bag's and the shop's descriptions, sums and
// prices, the small adds a run gives (gold, diamonds, experience, kills, drops, scores, stacks), and
// a floor played for a few frames with its objects opened and its monsters killed. Every amount
// added is one that play gives, so that only a value read from outside can push a sum past its
// range. Nothing here keeps state between inputs.
#pragma once

#include <string>

class Equipment;
class GameController;
class GameMap;
class Item;
class MyPlayer;
class Shop;

namespace fuzz
{

// Describes the item as the bag, the shop and the smithy show it, with its gems; a price never
// falls below 0.
void useItem(Item* item);
// Every item of the player (worn, costumes, bag, warehouse and endless rewards), the player's sums
// and costs, its tasks, then the adds of a run: gold, diamonds, experience, kills and drops of
// every monster and item of the tables, scores, bottles, return power and a stack of every
// stackable item.
void usePlayer(MyPlayer* player);
// The piece against the player: what it adds to every attribute and the smithy's checks and costs
// of working it (nothing is changed).
void useEquipment(Equipment* piece, MyPlayer* player);
// Every offer of every storage (its cost never below 0, the player's check of buying it, its item
// described), the recast pool and its cost, then one refresh of the pool as the smithy counts it.
void useShop(Shop* shop, MyPlayer* player);
// Steps the controller a few frames, opens every map object of its floor (as the hero does from
// afar), kills every monster by the hero's hand and steps again; at most a few dozen of each.
// Nothing is saved meanwhile.
void playFloor(GameController* controller);

// The controller's player as the first input of the process found it, put back when the object
// goes, so that what one input's play gave never reaches the next input.
class KeptPlayer
{
public:
    KeptPlayer();
    ~KeptPlayer();
    KeptPlayer(const KeptPlayer&) = delete;
    KeptPlayer& operator=(const KeptPlayer&) = delete;

private:
    std::string _record;
};

} // namespace fuzz
