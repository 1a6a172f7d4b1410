// The root view of the game's one scene. It owns six stacked layers (background, the one full
// screen, panels, top overlays, messages and the guide, the system views) into which every screen
// and global view is put, starts the controller's per-frame update, switches the full screens on
// the client messages that name them, runs the back-key chain, the global screen effects and the
// layer transitions (blur, bloom, masked blur). Screens never make scenes of their own.
// The view lives from singleton() to destroySingleton(); the layers are its children.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "mylib/component/EffectNode.h"
#include "mylib/component/MaskTexture.h"
#include "mylib/component/ViewNode.h"

enum EGameLayer : int {
    GAME_LAYER_BACKGROUND = 0,
    GAME_LAYER_SCREEN = 1,
    GAME_LAYER_PANEL = 2,
    GAME_LAYER_OVERLAY = 3,
    GAME_LAYER_MESSAGE = 4,
    GAME_LAYER_SYSTEM = 5,
};

constexpr int GAME_LAYER_COUNT = 6;
// addSubView's z order that keeps the node's own.
constexpr int GAME_VIEW_OWN_Z = -100;

class IPhoneXView;

class GameView : public ViewNode
{
public:
    static GameView* singleton();
    static void destroySingleton();
    // A new scene holding the root view, with the view loaders registered and the root view set up.
    static engine::Scene* createScene();
    // Registers the loaders of every screen family by class name. The app, which knows every
    // family, defines it; the root view opens screens by their layout names alone.
    static void registerCCBILoaders();
    // The setting of the texture archive key: four 32-bit words of one to eight hexadecimal digits,
    // separated by commas, nothing else. False, with the words left as they were, otherwise.
    static bool readTextureArchiveKey(const std::string& text, uint32_t words[4]);
    // The texture archive key of the setting "texture.key"; a missing or malformed one is logged
    // (never its value) and false.
    static bool textureArchiveKeyFromSettings(uint32_t words[4]);

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;

    void setupGlobalViews();
    EffectNode* getLayer(EGameLayer layer) const;
    void addSubView(engine::Node* node, EGameLayer layer, int z);
    engine::Node* getFirstSubView(EGameLayer layer) const;
    void removeSubView(engine::Node* node, EGameLayer layer);
    void removeAllSubViews(EGameLayer layer);
    // The centre every screen is placed at.
    engine::Vec2 getCenter() const;
    // The side information strip for screens wider than the design area, at the centre of layer 3;
    // for the platform that shows it. Null when its layout cannot be built.
    IPhoneXView* setupIPhoneXView();

    // Layer transitions, each a custom action on the root view.
    void beginBlurLayer(EGameLayer layer);
    void endBlurLayer(EGameLayer layer);
    void beginBloomLayer(EGameLayer layer);
    void endBloomLayer(EGameLayer layer);
    void beginMaskBlur(EGameLayer layer, const std::vector<MaskHole>& holes);
    void endMaskBlur(EGameLayer layer);
    MaskTexture* getMaskTexture() const { return _mask_tex; }

    virtual void msg_S_DELETE_ROLE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_RESET_LANG(unsigned msg, engine::Ref* payload);
    virtual void msg_C_GOTO_LAUNCH(unsigned msg, engine::Ref* payload);
    virtual void msg_C_GOTO_CREATE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_GOTO_MAIN(unsigned msg, engine::Ref* payload);
    virtual void msg_C_GOTO_TOWER(unsigned msg, engine::Ref* payload);
    virtual void msg_C_RETURN_TOWER(unsigned msg, engine::Ref* payload);
    virtual void msg_C_NEXT_TOWER(unsigned msg, engine::Ref* payload);
    virtual void msg_C_TELEPORT_TOWER(unsigned msg, engine::Ref* payload);
    virtual void msg_C_FINISH_TOWER(unsigned msg, engine::Ref* payload);
    virtual void msg_C_GOTO_CAMP(unsigned msg, engine::Ref* payload);
    virtual void msg_C_GOTO_LOBBY(unsigned msg, engine::Ref* payload);
    // The reward of a watched ad, given once whatever screen is shown (or none), as the server allows.
    virtual void msg_S_AD_FINISH(unsigned msg, engine::Ref* payload);
    virtual void msg_C_GOTO_DLC(unsigned msg, engine::Ref* payload);
    virtual void msg_C_ANDROID_BACK(unsigned msg, engine::Ref* payload);
    virtual void msg_C_VIEW_BACK_END(unsigned msg, engine::Ref* payload);
    virtual void msg_C_GLOBAL_EFFECT(unsigned msg, engine::Ref* payload);

private:
    void clearGameState();
    GameView() = default;
    ~GameView() override;

    // Clears layer 1 and adds the screen, undoing what a screen left on the engine's shared state.
    void switchToScreen(engine::Node* screen);
    // The start screen, not moved: its layout places it.
    void showLaunch();
    void enterFloor(unsigned map, unsigned last, unsigned next, bool first, bool endless, bool resurge,
        const std::vector<unsigned>& items);
    void buildTowerScene();
    void scheduleControllerUpdate();
    void runLayerAction(float duration, const std::function<void(EffectNode*, float)>& step, EGameLayer layer);

    EffectNode* _layers[GAME_LAYER_COUNT] = {};
    // The screen was taken away ahead of the next one: the notices shown meanwhile are the next one's.
    bool _between_screens = false;
    MaskTexture* _mask_tex = nullptr;
};

// The loader of a view class made by its default constructor and init(), for the layout reader.
template <class T> class GameViewLoader : public ViewNodeLoader
{
public:
    engine::Node* createNode(engine::Node*, engine::LayoutReader*) override
    {
        T* node = new (std::nothrow) T();
        if (node && node->init()) {
            node->autorelease();
            return node;
        }
        delete node;
        return nullptr;
    }
};

// The loaders of the frame's own views: the message box, the congratulation view, the full-screen
// base and the drag-and-zoom container.
void registerFrameLoaders(engine::NodeLoaderLibrary* library);
