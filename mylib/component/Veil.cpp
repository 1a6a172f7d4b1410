/*
 * Builds one veil on first use and turns the bits its callers set into visibility. singleton()
 * puts it in no scene itself; once it has entered one, update counts down what setEnabled stored
 * and hides the veil at zero. The display node and the label can be swapped at run time.
 */
#include "mylib/component/Veil.h"

#include "engine/director.h"
#include "engine/log.h"
#include "mylib/common/mylib.h"

namespace
{
Veil* g_veil = nullptr;
}

Veil* Veil::singleton()
{
    if (!g_veil) {
        g_veil = new Veil();
        g_veil->init();
    }
    return g_veil;
}

void Veil::destroySingleton()
{
    // The global is cleared before the release, so code reached during the teardown cannot get the
    // dying veil from singleton().
    Veil* veil = g_veil;
    g_veil = nullptr;
    if (veil) {
        veil->removeFromParent();
        veil->release();
    }
}

bool Veil::init()
{
    if (!ViewNode::init())
        return false;
    engine::Size win = engine::Director::getInstance()->getWinSize();
    setContentSize(win);
    setAnchorPoint(engine::Vec2());
    setTouchMode(engine::Touch::DispatchMode::ONE_BY_ONE);
    setTouchEnabled(true);
    _cd_label = engine::Label::createWithSystemFont("", "Helvetica", 30);
    _cd_label->setColor(COLOR3B_FONT_FOREGROUND);
    _cd_label->setPosition(win.width / 2, win.height / 2);
    _cd_label->enableShadow(COLOR4B_FONT_COMMON, engine::Size(2, -2), 0);
    _cd_label->setVisible(false);
    addChild(_cd_label, 20);
    setVisible(false);
    return true;
}

void Veil::onEnter()
{
    ViewNode::onEnter();
    scheduleUpdate();
}

void Veil::onExit()
{
    unscheduleUpdate();
    ViewNode::onExit();
}

void Veil::setEnabled(bool on, unsigned bits, float countdown, bool show)
{
    if (on) {
        // Only the first bit shows the veil and plays "open"; a later one adds itself and renews
        // the countdown. Bits 1 and 2 give mask 3, and clearing 1 leaves 2, so the veil stays.
        if (_mask == 0) {
            setVisible(true);
            if (_cd_label)
                _cd_label->setVisible(false);
            if (show && _disp_node) {
                _disp_node->setVisible(true);
                _disp_node->runAnimationCover("open");
            }
        }
        _countdown_total = countdown;
        _countdown = countdown;
        _mask |= bits;
        if (countdown < 0 && _cd_label)
            _cd_label->setVisible(false);
    } else {
        _mask &= ~bits;
        if (_mask == 0) {
            setVisible(false);
            if (_disp_node)
                _disp_node->setVisible(false);
        }
    }
    engine::debugLog("veil %s, mask(%u), countdown(%.2f), flag(%d)", on ? "on" : "off", bits, countdown, int(_mask));
}

void Veil::update(float dt)
{
    ViewNode::update(dt);
    // A countdown of zero or less never runs. With 2 seconds and steps of 0.5, the fourth update
    // hides the veil.
    if (!isVisible() || _countdown_total < 0 || _countdown <= 0)
        return;
    _countdown -= dt;
    if (_countdown <= 0)
        setVisible(false);
}

void Veil::setDisplayNode(ViewNode* node)
{
    ViewNode* dn = node;
    MYLIB_CHECK_RETURN_VOID(dn != _disp_node);
    // Removal drops the parent's reference, so a caller that wants the old node again must hold
    // its own.
    if (_disp_node)
        removeChild(_disp_node, true);
    _disp_node = dn;
    if (_disp_node) {
        _disp_node->setVisible(false);
        addChild(_disp_node);
    }
}

void Veil::replaceCountdownLabel(engine::Label* label)
{
    engine::Label* lb = label;
    MYLIB_CHECK_RETURN_VOID(lb != _cd_label);
    if (_cd_label)
        removeChild(_cd_label, true);
    _cd_label = lb;
    if (_cd_label)
        addChild(_cd_label, 20);
}
