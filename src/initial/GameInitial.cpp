#include "src/initial/GameInitial.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <type_traits>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/hotupdate.h"
#include "engine/userdefault.h"
#include "engine/value.h"
#include "mylib/common/csvreader.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/mylib.h"
#include "mylib/common/output.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/Veil.h"
#include "src/control/GameSession.h"
#include "src/initial/GameUpdate.h"
#include "src/model/world/RecordKeys.h"
#include "src/platform/GamePlugin.h"

namespace
{

constexpr int kVeilSeconds = 60;
constexpr float kNoticeSeconds = 3;
constexpr float kEnterDelay = 1;
constexpr const char* kCache = "HotUpdateCache/";
constexpr std::size_t kLongestAddress = 512;

std::string cacheFolder()
{
    return engine::FileUtils::getInstance()->getWritablePath() + kCache;
}

// The version reply's keys: "r" a whole number, "update" 0 or 1, "hot_url" a text (of at most
// kLongestAddress bytes, checked where it is used).
const RecordKey kVersionReplyKeys[] = {
    { "r", RecordKind::INT, INT32_MIN, INT32_MAX, 0 },
    { "update", RecordKind::INT, 0, 1, 0 },
    { "hot_url", RecordKind::TEXT, 0, 0, 0 },
};

void putCacheInFront()
{
    GameUpdate::removeSearchPath(cacheFolder());
    engine::FileUtils::getInstance()->addSearchPath(cacheFolder(), true);
}

} // namespace

GameInitial* GameInitial::create()
{
    auto* layer = new GameInitial();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

engine::Scene* GameInitial::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    if (GameInitial* layer = create())
        scene->addChild(layer);
    return scene;
}

bool GameInitial::init()
{
    if (!ViewNode::init())
        return false;
    if (ViewNode* screen = ViewNode::createFromCCB("update/ui-update", this))
        addChild(screen);
    _message_box = ViewNode::createFromCCB("update/ui-messageBox-update", this);
    if (_message_box) {
        const engine::Size size = engine::Director::getInstance()->getWinSize();
        _message_box->setPosition(size.width / 2, size.height / 2);
        addChild(_message_box, 10);
        _message_box->setVisible(false);
    }
    if (ViewNode* contacting = ViewNode::createFromCCB("update/ui-contacting-update", nullptr))
        Veil::singleton()->setDisplayNode(contacting);
    GameUpdate::singleton()->initHotUpdatePath();
    loadTips();
    return true;
}

void GameInitial::loadTips()
{
    const std::string lang = engine::UserDefault::getInstance()->getStringForKey("lang", "-zhs");
    const std::string column = "Content" + lang;
    CSVReader reader;
    if (!reader.load("update/data/update.csv", '\t', 0))
        return;
    _tips.clear();
    reader.forEachDataRow([this, &column](engine::Dictionary* row) {
        const std::string id = row->valueForKey("ID");
        if (!id.empty())
            _tips[id] = FormatString(row->valueForKey(column));
        return true;
    });
}

std::string GameInitial::getTips(const char* key) const
{
    if (!key || !*key)
        return std::string();
    auto found = _tips.find(key);
    return found == _tips.end() ? std::string(key) : found->second;
}

