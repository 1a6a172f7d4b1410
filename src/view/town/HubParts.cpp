/*
 * Gives its callers small shared operations as free functions that keep no state of their own and
 * reach the player, the messages and the texts through singletons. showCode and post also serve
 * the functions here: replyAccepted uses the first, chatter the second. openInfoPanel leaves its
 * panel pointer with the caller.
 */
#include "src/view/town/HubParts.h"

#include "engine/seams.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameController.h"
#include "src/control/ResMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/tower/HeroNode.h"
#include "src/view/items/MainInfoView.h"

namespace hub_parts
{

HeroNode* standHero(engine::Node* root, Direction direction)
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (!root || !player)
        return nullptr;
    // Comes after both checks, so a call without a root leaves the player unturned, and before the
    // model is made from him.
    player->setDirection(direction);
    HeroNode* hero = HeroNode::createWithHero(player);
    if (!hero)
        return nullptr;
    hero->setName("myplayer");
    hero->animateWithState(true, 1.0f);
    root->addChild(hero);
    return hero;
}

void turnHero(HeroNode* hero, Direction direction)
{
    if (MyPlayer* player = GameController::singleton()->getMyPlayer())
        player->setDirection(direction);
    if (hero)
        hero->animateWithState(true, 1.0f);
}

bool hasUnspentSkillPoints()
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    return player && player->getAvailableSkillPoint() > 0;
}

void showCode(int code)
{
    FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(code), 3.0f);
}

bool replyAccepted(engine::Dictionary* dict)
{
    const int r = dict->intForKey("r");
    if (r != 0)
        showCode(r);
    return r == 0;
}

void chatter(unsigned chance, const std::vector<std::string>& characters)
{
    // The roll is 0 to 99: a chance of 30 passes on 0 to 29, 0 never passes and 100 always does.
    // The empty check also keeps the later remainder from dividing by zero.
    if (characters.empty() || engine::arc4random() % 100 >= chance)
        return;
    if (!GameController::singleton()->getSaveEnabled())
        return;
    const std::string& name
        = characters.size() == 1 ? characters.front() : characters[engine::arc4random() % characters.size()];
    const std::vector<std::string>& tips = ResMgr::singleton()->getTipsWithNPC(name);
    if (tips.empty())
        return;
    engine::Dictionary* line = engine::Dictionary::create();
    line->setString("name", name);
    line->setString("cont", tips[engine::arc4random() % tips.size()]);
    post("C_POPUP_DIALOG", line);
}

void post(const char* name, engine::Ref* payload)
{
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber(name), payload);
}

// The panel is made once and `bag` is taken in only then, so a later call with another function
// still reports to the first. If creation fails, the next call tries again.
void openInfoPanel(MainInfoView*& panel, engine::Node* parent, const std::function<void(bool)>& bag)
{
    if (!panel) {
        if (!parent || !(panel = MainInfoView::create()))
            return;
        MainInfoView* info = panel;
        // Copies the panel pointer and the function, because the callbacks can run after this call
        // has returned. Subviews other than the pack page are ignored.
        auto onBag = [info, bag](bool opened) {
            return [info, bag, opened](ViewNode* view) {
                if (bag && view && view == info->getSubView("pack"))
                    bag(opened);
            };
        };
        panel->setOpenCall(onBag(true));
        panel->setCloseCall(onBag(false));
        parent->addChild(panel);
    }
    panel->setCurrentSubView("pack");
    panel->open();
}

} // namespace hub_parts
