#include "src/view/town/DiaryView.h"

#include <algorithm>

#include "src/control/GameController.h"
#include "src/model/player/DiaryTemplate.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/PanelSupport.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

const engine::Color3B kFontLabelColour(149, 113, 69);

MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}

DiaryTemplate* pageTemplate(unsigned id)
{
    return EntityMgr::singleton()->getTemplate<DiaryTemplate>(id);
}

} // namespace

// DiaryCell

DiaryCell* DiaryCell::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<DiaryCell>(file, owner, "DiaryCell");
}

bool DiaryCell::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "gray_root") {
            VIEW_BIND_MEMBER(_gray_root, node, "gray_root");
            return true;
        }
        if (name == "title_label") {
            VIEW_BIND_MEMBER(_title_label, node, "title_label");
            return true;
        }
        if (name == "new_node") {
            _new_node = node;
            ENGINE_ASSERT(node, "new_node");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

void DiaryCell::updateWithID(unsigned id)
{
    DiaryTemplate* page = pageTemplate(id);
    if (!page)
        return;
    _page_id = id;
    bool isNew = false;
    const bool own = player() && player()->isOwnDiary(id, &isNew);
    setOwn(own);
    if (_gray_root)
        _gray_root->setGray(own ? 0.0f : 1.0f);
    if (_title_label)
        _title_label->setString(own ? page->getTitle() : panels::text("story_910004"));
    if (_new_node)
        _new_node->setVisible(own && isNew);
}

// DiaryContent

DiaryContent* DiaryContent::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<DiaryContent>(file, owner, "DiaryContent");
}

void DiaryContent::onEnter()
{
    ViewNode::onEnter();
}

void DiaryContent::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool DiaryContent::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "title_label") {
            VIEW_BIND_MEMBER(_title_label, node, "title_label");
            return true;
        }
        if (name == "content_root") {
            _content_root = node;
            ENGINE_ASSERT(node, "content_root");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler DiaryContent::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) { close(); };
    return ViewNode::onResolveControlSelector(target, name);
}

void DiaryContent::layout()
{
    if (!_content_root)
        return;
    const engine::Size area = _content_root->getContentSize();
    _scroller = DragScrollLayer::createWithSize(area);
    if (!_scroller)
        return;
    _scroller->setAnchorPoint(engine::Vec2(0, 0));
    _scroller->setContainerSize(area);
    _scroller->setMinScale(1);
    _scroller->setMaxScale(1);
    _scroller->setLimitBorderX(true);
    _scroller->setLimitBorderY(false);
    _scroller->setLimitForceX(true);
    _scroller->setLimitForceY(true);
    _content_root->addChild(_scroller);

    _content_label = RichLabel::createWithString("", "font/fh-main.ttf", 28, kFontLabelColour, area);
    if (!_content_label)
        return;
    _content_label->setVerticalAlignment(int(engine::TextVAlignment::TOP));
    _content_label->setHorizontalAlignment(int(engine::TextHAlignment::LEFT));
    _content_label->setAnchorPoint(engine::Vec2(0, 1));
    _content_label->setPosition(engine::Vec2(0, area.height));
    _content_label->setDiscardOutside(false);
    _scroller->addItem(_content_label);
}

void DiaryContent::updateWithID(unsigned id)
{
    DiaryTemplate* page = pageTemplate(id);
    if (!page)
        return;
    if (_title_label)
        _title_label->setString(page->getTitle());
    if (!_content_label || !_scroller || !_content_root)
        return;
    _content_label->setString(page->getContent());
    const engine::Size label = _content_label->getRealSize();
    const engine::Size area = _content_root->getContentSize();
    const engine::Size view = _scroller->getContentSize();
    _scroller->setLimitForceY(label.height <= area.height);
    const engine::Size container(std::max(area.width, label.width), std::max(area.height, label.height));
    _scroller->setContainerSize(container);
    // The text hangs from the container's top.
    _content_label->setPosition(engine::Vec2(0, container.height));
    _scroller->setOffset(engine::Vec2(0, view.height - container.height));
    _scroller->stopSlide();
}

void DiaryContent::open()
{
    ViewNode::open();
    if (!_blurred) {
        _blurred = true;
        GameView::singleton()->beginBlurLayer(GAME_LAYER_SCREEN);
    }
}

void DiaryContent::close()
{
    ViewNode::close();
    if (_blurred) {
        _blurred = false;
        GameView::singleton()->endBlurLayer(GAME_LAYER_SCREEN);
    }
}

// DiaryView

void DiaryView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = { { "C_POPUP_BACK", msg_selector(DiaryView::msg_C_POPUP_BACK) } };
    addViewMessages(this, kHandlers);
}

void DiaryView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool DiaryView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this && name == "diary_scroll") {
        VIEW_BIND_MEMBER(_list, node, "diary_scroll");
        return true;
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler DiaryView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) { close(); };
    return ViewNode::onResolveControlSelector(target, name);
}

void DiaryView::layout()
{
    _page_ids = EntityMgr::singleton()->getTemplates("DiaryTemplate").keys();
    std::sort(_page_ids.begin(), _page_ids.end());
    if (!_list)
        return;
    _list->setDataSource(this);
    _list->setDelegate(this);
    _list->setDisplayItems(8);
    _list->reload(false);
}

int DiaryView::numberOfItems(MyScrollLayer*)
{
    return int(_page_ids.size());
}

engine::Size DiaryView::itemSize(MyScrollLayer*)
{
    return engine::Size(580, 80);
}

engine::Node* DiaryView::itemAtIndex(MyScrollLayer* list, int index)
{
    auto* cell = dynamic_cast<DiaryCell*>(list->dequeueItem());
    if (!cell)
        cell = DiaryCell::createFromCCB("ccb/object/button-46-1", nullptr);
    if (!cell)
        return engine::Node::create();
    if (index >= 0 && std::size_t(index) < _page_ids.size())
        cell->updateWithID(_page_ids[std::size_t(index)]);
    return cell;
}

void DiaryView::onItemClicked(MyScrollLayer* list, int)
{
    auto* cell = dynamic_cast<DiaryCell*>(list->getTouchItem());
    if (!cell || !cell->getOwn())
        return;
    const unsigned id = cell->getPageID();
    if (DiaryContent* content = DiaryContent::createFromCCB("ccb/ui/window-7-2", nullptr)) {
        GameView* root = GameView::singleton();
        const engine::Size& size = root->getContentSize();
        content->setAutoRemove(true);
        content->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.55f));
        root->addSubView(content, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
        content->updateWithID(id);
        content->open();
    }
    if (player())
        player()->addDiary(id, false);
    cell->updateWithID(id);
}

void DiaryView::runOnOwnedTouchItem(const char* timeline)
{
    if (!_list)
        return;
    auto* cell = dynamic_cast<DiaryCell*>(_list->getTouchItem());
    if (cell && cell->getOwn())
        cell->runAnimation(timeline);
}

void DiaryView::onScrollTouchDown(MyScrollLayer*, int, const engine::Vec2&)
{
    runOnOwnedTouchItem("press");
}

void DiaryView::onScrollTouchMove(MyScrollLayer*, const engine::Vec2&)
{
    runOnOwnedTouchItem("normal");
}

void DiaryView::onScrollTouchUp(MyScrollLayer*, int, const engine::Vec2&)
{
    runOnOwnedTouchItem("tonormal");
}

void DiaryView::msg_C_POPUP_BACK(unsigned, engine::Ref*)
{
    GameController* controller = GameController::singleton();
    if (controller->getResponseBack() > 9 || !isVisible())
        return;
    controller->setResponseBack(10);
    close();
}