bool GameInitial::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target != this)
        return ViewNode::onAssignMember(target, name, node);
    if (name == "loadingBar") {
        _loading_bar = node;
        return true;
    }
    struct LabelMember {
        const char* name;
        engine::Label** field;
    };
    const LabelMember labels[] = { { "gameTips", &_game_tips }, { "downTips", &_down_tips },
        { "rateTips", &_rate_tips }, { "label_name", &_box_title } };
    for (const LabelMember& member : labels) {
        if (name == member.name) {
            *member.field = dynamic_cast<std::remove_pointer_t<decltype(member.field)>>(node);
            ENGINE_ASSERT(*member.field, member.name);
            return true;
        }
    }
    if (name == "label_tips") {
        VIEW_BIND_MEMBER(_box_text, node, "label_tips");
        return true;
    }
    struct ButtonMember {
        const char* name;
        RichButton** field;
    };
    const ButtonMember buttons[]
        = { { "btn_complete", &_confirm_button }, { "btn_close", &_close_button }, { "btn_cannel", &_cancel_button } };
    for (const ButtonMember& member : buttons) {
        if (name == member.name) {
            *member.field = dynamic_cast<std::remove_pointer_t<decltype(member.field)>>(node);
            ENGINE_ASSERT(*member.field, member.name);
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler GameInitial::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onTouchEvent")
        return [this](engine::Ref* sender, engine::Control::EventType event) { onTouchEvent(sender, event); };
    return ViewNode::onResolveControlSelector(target, name);
}

RichButton* GameInitial::getButton(const std::string& name) const
{
    if (name == "btn_complete")
        return _confirm_button;
    if (name == "btn_close")
        return _close_button;
    if (name == "btn_cannel")
        return _cancel_button;
    return nullptr;
}

void GameInitial::onEnter()
{
    ViewNode::onEnter();
    scheduleUpdate();
    setAutoRemove(true);
    MsgCenter::singleton()->addReceiver(kVersionCheck, this, msg_selector(GameInitial::msg_60000));
    if (_game_tips)
        _game_tips->setString(getTips("update_001"));
    if (_down_tips)
        _down_tips->setString("");
    if (_rate_tips)
        _rate_tips->setString("");
    if (_loading_bar)
        _loading_bar->setScaleX(0);
    if (engine::FileUtils::getInstance()->isDirectoryExist(cacheFolder()))
        putCacheInFront();
    onCheckUpdate();
}

void GameInitial::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

void GameInitial::onCheckUpdate()
{
    JsonObject json;
    json.setDictString("ver", PlatformMgr::singleton()->getAppVersion().c_str());
    json.setDictString("chan", GamePlugin::singleton()->getChannel().c_str());
    _check_passed = false;
    GameSession::singleton()->sendMsgWithVeil(kVersionCheck, &json, kVeilSeconds);
}

std::string GameInitial::updateAddress(const std::string& hotUrl)
{
    if (hotUrl.empty() || hotUrl.size() > kLongestAddress) {
        OutputString(OUTPUT_ERROR, 12, "update: refused an update address of %zu bytes.", hotUrl.size());
        return std::string();
    }
    std::string url = hotUrl;
    if (!url.empty() && url.front() == '/') {
        // On the game server itself: its scheme, host and port.
        const std::string server = GameSession::singleton()->getServerURL();
        const std::size_t scheme = server.find("://");
        const std::size_t path = scheme == std::string::npos ? std::string::npos : server.find('/', scheme + 3);
        url = (path == std::string::npos ? server : server.substr(0, path)) + url;
    }
    if (!GameSession::isAllowedServerAddress(url)) {
        OutputString(OUTPUT_ERROR, 12, "update: refused an update address that is not of the game server's hosts.");
        return std::string();
    }
    return url;
}

VersionReply GameInitial::readVersionReply(engine::Dictionary* reply)
{
    VersionReply read;
    if (!reply)
        return read;
    RecordReader record(reply, "version reply", kVersionReplyKeys);
    read.result = record.intValue("r");
    read.update = record.intValue("update") == 1;
    if (read.update)
        read.hotUrl = record.textValue("hot_url");
    return read;
}

void GameInitial::msg_60000(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    if (!dict) {
        CheckFailed("dict", __FILE__, __func__, __LINE__);
        return;
    }
    const VersionReply reply = readVersionReply(dict);
    const int result = reply.result;
    if (result == 0) {
        _check_passed = true;
        if (reply.update) {
            const std::string url = updateAddress(reply.hotUrl);
            if (url.empty()) {
                // No update from an address of another host: the shipped data are used.
                onEnterGame();
                return;
            }
            engine::HotUpdateManager::setBaseUrl(url);
            GameUpdate::singleton()->checkUpdate();
            _updating = true;
        } else {
            onEnterGame();
        }
        return;
    }
    if (result == 1 || result == 8)
        return;
    FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(result), kNoticeSeconds);
}

