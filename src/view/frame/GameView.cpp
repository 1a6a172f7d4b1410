/*
 * Drives the game from one root node: client messages arrive as handlers, and each handler that
 * opens a screen builds a layout and passes it to switchToScreen, which empties the screen layer,
 * resets the shared engine state and adds the new node. Start-up runs createScene, init, onEnter,
 * which registers the handlers, then onEnterTransitionDidFinish, which posts the first message.
 * Handlers often chain by posting the next message, with delayAction or a closing animation in
 * between, so a floor change passes through C_NEXT_TOWER, C_GOTO_TOWER, enterFloor and
 * buildTowerScene. Between steps, state travels in message dictionaries, lambda captures and the
 * _between_screens flag.
 */
#include "src/view/frame/GameView.h"
#include "src/view/tower/TowerView.h"
#include "src/view/tower/IPhoneXView.h"
#include "src/view/frame/ViewMessages.h"

#include <cctype>
#include <cstdlib>
#include <functional>

#include "engine/director.h"
#include "engine/texture.h"
#include "engine/userdefault.h"
#include "engine/value.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/mylib.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/CaptureView.h"
#include "mylib/component/CustomAction.h"
#include "mylib/component/DragScrollLayer.h"
#include "mylib/component/DragView.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/control/ResMgr.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/BattlePass.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapTemplate.h"
#include "src/platform/GamePlatform.h"
#include "src/platform/GamePlugin.h"
#include "src/platform/GameStat.h"
#include "src/view/frame/BackView.h"
#include "src/view/frame/CongratulationView.h"
#include "src/view/town/DialogView.h"
#include "src/view/town/MainView.h"
#include "src/view/frame/MaskView.h"
#include "src/view/frame/MessageView.h"
#include "src/view/frame/ScreenPictures.h"
#include "src/view/tower/TowerDoneView.h"

namespace
{

// Holds the reference made by new in singleton() until destroySingleton releases it. Null means
// that the next singleton() call makes a new view.
GameView* s_game_view = nullptr;

// Veil bits of the screens: boss moments, a teleport, a revival, a hub switch.
constexpr unsigned kScreenVeilBits = 32u | 256u | 512u | 2048u;
// Raised by C_GOTO_MAIN until the hub is shown. It is also part of kScreenVeilBits, so a switch to
// another screen lowers it too.
constexpr unsigned kVeilHubSwitch = 2048u;
// Raised while a teleport plays out. As one of kScreenVeilBits it cannot outlive the next screen
// switch.
constexpr unsigned kVeilTeleport = 256u;

// Looks the message number up by name on each call, so callers keep no numbers of their own.
void post(const char* name, engine::Ref* payload)
{
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber(name), payload);
}

// Gives null both for a null payload and for one of another type. Most handlers then stop, while
// msg_S_DELETE_ROLE goes on without a dictionary.
engine::Dictionary* payloadOf(engine::Ref* payload)
{
    return dynamic_cast<engine::Dictionary*>(payload);
}

// A float key with its default when the key is absent or not a number.
float floatOr(engine::Dictionary* dict, const char* key, float fallback)
{
    const std::string& text = dict->valueForKey(key);
    if (text.empty())
        return fallback;
    char* end = nullptr;
    float value = std::strtof(text.c_str(), &end);
    // The negated comparison also refuses NaN, which a plain value < 0 would let through. So "-1",
    // "nan" and "3601" give the fallback, 3600 itself is accepted, and "2.5s" reads as 2.5 because
    // text after the number is ignored.
    if (end == text.c_str() || !(value >= 0.0f) || value > 3600.0f)
        return fallback;
    return value;
}

// Shows the localized text of a result code as a floating notice for three seconds.
void showCode(int code)
{
    FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(code), 3.0f);
}

} // namespace

// Walks the text once with a single index and collects into a local array. "1,2F,0,10" reads as 1,
// 47, 0 and 16, while "1,,2,3" fails on the empty second word.
bool GameView::readTextureArchiveKey(const std::string& text, uint32_t words[4])
{
    uint32_t read[4] = {};
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        // A comma is required before the second, third and fourth word, so a leading comma fails
        // as an empty first word.
        if (i > 0) {
            if (at >= text.size() || text[at] != ',')
                return false;
            ++at;
        }
        uint32_t word = 0;
        std::size_t digits = 0;
        // The cast matters because isxdigit is undefined for negative values, which a plain char
        // above 127 can have.
        for (; at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])); ++at, ++digits) {
            const char c = text[at];
            // Setting bit 0x20 folds upper case into lower, so F and f both give 15. "2F" builds
            // 2, then 2 * 16 + 15 = 47.
            word = word << 4 | uint32_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        // The length is checked after the loop. A word of nine digits has shifted its top bits out
        // by then, but it is refused here and never used.
        if (digits == 0 || digits > 8)
            return false;
        read[i] = word;
    }
    // Text left after the fourth word, be it a fifth word or a trailing space, refuses the whole
    // setting.
    if (at != text.size())
        return false;
    // Copied only once all four words have been read, which is what leaves the caller's array
    // untouched on failure.
    for (int i = 0; i < 4; ++i)
        words[i] = read[i];
    return true;
}

