// Presentation lookups shared by the screens, the controller and the scripts: the hero's skin
// tables, the floor ornaments, the tips of the town's characters, quality colours, the icons and
// rich text of assets, the layouts and mini-map icons of map objects, background music with the
// position each track was left at, coordinates, pausing of the scene, views shown by name and the
// labels of the asset-change reasons. It holds no game state; it keeps the views it shows and the
// nodes it paused until they are hidden or resumed.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"
#include "src/model/player/GameAsset.h"
#include "src/model/player/Item.h"
#include "src/model/world/GameMap.h"

class Entity;
class ViewNode;

namespace engine
{
class Dictionary;
class Node;
class Sprite;
} // namespace engine

constexpr int SKIN_GROUP_COUNT = 7;

enum OrnamentLayer : int {
    ORNAMENT_TILE = 1,
    ORNAMENT_ORNA = 2,
    ORNAMENT_UNIT = 3,
};

struct OrnamentCell {
    int layer = 0; // OrnamentLayer
    std::string name;
    std::vector<std::string> animations;
};

struct TileOrnament {
    int percent = 0;
    std::vector<OrnamentCell> cells;
};

struct EquipmentPartLess {
    bool operator()(const EquipmentPart& a, const EquipmentPart& b) const
    {
        return a.slot != b.slot ? a.slot < b.slot : a.attachment < b.attachment;
    }
};
using SkinBaseModel = std::map<EquipmentPart, int, EquipmentPartLess>;
// Position text to ornament.
using MapOrnaments = std::map<std::string, TileOrnament>;

class ResMgr : public engine::Ref
{
public:
    static ResMgr* singleton();
    static void destroySingleton();

    // Forgets the shown views and reads the skins, the ornaments and the tips; false when the
    // ornament table cannot be read.
    bool init();
    // Takes the shown views off the scene and forgets them.
    void cleanup();

    // Skin group 0 to 6; another group has an empty list.
    const std::vector<EquipmentPart>& getSkinSlots(int group) const;
    const std::vector<int>& getSkinModels(int group) const;
    const SkinBaseModel& getSkinBaseModel() const { return _skin_base_model; }
    // A floor or a character without rows gets an empty entry, which stays.
    MapOrnaments& getOrnamentsWithMap(unsigned mapID) { return _ornaments[mapID]; }
    std::vector<std::string>& getTipsWithNPC(const std::string& npc) { return _npc_tips[npc]; }

    // 1 or less white, 2 blue, 3 purple, 4 orange, 5 or more red.
    static engine::Color3B getColorWithQuality(int quality);
    // The colour argument of the rich-text colour tag: "def" for white, else "r,g,b".
    static std::string getColorStringWithQuality(int quality);
    // An all-zero asset, logged, for anything but a dictionary.
    static GameAsset getAssetFromDictionary(engine::Ref* object);
    static engine::Dictionary* genDictionaryWithAsset(const GameAsset& asset);
    // A reward of outside input (a reply, a mail): a dictionary {"t", "id", "n"} of a known type, a
    // count above 0 and an id exactly for an item; anything else is refused as an asset of type 0.
    static GameAsset readRewardAsset(engine::Ref* object, const char* what);
    // The same from a JSON text of one such dictionary.
    static GameAsset readRewardAssetText(const std::string& json, const char* what);
    static std::string getAssetIconName(const GameAsset& asset);
    static std::string getAssetString(const GameAsset& asset, float scale);
    // The change reason's label of the asset-change log (the same in every language).
    static std::string getAssetOpString(AssetOpType op);
    // The change reason in the player's language ("asset_op_<reason>" of the string table; a
    // reason without a label reads as "asset_op_0").
    static std::string getAssetOpText(AssetOpType op);

    // The layout file of a map object; empty for a type without one. The id is not used.
    static std::string getMapObjectRes(MapObjType type, int variant, unsigned id);
    // The mini-map sprite frame of a map object; empty for a type without one.
    static std::string getMapObjectIcon(MapObjType type);
    engine::Sprite* createPassIcon();
    // A map object's, a monster's or the player's mini-map sprite, tagged with its index key.
    engine::Sprite* createMapEntityIcon(Entity* entity);

    // Loops a music track ("media/bgm/..."), cross-faded with fade; an empty name stops the music.
    // Resume would go on where the track was left, but the audio manager reports 0 s as the music's
    // time and starts every track at its beginning, so no position is kept.
    void playBGM(const std::string& name, bool fade, bool resume);
    // Plays the track before the current one.
    void backBGM(bool fade, bool resume);

    // Through the tower scene's unit layer, whose space is the floor's; unchanged without the scene.
    engine::Vec2 transformScreenToMap(const engine::Vec2& position) const;
    engine::Vec2 transformMapToScreen(const engine::Vec2& position) const;

    // Pauses every running action (and with pauseAllAnimations every scheduled update) until the
    // matching resume; pausing again before it adds to what the resume wakes.
    void pauseRunningActions();
    void resumeActions();
    void pauseAllAnimations();
    void resumeAnimations();

    // Shows a layout's view under a name (the layout's name when none is given) in the named parent
    // view, reusing the one shown before under it; null when the layout cannot be read or no parent
    // view of that name is in the scene.
    ViewNode* showViewNode(
        const char* name, const char* layout, const char* animation, const engine::Vec2& position, const char* parent);
    void hideViewNode(const std::string& name);

    // The real-name notice: ranks 0 to 3 show the box of "useful_246"; other ranks show nothing.
    void notifyRealRank(int rank);

    static std::string getLevelRange(int level);
    static std::string getGoldRange(int gold);
    static std::string getDiamondRange(int diamonds);

private:
    ResMgr() = default;
    ~ResMgr() override;

    void readSkins();
    bool initOrnaments();
    void readTips();
    void forgetShownViews();
    void resumeKeptActions();

    std::vector<engine::Node*> _paused_actions; // retained
    std::vector<void*> _paused_targets;
    std::map<std::string, ViewNode*> _shown_views; // retained
    std::vector<EquipmentPart> _skin_slots[SKIN_GROUP_COUNT];
    std::vector<int> _skin_models[SKIN_GROUP_COUNT];
    SkinBaseModel _skin_base_model;
    std::map<unsigned, MapOrnaments> _ornaments;
    std::map<std::string, std::vector<std::string>> _npc_tips;
    std::string _current_bgm;
    std::string _previous_bgm;
};
