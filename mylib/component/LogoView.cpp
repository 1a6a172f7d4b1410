#include "mylib/component/LogoView.h"

#include "engine/actions.h"
#include "engine/director.h"

namespace
{
constexpr float kFadeSeconds = 0.3f;
constexpr float kHoldSeconds = 2.4f;
} // namespace

engine::Scene* LogoView::createScene(
    const engine::RefVector<engine::Node>& logos, const std::string& video, const EndFunction& end)
{
    engine::Scene* scene = engine::Scene::create();
    auto* view = new LogoView();
    view->autorelease();
    view->setEndCallback(end);
    if (!view->initWithLogos(logos, video))
        return scene;
    scene->addChild(view);
    return scene;
}

bool LogoView::initWithLogos(const engine::RefVector<engine::Node>& logos, const std::string& video)
{
    if (!init())
        return false;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const engine::Vec2 centre(visible.width / 2, visible.height / 2);
    const std::size_t count = logos.size();
    for (std::size_t i = 0; i < count; ++i) {
        engine::Node* logo = logos.at(i);
        logo->setPosition(centre);
        logo->setVisible(false);
        logo->setOpacity(0);
        addChild(logo);
        std::vector<engine::FiniteTimeAction*> steps = { engine::DelayTime::create(kLogoSeconds * float(i)),
            engine::Show::create(), engine::FadeIn::create(kFadeSeconds), engine::DelayTime::create(kHoldSeconds),
            engine::FadeOut::create(kFadeSeconds) };
        if (i + 1 == count)
            steps.push_back(engine::CallFunc::create([this, video] { playVideo(video); }));
        logo->runAction(engine::Sequence::createWithVector(steps));
    }
    if (count == 0)
        playVideo(video);
    return true;
}

void LogoView::playVideo(const std::string& video)
{
    if (video.empty()) {
        EndFunction end = _end;
        if (end)
            end();
        return;
    }
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::VideoPlayer* player = engine::VideoPlayer::create();
    player->setPosition(visible.width / 2, visible.height / 2);
    player->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    player->setContentSize(visible);
    removeAllChildren();
    addChild(player);
    player->setFileName(video);
    player->setFullScreenEnabled(true);
    player->addEventListener(
        [this](engine::Ref* sender, engine::VideoPlayer::EventType event) { onVideoEvent(sender, event); });
    player->play();
}

void LogoView::onVideoEvent(engine::Ref*, engine::VideoPlayer::EventType event)
{
    if (event != engine::VideoPlayer::EventType::COMPLETED)
        return;
    EndFunction end = _end;
    if (end)
        end();
}