bool GameView::textureArchiveKeyFromSettings(uint32_t words[4])
{
    // An absent setting reads as the default empty text, which the parser refuses at its first
    // word, so missing and malformed settings end in the same log line.
    if (readTextureArchiveKey(AppSettings::singleton()->getString("texture", "key", ""), words))
        return true;
    OutputString(OUTPUT_ERROR, 10, "texture archive key: four hexadecimal words expected in texture.key");
    return false;
}

namespace
{

// Called at the start of init, ahead of the controller and the first layouts. If the key setting
// is refused, setArchiveKey is not called at all.
void setupTextures()
{
    engine::Texture2D::setCompressedPremultipliedAlpha(true);
    uint32_t words[4] = {};
    if (GameView::textureArchiveKeyFromSettings(words))
        engine::TextureCache::setArchiveKey(words);
}

// Detaches a node so that it can be added elsewhere. The retain keeps it alive between the two
// parents, and the autorelease gives that reference back after addSubView has attached it.
// Removing without cleanup is what lets a moved node keep its running actions and schedules.
void moveToLayer(engine::Node* node)
{
    if (node && node->getParent()) {
        node->retain();
        node->removeFromParentAndCleanup(false);
        node->autorelease();
    }
}

} // namespace

GameView* GameView::singleton()
{
    if (!s_game_view)
        s_game_view = new GameView();
    return s_game_view;
}

void GameView::destroySingleton()
{
    if (!s_game_view)
        return;
    GameView* view = s_game_view;
    // Cleared before the teardown, so from here on singleton() no longer returns the view being
    // taken apart.
    s_game_view = nullptr;
    // The global views keep references of their own: they leave their layers first.
    for (EffectNode* layer : view->_layers) {
        if (layer)
            layer->removeAllChildrenWithCleanup(true);
    }
    // Drops the scene's reference first, then the one that singleton() made with new.
    view->removeFromParent();
    view->release();
}

GameView::~GameView()
{
    engine::safeRelease(_mask_tex);
    // Covers a view deleted by some path other than destroySingleton, where the pointer would be
    // left dangling. The comparison protects a newer view that may already have taken its place.
    if (s_game_view == this)
        s_game_view = nullptr;
}

// The loaders must be registered before init, because init already builds a layout for the loading
// display. If init fails, the scene is still returned, but without the view in it.
engine::Scene* GameView::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    GameView* view = singleton();
    registerCCBILoaders();
    if (view->init())
        scene->addChild(view);
    return scene;
}

// The order counts: textures are configured before anything loads, the controller is initialized
// before its update is scheduled, and the layers exist before setupGlobalViews puts nodes into
// them.
bool GameView::init()
{
    if (!ViewNode::init())
        return false;
    setupTextures();
    GameController::singleton()->init();
    scheduleControllerUpdate();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    setContentSize(win);
    setTouchMode(engine::Touch::DispatchMode::ALL_AT_ONCE);
    setTouchEnabled(true);
    for (int i = 0; i < GAME_LAYER_COUNT; ++i) {
        // A repeated init replaces the layers instead of stacking a second set over the first.
        if (_layers[i]) {
            _layers[i]->removeFromParent();
            _layers[i] = nullptr;
        }
        EffectNode* layer = EffectNode::create();
        layer->setContentSize(win);
        // The index serves as both z order and tag, so the layers draw in the order of EGameLayer,
        // with the system layer on top.
        addChild(layer, i, i);
        _layers[i] = layer;
    }
    setupGlobalViews();
    return true;
}

// Used by init and again by the language reset, which unschedules the update while it rebuilds the
// libraries. The controller is the scheduler's target, so unscheduleUpdate(controller) finds this
// entry.
void GameView::scheduleControllerUpdate()
{
    GameController* controller = GameController::singleton();
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(
        controller, 0, false, [controller](float dt) { controller->update(dt); });
}

void GameView::setupGlobalViews()
{
    // Without the layout the veil simply gets no display node, and the remaining setup goes on.
    if (ViewNode* loading = ViewNode::createFromCCB("ccb/ui/loading", nullptr)) {
        loading->setPosition(getCenter());
        Veil::singleton()->setDisplayNode(loading);
    }
    Veil* veil = Veil::singleton();
    CaptureView* capture = CaptureView::singleton();
    FloatMessage* floats = FloatMessage::singleton();
    DragView* drag = DragView::singleton();
    // The z orders are set before the nodes are added, because GAME_VIEW_OWN_Z makes addSubView
    // read them from the node. Within the system layer the veil at 100 covers the capture view at
    // 90, which covers the drag view at 60.
    veil->setLocalZOrder(100);
    capture->setLocalZOrder(90);
    floats->setLocalZOrder(80);
    drag->setLocalZOrder(60);
    addSubView(floats, GAME_LAYER_MESSAGE, GAME_VIEW_OWN_Z);
    addSubView(veil, GAME_LAYER_SYSTEM, GAME_VIEW_OWN_Z);
    addSubView(capture, GAME_LAYER_SYSTEM, GAME_VIEW_OWN_Z);
    addSubView(drag, GAME_LAYER_SYSTEM, GAME_VIEW_OWN_Z);
    floats->setOutlineColor(engine::Color4B(149, 113, 69, 255));
    floats->setOutlineWidth(4);
    if (MaskView* mask = MaskView::singleton())
        mask->setVisible(false);
}

