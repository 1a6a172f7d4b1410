// Role creation: the hero's look is put together from seven appearance parts, each stepped through
// its list of model values with a previous and a next button (both wrap around) or drawn at random,
// the model turned by a tap on it, and the name entered in the name dialog, which this screen
// makes on the first tap of its ok button and keeps. An accepted name stores the look, saves the
// game, reports the new role and closes the screen, whose close end leaves for the hub. A part
// without model values cannot be stepped or drawn and dresses the hero with value 1.
#pragma once

#include <string>
#include <vector>

#include "engine/label.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"

class HeroNode;
class NickNameView;

class CreateView : public ViewNode
{
public:
    static constexpr int kPartCount = 7;

    static CreateView* createFromCCB(const std::string& file, engine::Ref* owner);
    ~CreateView() override;

    void layout() override;
    void onOpenEnd(const std::string& name) override;
    void onCloseEnd(const std::string& name) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;

    void updateHero();
    void onHeroEvent(engine::Ref* sender, int event);

    // The seven chosen model values in part order.
    std::vector<int> getChosenValues() const;
    int getChosenIndex(int part) const { return part >= 0 && part < kPartCount ? _rows[part].index : 0; }
    HeroNode* getHeroNode() const { return _hero_node; }
    NickNameView* getNameDialog() const { return _name_dialog; }

private:
    struct PartRow {
        engine::Label* label = nullptr;
        RichButton* previous = nullptr;
        RichButton* next = nullptr;
        ViewNode* hint = nullptr;
        int index = 0;
    };

    void stepPart(RichButton* button);
    void drawRandomLook();
    void openNameDialog();
    void onNameDialogClosed(int result);
    void animateHero();

    engine::Node* _logo_root = nullptr;
    PartRow _rows[kPartCount];
    RichButton* _random_button = nullptr;
    RichButton* _ok_button = nullptr;
    engine::Node* _hero_root = nullptr;
    HeroNode* _hero_node = nullptr;
    int _direction = 2;
    engine::Node* _window_node = nullptr;
    NickNameView* _name_dialog = nullptr;
};
