/*
 * Drives a potion button from separate pieces of state: the count against its limit, a cooldown
 * and a tally of cork requests. The layout hands its named nodes to onAssignMember, and the later
 * methods skip a node that is not bound while still keeping the numbers. coldBottle starts a
 * cooldown and update moves it on, with updates scheduled between onEnter and onExit.
 */
#include "src/view/tower/MedBottleNode.h"

#include <algorithm>

#include "mylib/common/numeric.h"
#include "mylib/common/output.h"

MedBottleNode* MedBottleNode::create()
{
    return engine::createWithInit<MedBottleNode>();
}

MedBottleNode* MedBottleNode::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<MedBottleNode>(file, owner, "MedBottleNode");
}

bool MedBottleNode::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    // Other targets and unknown names fall through to RichButton, which has members of its own to
    // bind.
    if (target == this) {
        if (name == "obtain_node") {
            _obtain_node = node;
            ENGINE_ASSERT(node, "obtain_node");
            return true;
        }
        if (name == "value_node_0") {
            _value_node_0 = node;
            ENGINE_ASSERT(node, "value_node_0");
            return true;
        }
        if (name == "value_node_1") {
            _value_node_1 = node;
            ENGINE_ASSERT(node, "value_node_1");
            return true;
        }
        if (name == "cork_node") {
            VIEW_BIND_MEMBER(_cork_node, node, "cork_node");
            return true;
        }
        if (name == "hit_node_0") {
            VIEW_BIND_MEMBER(_hit_nodes[0], node, "hit_node_0");
            return true;
        }
        if (name == "hit_node_1") {
            VIEW_BIND_MEMBER(_hit_nodes[1], node, "hit_node_1");
            return true;
        }
        if (name == "cd_node") {
            VIEW_BIND_MEMBER(_cd_node, node, "cd_node");
            return true;
        }
    }
    return RichButton::onAssignMember(target, name, node);
}

engine::MenuHandler MedBottleNode::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return RichButton::onResolveMenuSelector(target, name);
}

engine::TimelineCallback MedBottleNode::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return RichButton::onResolveTimelineCallback(target, name);
}

engine::ControlHandler MedBottleNode::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    return RichButton::onResolveControlSelector(target, name);
}

void MedBottleNode::onEnter()
{
    RichButton::onEnter();
    scheduleUpdate();
}

void MedBottleNode::onExit()
{
    RichButton::onExit();
    unscheduleUpdate();
}

void MedBottleNode::update(float dt)
{
    RichButton::update(dt);
    // Once the two times are equal the sweep is left alone. Coming from coldBottle, getting past
    // this test also means _cd_time is above 0, so the division below is defined.
    if (!(_cd_elapsed < _cd_time))
        return;
    // Capped so that the last step lands exactly on the end: with 1.9 of 2 seconds gone and dt 0.2
    // it becomes 2, the clock gets 1 and isCooling() turns false, which hides the sweep.
    _cd_elapsed = std::min(_cd_elapsed + dt, _cd_time);
    if (_cd_node) {
        _cd_node->setClock(_cd_elapsed / _cd_time);
        _cd_node->setVisible(isCooling());
    }
}

void MedBottleNode::coldBottle(float seconds)
{
    // Both times are set before isCooling() is asked, as it compares them. A call during a running
    // cooldown starts over from 0.
    _cd_elapsed = 0;
    _cd_time = seconds;
    if (_cd_node) {
        _cd_node->setVisible(isCooling());
        _cd_node->setClock(0);
    }
}

void MedBottleNode::changeCount(int n)
{
    _count = n;
    // A limit of 0 or less (a bottle that holds nothing) reads as full once anything is in it.
    float fill = 0;
    if (_max_count > 0)
        fill = std::min(float(n) / float(_max_count), 1.0f);
    else
        fill = n > 0 ? 1.0f : 0.0f;
    // A negative count shows as empty, though _count keeps the negative number.
    _fill = std::max(fill, 0.0f);
    // The liquid is 100 units high when full: 3 of 5 gives a height of 60, and value_node_1 is
    // moved to y 60. setCount and setMaxCount do not redraw, so changeCount has to follow them.
    if (_value_node_0)
        _value_node_0->setContentSize(engine::Size(_value_node_0->getContentSize().width, 100.0f * _fill));
    if (_value_node_1)
        _value_node_1->setPositionY(100.0f * _fill);
}

void MedBottleNode::addCount(int n)
{
    changeCount(SaturatingAdd<int>(_count, n));
}

void MedBottleNode::openCork()
{
    // Opens are counted, so with two potions in flight the cork opens at the first and closes only
    // at the second closeCork.
    if (_cork_count++ == 0 && _cork_node)
        _cork_node->open();
}

void MedBottleNode::closeCork()
{
    // A close without its open leaves the cork as it is.
    if (_cork_count <= 0)
        return;
    if (--_cork_count == 0 && _cork_node)
        _cork_node->close();
}

void MedBottleNode::hit(int i)
{
    if (i > 1)
        return;
    for (int k = 0; k < 2; ++k)
        if ((i < 0 || i == k) && _hit_nodes[k])
            _hit_nodes[k]->runAnimationCover("hint");
}