EffectNode* GameView::getLayer(EGameLayer layer) const
{
    // An out-of-range value gives null, as does a valid one before init has made the layers, so
    // callers must check the result.
    return layer >= 0 && layer < GAME_LAYER_COUNT ? _layers[layer] : nullptr;
}

engine::Vec2 GameView::getCenter() const
{
    const engine::Size& size = getContentSize();
    return engine::Vec2(size.width * 0.5f, size.height * 0.5f);
}

// Also moves a node that already has a parent, keeping its actions running. A null node or a
// missing layer leaves everything as it was.
void GameView::addSubView(engine::Node* node, EGameLayer layer, int z)
{
    EffectNode* parent = getLayer(layer);
    MYLIB_CHECK_RETURN_VOID(node && parent);
    moveToLayer(node);
    parent->addChild(node, z == GAME_VIEW_OWN_Z ? node->getLocalZOrder() : z);
}

engine::Node* GameView::getFirstSubView(EGameLayer layer) const
{
    EffectNode* parent = getLayer(layer);
    if (!parent || parent->getChildren().empty())
        return nullptr;
    return parent->getChildren().front();
}

void GameView::removeSubView(engine::Node* node, EGameLayer layer)
{
    EffectNode* parent = getLayer(layer);
    // The parent check turns the call into a no-op for a node that has since moved to another
    // layer or was already removed.
    if (parent && node && node->getParent() == parent)
        parent->removeChild(node, true);
}

void GameView::removeAllSubViews(EGameLayer layer)
{
    if (EffectNode* parent = getLayer(layer))
        parent->removeAllChildrenWithCleanup(true);
}

// Builds and adds a new strip on every call, without looking for one that is already there.
IPhoneXView* GameView::setupIPhoneXView()
{
    IPhoneXView* strip = IPhoneXView::createFromCCB("ccb/iphonex", nullptr);
    if (!strip)
        return nullptr;
    strip->setPosition(getCenter());
    addSubView(strip, GAME_LAYER_OVERLAY, GAME_VIEW_OWN_Z);
    return strip;
}

void GameView::onEnter()
{
    // The handlers are registered here and removed in onExit, so the root view receives messages
    // only while it is in a running scene.
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "S_DELETE_ROLE", msg_selector(GameView::msg_S_DELETE_ROLE) },
        { "C_RESET_LANG", msg_selector(GameView::msg_C_RESET_LANG) },
        { "C_GOTO_LAUNCH", msg_selector(GameView::msg_C_GOTO_LAUNCH) },
        { "C_GOTO_CREATE", msg_selector(GameView::msg_C_GOTO_CREATE) },
        { "C_GOTO_MAIN", msg_selector(GameView::msg_C_GOTO_MAIN) },
        { "C_GOTO_TOWER", msg_selector(GameView::msg_C_GOTO_TOWER) },
        { "C_RETURN_TOWER", msg_selector(GameView::msg_C_RETURN_TOWER) },
        { "C_NEXT_TOWER", msg_selector(GameView::msg_C_NEXT_TOWER) },
        { "C_TELEPORT_TOWER", msg_selector(GameView::msg_C_TELEPORT_TOWER) },
        { "C_FINISH_TOWER", msg_selector(GameView::msg_C_FINISH_TOWER) },
        { "C_GOTO_CAMP", msg_selector(GameView::msg_C_GOTO_CAMP) },
        { "C_GOTO_LOBBY", msg_selector(GameView::msg_C_GOTO_LOBBY) },
        { "S_AD_FINISH", msg_selector(GameView::msg_S_AD_FINISH) },
        { "C_GOTO_DLC", msg_selector(GameView::msg_C_GOTO_DLC) },
        { "C_ANDROID_BACK", msg_selector(GameView::msg_C_ANDROID_BACK) },
        { "C_VIEW_BACK_END", msg_selector(GameView::msg_C_VIEW_BACK_END) },
        { "C_GLOBAL_EFFECT", msg_selector(GameView::msg_C_GLOBAL_EFFECT) },
    };
    addViewMessages(this, kHandlers);
}

