// The window that opens when the hero dies on a tower floor outside the endless mode: a revive
// button showing the price and a die button, each carried out by a second tap on it once it is
// selected; after 5 s without a choice the revive button is selected for the player. Once the
// revival is paid or the die choice made, further taps do nothing. The window tells its close
// callback once, when its last timeline ends, whether the hero was revived, and removes itself.
// It owns the radio group of its two buttons; the buttons belong to its layout's tree.
#pragma once

#include <functional>
#include <string>

#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"
#include "src/model/player/GameAsset.h"

// One choice of the death window: selecting it shows its hint roots and, on the first selection in
// a row of a tagged button, plays its selection effect; the check count says how many times in a
// row it has been selected (0 when it is not).
class DeathButton : public RadioButton
{
public:
    static DeathButton* create();

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;
    int eventProc(engine::Ref* sender, int event) override;
    void setChecked(bool on) override;

    virtual int getCheckCount() const { return _check_count; }
    void setResurgeCost(const GameAsset& asset);

private:
    engine::Node* _hint_roots[3] = { nullptr, nullptr, nullptr };
    engine::Node* _diamond_node = nullptr;
    engine::Node* _item_node = nullptr;
    int32_t _check_count = 0;
};

class DeathView : public ViewNode
{
public:
    static DeathView* createFromCCB(const std::string& file, engine::Ref* owner);
    ~DeathView() override;

    void onEnter() override;
    void onExit() override;
    void layout() override;
    void onCloseEnd(const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    virtual void msg_C_HERO_RESURGE(unsigned msg, engine::Ref* payload);
    virtual const std::function<void(bool)>& getCloseCallback() const { return _close_callback; }
    virtual void setCloseCallback(const std::function<void(bool)>& callback) { _close_callback = callback; }

    DeathButton* getReviveButton() const { return _revive_button; }
    DeathButton* getDieButton() const { return _die_button; }
    bool isRevived() const { return _revived; }

private:
    void onReviveTap();
    void onDieTap();
    void autoSelect();

    std::function<void(bool)> _close_callback;
    engine::Node* _death_root = nullptr;
    DeathButton* _revive_button = nullptr;
    DeathButton* _die_button = nullptr;
    RadioGroup* _radio_group = nullptr;
    bool _revived = false;
    // A revival has been paid or the die choice made: the window only plays out.
    bool _decided = false;
    bool _ended = false;
};

class DeathButtonLoader : public NodeLoaderOf<DeathButton>
{
public:
    static DeathButtonLoader* create() { return createLoader<DeathButtonLoader>(); }
};