void GameInitial::update(float dt)
{
    ViewNode::update(dt);
    if (!_updating)
        return;
    GameUpdate* driver = GameUpdate::singleton();
    auto endApp = [this] { onExitGame(); };
    if (driver->isUpdateSuc()) {
        if (_game_tips)
            _game_tips->setString(getTips("update_003"));
        onEnterGame();
        return;
    }
    if (driver->isCheckNewest()) {
        if (_game_tips)
            _game_tips->setString(getTips("update_004"));
        onEnterGame();
        return;
    }
    // A failed check or download: the status line and the retry box, whose confirm tries again.
    auto failed = [this, &endApp](const char* status, const char* text, void (GameUpdate::*retry)()) {
        _updating = false;
        if (_game_tips)
            _game_tips->setString(getTips(status));
        showBox(
            getTips("update_011"), getTips(text),
            [this, retry] {
                (GameUpdate::singleton()->*retry)();
                _updating = true;
            },
            endApp);
    };
    if (driver->isCheckFailed()) {
        failed("update_005", "update_007", &GameUpdate::checkUpdate);
    } else if (driver->isUpdateFailed()) {
        failed("update_006", "update_013", &GameUpdate::startUpdate);
    } else if (driver->isUpdateIng()) {
        if (_down_tips) {
            _down_tips->setString(StringWithFormat(
                "%s (%d/%d)", getTips("update_015").c_str(), driver->_downloaded, driver->_to_download));
        }
        if (_loading_bar)
            _loading_bar->setScaleX(std::min(1.0f, std::max(0.0f, driver->_percent / 100)));
    } else if (driver->isNeedUpdate()) {
        if (_game_tips)
            _game_tips->setString(getTips("update_002"));
        _updating = false;
        driver->startUpdate();
        _updating = true;
    }
}

void GameInitial::showBox(const std::string& title, const std::string& text, const std::function<void()>& onConfirm,
    const std::function<void()>& onCancel)
{
    if (!_message_box)
        return;
    _message_box->setVisible(true);
    _message_box->open();
    if (_box_title)
        _box_title->setString(title);
    if (_box_text)
        _box_text->setString(text);
    if (_close_button) {
        _close_button->setVisible(true);
        _close_button->setClickHandler([this](RichButton*) { closeBox(); });
    }
    if (_confirm_button)
        _confirm_button->setVisible(false);
    if (_cancel_button)
        _cancel_button->setVisible(false);
    if (onConfirm) {
        if (_close_button)
            _close_button->setVisible(false);
        if (_confirm_button) {
            _confirm_button->setVisible(true);
            _confirm_button->setClickHandler([this, onConfirm](RichButton*) {
                onConfirm();
                closeBox();
            });
        }
        if (_cancel_button)
            _cancel_button->setVisible(true);
    }
    if (_cancel_button) {
        _cancel_button->setClickHandler([this, onCancel](RichButton*) {
            if (onCancel)
                onCancel();
            closeBox();
        });
    }
}

void GameInitial::closeBox()
{
    if (_message_box)
        _message_box->setVisible(false);
}

void GameInitial::onEnterGame()
{
    if (_entering)
        return;
    _entering = true;
    _updating = false;
    if (_down_tips)
        _down_tips->setVisible(false);
    if (_loading_bar)
        _loading_bar->setScaleX(1);
    putCacheInFront();
    const std::string lang = engine::UserDefault::getInstance()->getStringForKey("lang", "-zhs");
    InitLang("script/uni/msgnumber.lua", "data/string.csv", lang);
    runAction(engine::Sequence::create(engine::DelayTime::create(kEnterDelay),
        engine::CallFunc::create([] { GamePlugin::singleton()->onLogoFinished(); }), nullptr));
}

void GameInitial::onTouchEvent(engine::Ref*, engine::Control::EventType)
{
    if (_check_passed)
        return;
    OutputString(OUTPUT_INFO, 12, "onTouchEvent");
    onCheckUpdate();
}

void GameInitial::onExitGame()
{
    engine::Director::getInstance()->end();
}

int GameInitial::compareVersion(const std::string& a, const std::string& b)
{
    return engine::compareVersionText(a, b);
}