void GameView::onExit()
{
    ScreenPictures::screensLeft();
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

void GameView::onEnterTransitionDidFinish()
{
    ViewNode::onEnterTransitionDidFinish();
    // Posted only after the transition has ended. By then onEnter has registered
    // msg_C_GOTO_LAUNCH, which would otherwise miss the message.
    post("C_GOTO_LAUNCH", nullptr);
}

// Empty because the per-frame work goes through the controller's own scheduler entry, set in
// scheduleControllerUpdate.
void GameView::update(float) { }

// Switching

void GameView::switchToScreen(engine::Node* screen)
{
    // The notices shown over a screen go with it; those shown after the root view took the screen
    // away ahead of this one (a refusal on the way between two) belong to this one.
    if (!_between_screens) {
        FloatMessage::singleton()->clearNotices();
        CongratulationView::dismiss();
    }
    // The flag covers one switch only, so the next ordinary switch clears the notices again.
    _between_screens = false;
    // The old screen leaves before the new one is added, so the layer does not hold both. A null
    // screen, from a layout that could not be built, still clears the layer and resets the shared
    // state.
    removeAllSubViews(GAME_LAYER_SCREEN);
    // What a screen leaves on the engine's shared state goes with it.
    engine::Director::getInstance()->getScheduler()->setTimeScale(1.0f);
    Veil::singleton()->setEnabled(false, kScreenVeilBits, 60, false);
    if (screen)
        addSubView(screen, GAME_LAYER_SCREEN, GAME_VIEW_OWN_Z);
    ScreenPictures::screenShown(screen);
}

void GameView::showLaunch()
{
    ViewNode* launch = ViewNode::createFromCCB("ccb/ui/login", nullptr);
    switchToScreen(launch);
}

void GameView::msg_C_GOTO_LAUNCH(unsigned, engine::Ref*)
{
    showLaunch();
    ResMgr::singleton()->playBGM("media/bgm/main-1", true, false);
}

// Builds the screen at once but shows it after the payload's delay, so the loading cost falls
// before the switch and not on it.
void GameView::msg_C_GOTO_CREATE(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = payloadOf(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    ViewNode* create = ViewNode::createFromCCB("ccb/ui/creat", nullptr);
    if (create) {
        // Nothing owns the new node until the delayed step adds it to the layer, and without this
        // reference it would be freed in the meantime. The lambda releases it once the layer holds
        // its own.
        create->retain();
        create->setPosition(getCenter());
    }
    delayAction(floatOr(dict, "delay", 0.0f), [this, create] {
        switchToScreen(create);
        if (create)
            create->release();
        ScriptMgr::singleton()->triggerEnterCreate();
    });
}

// Prepares the hub under the veil and shows it after the payload's delay. The "from" text picks
// the opening animation, and also decides whether role info and the enter-game request are sent,
// which happens only when coming from "launch" or "create".
void GameView::msg_C_GOTO_MAIN(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = payloadOf(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const std::string from = dict->valueForKey("from");
    GameController* controller = GameController::singleton();
    if (MyPlayer* player = controller->getMyPlayer())
        player->onEnterMain();
    ViewNode* hub = ViewNode::createFromCCB("ccb/ui/main", nullptr);
    if (hub) {
        // Held across the delay as in msg_C_GOTO_CREATE. The release comes at the very end of the
        // delayed step, because the hub is still used after the switch.
        hub->retain();
        hub->setPosition(getCenter());
    }
    Veil::singleton()->setEnabled(true, kVeilHubSwitch, 60, false);
    GameStat::singleton()->sendAssetOpList();
    // Both origins send the role info, and the flag is true only for a role that has just been
    // created.
    if (from == "launch" || from == "create")
        GamePlugin::singleton()->setGameRoleInfo(from == "create");
    if (hub) {
        if (from == "camp")
            hub->runAnimation("back-2");
        else if (from == "tower")
            hub->runAnimation("back");
        else
            hub->open();
    }
    delayAction(floatOr(dict, "delay", 0.0f), [this, hub, from] {
        switchToScreen(hub);
        ResMgr::singleton()->playBGM("media/bgm/main-1", true, false);
        Veil::singleton()->setEnabled(false, kVeilHubSwitch, 60, false);
        if (from == "launch" || from == "create")
            GameSession::singleton()->sendEnterGame(false, false, 0);
        GameController* controller = GameController::singleton();
        // With a saved run, the enter-main script trigger waits for the player's answer: declining
        // fires it after the save is deleted, while resuming leaves for the tower without it.
        if (controller->haveTowerSave()) {
            MessageView* box = MessageView::showWithConfirmCancel(
                NewLocalStringMgr::singleton()->getString("tower_026"),
                NewLocalStringMgr::singleton()->getString("prompt"),
                [] {
                    // The save must be loaded first, because C_RETURN_TOWER rebuilds the scene
                    // from the controller's current map and player.
                    GameController::singleton()->loadTower();
                    post("C_RETURN_TOWER", nullptr);
                },
                [] {
                    GameSession::singleton()->sendEnterGame(true, true, 0);
                    GameController::singleton()->deleteTower();
                    ScriptMgr::singleton()->triggerEnterMain();
                },
                "", "", true);
            if (box)
                box->setImmediate(false);
        } else {
            ScriptMgr::singleton()->triggerEnterMain();
        }
        GamePlatform::singleton()->updateIPhoneXView();
        controller->sendCheckMessages();
        if (auto* main = dynamic_cast<MainView*>(hub))
            main->enterFromView(from);
        if (hub)
            hub->release();
    });
}

// Reads the whole payload up front and hands the values to enterFloor after the delay. The delay
// is 0.2 seconds unless "seconds" gives another valid one.
void GameView::msg_C_GOTO_TOWER(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = payloadOf(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const unsigned map = dict->uintForKey("map");
    const bool first = dict->boolForKey("first");
    const bool endless = dict->boolForKey("endless");
    const bool resurge = dict->boolForKey("resurge");
    const unsigned next = dict->uintForKey("next");
    unsigned last = 0;
    // The floor being left has to be read now, since enterFloor resets the same map object to the
    // new floor. A first entry keeps last at 0, which enterFloor takes as having no floor to
    // arrive from.
    if (!first) {
        GameMap* floor = GameController::singleton()->getGameMap();
        if (floor && floor->getTemplate())
            last = floor->getTemplate()->getID();
    }
    std::vector<unsigned> items;
    if (endless) {
        removeAllSubViews(GAME_LAYER_SCREEN);
        FloatMessage::singleton()->clearNotices();
        CongratulationView::dismiss();
        // The notices were cleared just above, ahead of the switch. The flag stops switchToScreen
        // from clearing again, so a refusal shown by enterFloor is still visible once the hub
        // appears.
        _between_screens = true;
        if (engine::Array* list = dict->arrayForKey("items")) {
            // At most a full package of items goes into a run.
            for (std::size_t i = 0; i < list->count() && items.size() < 256; ++i)
                items.push_back(unsigned(std::strtoul(list->stringAtIndex(i).c_str(), nullptr, 10)));
        }
    }
    delayAction(floatOr(dict, "seconds", 0.2f), [this, map, last, next, first, endless, resurge, items] {
        enterFloor(map, last, next, first, endless, resurge, items);
    });
    ScriptMgr::singleton()->triggerReadyToTower(map, last);
    GamePlugin::singleton()->loadInterstitial();
}

// Runs in a fixed order: entry check, map reset, player updates, scene, tower save, script
// triggers. The scene is built from the map, so the reset has to come before it, and the save
// records the floor after the player has arrived on it.
void GameView::enterFloor(unsigned map, unsigned last, unsigned next, bool first, bool endless, bool resurge,
    const std::vector<unsigned>& items)
{
    GameController* controller = GameController::singleton();
    if (first && endless) {
        // The controller checks the entry and takes its items; a refusal goes back to the hub.
        const int code = controller->startEndlessMap(items);
        if (code != 0) {
            // Codes 1 and 8 go back to the hub without a notice from here; other non-zero codes
            // are shown.
            if (code != 1 && code != 8)
                showCode(code);
            engine::Dictionary* back = engine::Dictionary::create();
            // "main" matches none of the origins msg_C_GOTO_MAIN tests for, so the hub plays its
            // plain opening and sends no enter-game request.
            back->setString("from", "main");
            post("C_GOTO_MAIN", back);
            return;
        }
    } else if (first) {
        if (BattlePass* pass = controller->getBattlePass())
            pass->onEnterMap();
        controller->saveGame();
    }
    GameMap* floor = controller->getGameMap();
    MYLIB_CHECK_RETURN_VOID(floor);
    floor->resetWithID(map);
    // Applied after the reset, on the new floor. A teleport passes the next floor it read from the
    // floor being left, while 0 keeps whatever the reset produced.
    if (next != 0)
        floor->setNextID(next);
    MyPlayer* player = controller->getMyPlayer();
    controller->notePlayerEnteredFloor(map);
    removeAllSubViews(GAME_LAYER_SCREEN);
    GameStat::singleton()->sendAssetOpList();
    if (player && first)
        player->onEnterTower();
    // The id names the floor just left, while the map passed along is already the new one.
    if (player && last != 0)
        player->onArriveFloor(last, floor);
    buildTowerScene();
    controller->saveTower();
    ScriptMgr::singleton()->triggerEnteredTower(map, last);
    // The same tile is given twice, so the player is reported as arriving on the current tile
    // without having taken a step.
    if (player)
        player->onArriveTile(player->getTilePos(), player->getTilePos());
    if (resurge)
        ScriptMgr::singleton()->triggerResurge();
}

// Shared by entering a floor and by returning to a loaded run. It changes neither map nor player,
// so both must be ready before the call.
void GameView::buildTowerScene()
{
    ViewNode* tower = ViewNode::createFromCCB("ccb/ui/tower", nullptr);
    if (tower) {
        // The next-floor and teleport handlers look the view up under this same name in order to
        // close it.
        tower->setName("tower");
        tower->setPosition(getCenter());
    }
    switchToScreen(tower);
    // The rebuild comes after the switch, when the view is already in the screen layer.
    if (auto* scene = dynamic_cast<TowerView*>(tower))
        scene->rebuild();
    GameMap* floor = GameController::singleton()->getGameMap();
    if (floor && floor->getTemplate())
        ResMgr::singleton()->playBGM(floor->getTemplate()->getSceneBGM(), true, false);
}

// Unlike enterFloor it neither resets the map nor saves, so a loaded run goes on as it was stored.
// The old screen goes first and the scene follows after a brief delay.
void GameView::msg_C_RETURN_TOWER(unsigned, engine::Ref*)
{
    removeAllSubViews(GAME_LAYER_SCREEN);
    delayAction(0.01f, [this] {
        buildTowerScene();
        if (MyPlayer* player = GameController::singleton()->getMyPlayer())
            player->onArriveTile(player->getTilePos(), player->getTilePos());
    });
}

// Counts the finished floor, then closes the tower view and asks for the next floor once the
// closing has ended. With no next floor the run ends through dealReturnCity and nothing is closed
// here.
void GameView::msg_C_NEXT_TOWER(unsigned, engine::Ref*)
{
    ViewNode* tower = dynamic_cast<ViewNode*>(ViewNode::getManagedNode("tower"));
    GameController* controller = GameController::singleton();
    GameMap* floor = controller->getGameMap();
    if (floor && floor->getTemplate())
        GameStat::singleton()->onPassMap(floor->getTemplate()->getID());
    const unsigned next = floor ? floor->getNextMapID() : 0;
    if (next == 0) {
        controller->dealReturnCity(RETURN_WAY_NEXT_TOWER);
        return;
    }
    if (!tower)
        return;
    // Set before close(), so the function is in place even if the closing ends at once. Only the
    // floor number is captured, which leaves the lambda independent of the view being closed.
    tower->setCloseEndFunction([next] {
        engine::Dictionary* go = engine::Dictionary::create();
        go->setUInt("map", next);
        // Not a first entry, so C_GOTO_TOWER reads the floor being left from the current map.
        go->setString("first", "0");
        post("C_GOTO_TOWER", go);
    });
    tower->close();
}

void GameView::msg_C_TELEPORT_TOWER(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = payloadOf(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const unsigned map = dict->uintForKey("map");
    const bool first = dict->boolForKey("first");
    GameMap* floor = GameController::singleton()->getGameMap();
    // Read before the map is reset and sent along with the message, so that enterFloor can set it
    // on the teleport's target.
    const unsigned next = floor ? floor->getNextMapID() : 0;
    GameController::singleton()->notifyGlobalEffect(3, nullptr);
    Veil::singleton()->setEnabled(true, kVeilTeleport, 60, false);
    delayAction(1.5f, [this, map, next, first] {
        // Holds the last step of the teleport, so that it can run either after the tower view has
        // closed or, when there is no tower view, after a short wait. It captures values only and
        // lowers the veil once the request is posted.
        std::function<void()> go = [map, next, first] {
            engine::Dictionary* d = engine::Dictionary::create();
            d->setUInt("map", map);
            d->setUInt("next", next);
            d->setString("first", first ? "1" : "0");
            post("C_GOTO_TOWER", d);
            Veil::singleton()->setEnabled(false, kVeilTeleport, 60, false);
        };
        if (auto* tower = dynamic_cast<ViewNode*>(ViewNode::getManagedNode("tower"))) {
            tower->setCloseEndFunction(go);
            tower->close();
        } else {
            delayAction(0.4f, go);
        }
    });
}

// The old screen is removed before the result view is built. An endless run gets its own layout,
// and the view is opened before switchToScreen adds it.
void GameView::msg_C_FINISH_TOWER(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = payloadOf(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const bool endless = dict->boolForKey("endless");
    removeAllSubViews(GAME_LAYER_SCREEN);
    TowerDoneView* done = TowerDoneView::createFromCCB(endless ? "ccb/ui/done-albus" : "ccb/ui/done", nullptr);
    if (done) {
        done->setPosition(getCenter());
        done->openWithEndless(endless);
    }
    switchToScreen(done);
}

void GameView::msg_C_GOTO_CAMP(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = payloadOf(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const std::string from = dict->valueForKey("from");
    ViewNode* camp = ViewNode::createFromCCB("ccb/ui/camp", nullptr);
    if (camp)
        camp->setPosition(getCenter());
    switchToScreen(camp);
    // Coming back from "dlc" or "lobby" plays a closing animation on the camp. It starts after the
    // switch, and other origins show the camp as its layout leaves it.
    if (camp && (from == "dlc" || from == "lobby"))
        camp->runAnimation("c4-close");
    ResMgr::singleton()->playBGM("media/bgm/main-1", true, false);
    ScriptMgr::singleton()->triggerEnterCamp();
    GameController::singleton()->sendCheckMessages();
}

void GameView::msg_C_GOTO_LOBBY(unsigned, engine::Ref*)
{
    ViewNode* lobby = ViewNode::createFromCCB("ccb/ui/pet", nullptr);
    if (lobby)
        lobby->setPosition(getCenter());
    switchToScreen(lobby);
    ResMgr::singleton()->playBGM("media/bgm/home-1", true, false);
    ScriptMgr::singleton()->triggerEnterLobby();
}

void GameView::msg_S_AD_FINISH(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    // A refused finish (the day's count not taken) is no reward.
    if (int r = dict->intForKey("r")) {
        showCode(r);
        return;
    }
    const GameAsset reward = BackView::adReward(dict->intForKey("mode"));
    FloatMessage::singleton()->add(
        FormatFirstValue(NewLocalStringMgr::singleton()->getString("useful_047"), ResMgr::getAssetString(reward, 0.7f)),
        3.0f);
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    MYLIB_CHECK_RETURN_VOID(player);
    player->addAsset(ASSET_OP_AD_REWARD, reward, true);
    // Saved at once, so the reward does not depend on a later save.
    GameController::singleton()->save();
}

void GameView::msg_C_GOTO_DLC(unsigned, engine::Ref*)
{
    ViewNode* dlc = ViewNode::createFromCCB("ccb/ui/dlc", nullptr);
    if (dlc)
        dlc->setPosition(getCenter());
    switchToScreen(dlc);
}

// Restarts

// Silences the game and drops every screen, the global views and the talk dialogs.
void GameView::clearGameState()
{
    AudioMgr::singleton()->stopBgm(AUDIO_PLAY_NONE);
    AudioMgr::singleton()->stopAllSounds();
    CongratulationView::destroySingleton();
    DialogView::clearDialogs();
    // Stops at the overlay layer. The message and system layers keep the floating notices, veil,
    // capture and drag views, which are added only by setupGlobalViews during init and would not
    // come back after a restart.
    for (int i = GAME_LAYER_BACKGROUND; i <= GAME_LAYER_OVERLAY; ++i)
        removeAllSubViews(EGameLayer(i));
}

void GameView::msg_S_DELETE_ROLE(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = payloadOf(payload);
    // Only a non-zero r stops the reset; a message without a dictionary counts as success.
    if (dict && dict->intForKey("r") != 0) {
        showCode(dict->intForKey("r"));
        return;
    }
    // Scripts end before the screens are dropped and start again before the game is reset, so no
    // old script runs while its screens disappear.
    ScriptMgr::singleton()->end();
    clearGameState();
    ScriptMgr::singleton()->start();
    GameController::singleton()->resetGame();
    delayAction(0.1f, [this] {
        showLaunch();
        ResMgr::singleton()->playBGM("media/bgm/main-1", false, false);
        GamePlatform::singleton()->hideIPhoneXView();
    });
}

void GameView::msg_C_RESET_LANG(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = payloadOf(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const std::string lang = dict->valueForKey("lang");
    GameController* controller = GameController::singleton();
    // Progress is stored before anything is torn down, as a tower save inside a run and as a
    // normal game save elsewhere.
    if (controller->isInTower())
        controller->saveTower();
    else
        controller->saveGame();
    clearGameState();
    // Keeps the controller from being updated during the delay and while the libraries below it
    // are rebuilt. scheduleControllerUpdate starts it again at the end.
    engine::Director::getInstance()->getScheduler()->unscheduleUpdate(controller);
    delayAction(0.1f, [this, lang] {
        ScriptMgr::singleton()->end();
        // The libraries are rebuilt first, then the strings of the new language are loaded, and
        // only then is the controller initialized again on top of them.
        CleanMyLib();
        InitMyLib();
        InitLang("script/uni/msgnumber.lua", "data/string.csv", lang);
        AudioMgr::singleton()->resumeBgm(AUDIO_PLAY_NONE);
        GameController::singleton()->cleanup();
        GameController::singleton()->init();
        scheduleControllerUpdate();
        post("C_GOTO_LAUNCH", nullptr);
        engine::UserDefault::getInstance()->setStringForKey("lang", lang);
        // Flushed at once, so the chosen language is on disk even if the app is closed right after
        // the switch.
        engine::UserDefault::getInstance()->flush();
        ScriptMgr::singleton()->start();
        GamePlatform::singleton()->hideIPhoneXView();
    });
}

// The back key

void GameView::msg_C_ANDROID_BACK(unsigned, engine::Ref*)
{
    // While the mask is visible the back key is swallowed whole, and no view hears of it.
    MaskView* mask = MaskView::singleton();
    if (mask && mask->isVisible())
        return;
    // Zero means that nobody has answered yet. The messages then go from modal views down to the
    // background, and the final one lets msg_C_VIEW_BACK_END see whether the count is still zero.
    GameController::singleton()->setResponseBack(0);
    post("C_MODAL_BACK", nullptr);
    post("C_POPUP_BACK", nullptr);
    post("C_COMMON_BACK", nullptr);
    post("C_BACKGROUND_BACK", nullptr);
    post("C_VIEW_BACK_END", nullptr);
}

void GameView::msg_C_VIEW_BACK_END(unsigned, engine::Ref*)
{
    // An answer from any view in the chain ends it here. Otherwise the player is asked whether to
    // quit, and only confirming leaves the app.
    if (GameController::singleton()->getResponseBack() != 0)
        return;
    MessageView::showWithConfirmCancel(
        NewLocalStringMgr::singleton()->getString("useful_117"), "", [] { GamePlugin::singleton()->exitApp(); },
        nullptr, "", "", true);
}

// Global effects and layer transitions

void GameView::runLayerAction(float duration, const std::function<void(EffectNode*, float)>& step, EGameLayer layer)
{
    // The action runs on the root view and looks the layer up at each step, so it holds no pointer
    // to a layer. The step function receives the progress t, which the transitions treat as going
    // from 0 to 1.
    runAction(CustomAction::create(duration, [this, step, layer](engine::Node*, float t) {
        if (EffectNode* node = getLayer(layer))
            step(node, t);
    }));
}

void GameView::msg_C_GLOBAL_EFFECT(unsigned, engine::Ref* payload)
{
    // With effects switched off the message is dropped before its payload is read. An unknown kind
    // also does nothing.
    if (!getSwitchEffect())
        return;
    engine::Dictionary* dict = payloadOf(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const int kind = dict->intForKey("t");
    auto layerNode = [this] { return getLayer(GAME_LAYER_SCREEN); };
    if (kind == 1) {
        runLayerAction(
            1.0f,
            [](EffectNode* node, float t) {
                // The strength falls as t grows: 128 at the start, 96 at t = 0.25 and 0 at the
                // end, so no closing step is needed to remove it.
                node->setCircleBlur(engine::Vec2(0.5f, 0.45f), 1.0f, (1.0f - t) * 128.0f);
            },
            GAME_LAYER_SCREEN);
    } else if (kind == 2) {
        runAction(engine::Sequence::create(CustomAction::create(0.5f,
                                               [layerNode](engine::Node*, float t) {
                                                   if (EffectNode* node = layerNode())
                                                       node->setRipple(0.08f, 36.0f, t + 0.5235988f, 0.08f, t);
                                               }),
            engine::CallFunc::create([layerNode] {
                // Two of the ripple's values stay constant for the whole action, so the effect has
                // to be set to zero explicitly afterwards.
                if (EffectNode* node = layerNode())
                    node->setRipple(0, 0, 0, 0, 0);
            }),
            nullptr));
    } else if (kind == 3) {
        engine::Vec2 centre(0.5f, 0.5f);
        // Without "par" the warp is centred on the middle of the layer.
        if (engine::Dictionary* par = dict->dictForKey("par")) {
            centre.x = par->floatForKey("cx");
            centre.y = par->floatForKey("cy");
        }
        runAction(engine::Sequence::create(engine::EaseIn::create(CustomAction::create(2.0f,
                                                                      [layerNode, centre](engine::Node*, float t) {
                                                                          if (EffectNode* node = layerNode())
                                                                              node->setWarp(t * -1080.0f, centre);
                                                                      }),
                                               3.0f),
            engine::CallFunc::create([layerNode, centre] {
                // The warp is strongest when the action ends, at -1080, after passing -540 at t =
                // 0.5. This call takes it back to none.
                if (EffectNode* node = layerNode())
                    node->setWarp(0, centre);
            }),
            nullptr));
    }
}

// Raises the blur with t, so halfway its two moving values stand at 0.5 and 0.2. endBlurLayer runs
// the same values backwards in half the time, starting from the full blur that this leaves.
void GameView::beginBlurLayer(EGameLayer layer)
{
    if (!getSwitchEffect())
        return;
    runLayerAction(
        0.4f, [](EffectNode* node, float t) { node->setBlur(t, 8, 0.4f * t, 4); }, layer);
}

void GameView::endBlurLayer(EGameLayer layer)
{
    if (!getSwitchEffect())
        return;
    runLayerAction(
        0.2f, [](EffectNode* node, float t) { node->setBlur(1 - t, 8, 0.4f * (1 - t), 4); }, layer);
}

// Grows the bloom from 0 to 2 over one second and leaves it there until endBloomLayer runs it back
// down.
void GameView::beginBloomLayer(EGameLayer layer)
{
    if (!getSwitchEffect())
        return;
    runLayerAction(
        1.0f, [](EffectNode* node, float t) { node->setBloom(2 * t, 8); }, layer);
}

void GameView::endBloomLayer(EGameLayer layer)
{
    if (!getSwitchEffect())
        return;
    runLayerAction(
        1.0f, [](EffectNode* node, float t) { node->setBloom(2 * (1 - t), 8); }, layer);
}

void GameView::beginMaskBlur(EGameLayer layer, const std::vector<MaskHole>& holes)
{
    // The mask texture is made on first use at the view's size and then reused. The view keeps its
    // own reference, given back in the destructor.
    if (!_mask_tex) {
        _mask_tex = MaskTexture::createWithSize(getContentSize(), "image/ui/effect-1-2-3.png");
        MYLIB_CHECK_RETURN_VOID(_mask_tex);
        _mask_tex->retain();
    }
    // Holes from an earlier call are dropped first, and rebuild comes after the last one is added,
    // so the texture shows exactly the holes passed in.
    _mask_tex->clearHoles();
    for (const MaskHole& hole : holes)
        _mask_tex->addHole(hole.position, hole.size, hole.image);
    _mask_tex->rebuild();
    // The lambda keeps a plain pointer. It stays valid because the view running the action also
    // holds the reference to the texture.
    MaskTexture* mask = _mask_tex;
    runLayerAction(
        0.4f,
        [mask](EffectNode* node, float t) { node->setAreaBlur(mask->getSprite()->getTexture(), 8, t, 0.65f * t, 4); },
        layer);
}

void GameView::endMaskBlur(EGameLayer layer)
{
    // An end without an earlier begin has no texture to fade and does nothing. Otherwise the fade
    // uses the holes of the latest begin, with its values going from 1 and 0.65 down to 0.
    MYLIB_CHECK_RETURN_VOID(_mask_tex);
    MaskTexture* mask = _mask_tex;
    runLayerAction(
        0.2f,
        [mask](EffectNode* node, float t) {
            node->setAreaBlur(mask->getSprite()->getTexture(), 8, 1 - t, 0.65f * (1 - t), 4);
        },
        layer);
}

// The loaders of the frame's own views.

namespace
{

// This layer is made through its own create(), so it needs a loader apart from GameViewLoader,
// which calls the constructor and init itself.
class DragScrollLayerLoader : public ViewNodeLoader
{
public:
    engine::Node* createNode(engine::Node*, engine::LayoutReader*) override { return DragScrollLayer::create(); }
};

} // namespace

// The names are the keys under which the layout reader finds a loader, so they must match the
// class names used in the layouts.
void registerFrameLoaders(engine::NodeLoaderLibrary* library)
{
    library->registerNodeLoader("MessageView", createLoader<GameViewLoader<MessageView>>());
    library->registerNodeLoader("CongratulationView", createLoader<GameViewLoader<CongratulationView>>());
    library->registerNodeLoader("DragScrollLayer", createLoader<DragScrollLayerLoader>());
    // The full-screen base itself, for a full screen that needs nothing beyond its bar.
    library->registerNodeLoader("BackView", createLoader<GameViewLoader<BackView>>());
}
