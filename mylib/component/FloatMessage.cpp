#include "mylib/component/FloatMessage.h"

#include <cmath>

#include "engine/director.h"
#include "engine/sprite.h"
#include "mylib/common/mylib.h"
#include "mylib/component/RichLabel.h"

namespace
{

FloatMessage* s_float_message = nullptr;
constexpr float kEase = 0.309f;

float easeToward(float value, float target)
{
    return std::fabs(target - value) > 1 ? value + (target - value) * kEase : target;
}

} // namespace

FloatMessage* FloatMessage::singleton()
{
    if (!s_float_message) {
        s_float_message = new FloatMessage();
        s_float_message->init();
    }
    return s_float_message;
}

void FloatMessage::destroySingleton()
{
    FloatMessage* layer = s_float_message;
    s_float_message = nullptr;
    if (layer) {
        layer->removeFromParent();
        layer->release();
    }
}

bool FloatMessage::init()
{
    MYLIB_CHECK_RETURN(Super::init(), false);
    engine::Size win = engine::Director::getInstance()->getWinSize();
    setContentSize(win);
    _base_point = engine::Vec2(0.5f * win.width, 0.8f * win.height);
    return true;
}

void FloatMessage::onEnter()
{
    ViewNode::onEnter();
    scheduleUpdate();
}

void FloatMessage::onExit()
{
    unscheduleUpdate();
    ViewNode::onExit();
}

void FloatMessage::add(const std::string& text, float seconds)
{
    RichLabel* label = RichLabel::createWithString(text, "Helvetica", 30, COLOR3B_FONT_FOREGROUND, engine::Size());
    if (!label)
        return;
    if (_background_image.empty()) {
        label->setSystemOutlineColor(_outline_color);
        label->setSystemOutlineWidth(_outline_width);
        addMessageNode(label, seconds);
        return;
    }
    engine::Node* node = engine::Node::create();
    engine::Scale9Sprite* background = engine::Scale9Sprite::create(_background_image);
    if (background)
        node->addChild(background);
    node->addChild(label, 20);
    node->setCascadeOpacityEnabled(true);
    addMessageNode(node, seconds);
    engine::Size image = background ? background->getOriginalSize() : engine::Size();
    engine::Size size(label->getContentSize().width + image.width, image.height);
    if (background) {
        background->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        background->setPreferredSize(size);
        background->setInsetLeft(background->getContentSize().width / 2 - 1);
        background->setInsetRight(background->getContentSize().width / 2 - 1);
    }
    node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    node->setContentSize(size);
}

void FloatMessage::addMessageNode(engine::Node* node, float seconds)
{
    if (!node)
        return;
    engine::Action* life = engine::Sequence::create(engine::FadeIn::create(0.4f), engine::DelayTime::create(seconds),
        engine::FadeOut::create(0.4f), engine::RemoveSelf::create(true), nullptr);
    node->setOpacity(0);
    node->setPosition(_base_point);
    node->runAction(life);
    node->setVisible(false);
    addChild(node);
}

void FloatMessage::update(float dt)
{
    ViewNode::update(dt);
    float y = _base_point.y;
    const std::vector<engine::Node*>& notices = getChildren();
    for (auto it = notices.rbegin(); it != notices.rend(); ++it) {
        engine::Node* node = *it;
        engine::Vec2 p = node->getPosition();
        node->setPosition(easeToward(p.x, _base_point.x), easeToward(p.y, y));
        node->setVisible(true);
        y += node->getContentSize().height;
    }
}

std::vector<std::string> FloatMessage::getNotices() const
{
    std::vector<std::string> texts;
    for (engine::Node* node : getChildren()) {
        auto* label = dynamic_cast<RichLabel*>(node);
        if (!label)
            for (engine::Node* child : node->getChildren())
                if ((label = dynamic_cast<RichLabel*>(child)))
                    break;
        texts.push_back(label ? label->getString() : std::string());
    }
    return texts;
}

void FloatMessage::clearNotices()
{
    removeAllChildren();
}
