// The behaviours of the player's movement chain that act on a map object: the touch itself, which
// decides by the object's kind what the player gains, and the two that wait for the player's answer
// on a screen (the pay-and-open question, and the bag clean-up for an item that did not fit). The
// player owns its chain and so these behaviours, which therefore never retain the player; they
// hold references on the object and the item they work on. None of them draws: the screens learn everything by client
// messages.
#pragma once

#include "mylib/common/behavior.h"
#include "src/model/player/GameAsset.h"
#include "src/model/world/GameMap.h"

class Item;
class MapObject;
class MapTemplate;
class MyPlayer;

// Does the whole action in init and ends at once, or refuses (init false) and is passed over.
class PickupBehavior : public Behavior
{
    using Super = Behavior;

public:
    PickupBehavior(MyPlayer* player, unsigned objIk);

    bool init() override;
    bool getTelekinesis() const { return _telekinesis; }
    void setTelekinesis(bool telekinesis) { _telekinesis = telekinesis; }

    // What touching an object of that kind scores on an endless floor.
    static int getEndlessScore(MapObjType type);
    // The shrine's confirm: asks for an advertisement and grants the buff when it is over; false
    // when none could be shown (no advertisement plugin is part of this build yet).
    static bool confirmTowerBuff(unsigned objIk, int index);
    // The reward of the tower-buff shrine once its advertisement is over. The shrine is looked up
    // by its key, so a shrine that has left the floor gives nothing.
    static void finishTowerBuff(unsigned objIk, int index);
    // The buff index the last shrine touch drew; -1 before.
    int getShrineIndex() const { return _shrine_index; }

private:
    // False refuses; broken and save tell the common ending what to do.
    bool doAction(MapObject* object, bool* broken, bool* save);
    bool doDrop(MapObject* object, bool* save);
    bool doBottles(MapObject* object);
    bool doHealing(MapObject* object);
    bool doPortal(MapObject* object);
    bool doGold(MapObject* object);
    bool doExp(MapObject* object);
    bool doExchange(MapObject* object, bool* save);
    bool doTowerBuff(MapObject* object);
    // Puts a made item into the bag or hands it to the clean-up; false for a refusal code.
    bool placeItem(MapObject* object, Item* item);

    MyPlayer* _player;
    unsigned _obj_ik;
    bool _telekinesis = false;
    int _shrine_index = -1;
};

// Asks whether to pay for the object; the answer arrives as "C_ANSWER_PICK_OBJECT". Cancels are
// ignored; the question ends by its answer, or when its object has left the floor.
class AskPickBehavior : public Behavior
{
    using Super = Behavior;

public:
    AskPickBehavior(MyPlayer* player, MapObject* object);
    ~AskPickBehavior() override;

    bool init() override;
    void update(float dt) override;
    void end() override;
    void msg_C_ANSWER_PICK_OBJECT(unsigned msg, engine::Ref* payload);

    bool isBoxOpen() const { return _box_open; }

private:
    // Pays and opens; false for a shortfall (nothing changed).
    bool pay();
    bool payBox();

    MyPlayer* _player;
    MapObject* _object;
    unsigned _obj_ik;
    bool _box_open = false;
    bool _listening = false;
};

// Holds an item that did not fit while the bag-cleaning screen is open; "C_END_CLEAN_PACK" brings
// the choice. Cancels are ignored; leaving the floor ends it as leaving the item would.
class CleanBehavior : public Behavior
{
    using Super = Behavior;

public:
    CleanBehavior(MyPlayer* player, AssetOpType reason, Item* item);
    ~CleanBehavior() override;

    bool init() override;
    void update(float dt) override;
    void end() override;
    void msg_C_END_CLEAN_PACK(unsigned msg, engine::Ref* payload);

    Item* getItem() const { return _item; }

private:
    void askForRoom();
    // Takes the item out of the registry when it is still registered.
    void dropItem();

    MyPlayer* _player;
    AssetOpType _reason;
    Item* _item;
    MapTemplate* _floor_template = nullptr;
    bool _listening = false;
};
