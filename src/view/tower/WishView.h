// The pop-up of a wishing object: three buttons, one family of blessings each (the hero's gear,
// supplies and the monsters, growth and the way on). A press draws one blessing of the family among
// those that can take effect now, applies it at once, shows its text, closes the pop-up and saves the
// floor. A wish is granted once: a press after the object broke only closes the pop-up.
#pragma once

#include <functional>
#include <vector>

#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"

class WishView : public ViewNode
{
public:
    static WishView* create();
    static WishView* createFromCCB(const std::string& file, engine::Ref* owner);

    void layout() override;
    void open() override;
    void close() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;

    virtual unsigned getObjectIK() const { return _object_ik; }
    virtual void setObjectIK(unsigned ik) { _object_ik = ik; }
    virtual const std::function<void()>& getSelEndCallback() const { return _sel_end; }
    virtual void setSelEndCallback(const std::function<void()>& f) { _sel_end = f; }

    // Each draws one blessing of its family and applies it; the number drawn is returned.
    int takeEffect1();
    int takeEffect2();
    int takeEffect3();
    // The candidate lists the draws pick from (a number listed twice is twice as likely).
    static std::vector<int> candidates1();
    static std::vector<int> candidates2();
    static std::vector<int> candidates3();

    RichButton* getWishButton(int i) const { return i >= 0 && i < 3 ? _buttons[i] : nullptr; }

private:
    void onWish(int tag);

    unsigned _object_ik = 0;
    std::function<void()> _sel_end;
    RichButton* _buttons[3] = {};
};

class WishViewLoader : public NodeLoaderOf<WishView>
{
};
