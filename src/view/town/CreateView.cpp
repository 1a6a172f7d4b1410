/*
 * Lets the player put together a hero part by part or at random, then asks for a name and saves
 * the result. The choice is one index per part in _rows; getChosenValues turns the indexes into
 * model numbers, and updateHero puts them on the hero node and their positions in the labels. The
 * ok button opens the name dialog, and its result 1 writes the look to the player, saves and
 * closes the view. Once closed, the view posts the move to the main scene.
 */
#include "src/view/town/CreateView.h"

#include "engine/seams.h"
#include "engine/sprite.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/mylib.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/control/ResMgr.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/BattlePass.h"
#include "src/model/player/MyPlayer.h"
#include "src/platform/GamePlugin.h"
#include "src/platform/GameStat.h"
#include "src/view/frame/GameView.h"
#include "src/view/tower/HeroNode.h"
#include "src/view/town/NickNameView.h"

namespace
{

// Tells the next button of a row from its previous button.
int s_next_mark = 1;

void post(const char* name, engine::Ref* payload)
{
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber(name), payload);
}

const std::vector<int>& modelsOf(int part)
{
    return ResMgr::singleton()->getSkinModels(part);
}

} // namespace

CreateView* CreateView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<CreateView>(file, owner, "CreateView");
}

// Pairs with the retain in openNameDialog. The callback holds a pointer to this view, so it is
// cleared first; otherwise a closing dialog could call into a view that is being destroyed.
CreateView::~CreateView()
{
    if (_name_dialog) {
        _name_dialog->setCloseCallback(nullptr);
        _name_dialog->removeFromParent();
        _name_dialog->release();
    }
}

bool CreateView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "logo_root" || name == "hero_root" || name == "window_node") {
            engine::Node** field = name == "logo_root" ? &_logo_root : name == "hero_root" ? &_hero_root : &_window_node;
            *field = node;
            ENGINE_ASSERT(*field, name.c_str());
            return true;
        }
        if (name == "rand_change_button") {
            VIEW_BIND_MEMBER(_random_button, node, "rand_change_button");
            return true;
        }
        if (name == "ok_button") {
            VIEW_BIND_MEMBER(_ok_button, node, "ok_button");
            return true;
        }
        // The number at the end of a name selects the row: "change_lbutton_2" becomes the previous
        // button of _rows[2].
        for (int k = 0; k < kPartCount; ++k) {
            PartRow& row = _rows[k];
            if (name == StringWithFormat("change_label_%d", k)) {
                VIEW_BIND_MEMBER(row.label, node, name.c_str());
                return true;
            }
            if (name == StringWithFormat("change_lbutton_%d", k)) {
                VIEW_BIND_MEMBER(row.previous, node, name.c_str());
                return true;
            }
            if (name == StringWithFormat("change_rbutton_%d", k)) {
                VIEW_BIND_MEMBER(row.next, node, name.c_str());
                return true;
            }
            if (name == StringWithFormat("change_hint_%d", k)) {
                VIEW_BIND_MEMBER(row.hint, node, name.c_str());
                return true;
            }
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler CreateView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onHeroEvent")
        return [this](engine::Ref* sender, engine::Control::EventType event) { onHeroEvent(sender, int(event)); };
    return ViewNode::onResolveControlSelector(target, name);
}

void CreateView::layout()
{
    ViewNode::layout();
    if (_logo_root) {
        const std::string logo = NewLocalStringMgr::singleton()->getResourceWithSuffix("image/ui/gamelogo.png");
        if (engine::Sprite* sprite = engine::Sprite::create(logo))
            _logo_root->addChild(sprite);
    }
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (player) {
        player->setState(UnitState::STAND);
        player->setDirection(Direction::DOWN);
    }
    // _direction repeats the direction set on the player. Code that turns the hero has to change
    // both, or the next turn in onHeroEvent starts from the wrong side.
    _direction = int(Direction::DOWN);
    _hero_node = HeroNode::createWithHero(player);
    if (_hero_node && _hero_root)
        _hero_root->addChild(_hero_node);
    for (int k = 0; k < kPartCount; ++k) {
        PartRow& row = _rows[k];
        row.index = 0;
        for (RichButton* button : { row.previous, row.next }) {
            if (!button)
                continue;
            // Both buttons of a row share one handler; the tag tells it which part is meant.
            button->setTag(k);
            button->setClickHandler([this](RichButton* b) { stepPart(b); });
        }
        if (row.next)
            row.next->setUserData(&s_next_mark);
    }
    updateHero();
    animateHero();
    if (_random_button)
        _random_button->setClickHandler([this](RichButton*) { drawRandomLook(); });
    if (_ok_button)
        _ok_button->setClickHandler([this](RichButton*) { openNameDialog(); });
}

// Returns one model number per part, in the order of the parts. An index outside the list, as with
// an empty list, gives 1 instead of being left out, so the later values keep their places. The
// length matters too, since setBodySkins receives only a pointer.
std::vector<int> CreateView::getChosenValues() const
{
    std::vector<int> values;
    values.reserve(kPartCount);
    for (int k = 0; k < kPartCount; ++k) {
        const std::vector<int>& models = modelsOf(k);
        const int index = _rows[k].index;
        values.push_back(index >= 0 && std::size_t(index) < models.size() ? models[std::size_t(index)] : 1);
    }
    return values;
}

void CreateView::updateHero()
{
    if (_hero_node)
        _hero_node->updateBaseSkin(getChosenValues());
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    for (int k = 0; k < kPartCount; ++k) {
        if (!_rows[k].label)
            continue;
        const std::string format = strings->getString(StringWithFormat("launch_50%d", k).c_str());
        // Indexes count from 0 and the label from 1, so the first model is shown as 1.
        _rows[k].label->setString(FormatFirstValue(format, std::to_string(_rows[k].index + 1)));
    }
}

void CreateView::animateHero()
{
    if (_hero_node)
        _hero_node->animateWithState(true, 1.0f);
}

// Moves one part a step forward or back and wraps at both ends. A missing button gives -1 as the
// part and is turned away by the range check, as is a part without models.
void CreateView::stepPart(RichButton* button)
{
    const int k = button ? button->getTag() : -1;
    MYLIB_CHECK_RETURN_VOID(k >= 0 && k < kPartCount);
    const int n = int(modelsOf(k).size());
    MYLIB_CHECK_RETURN_VOID(n > 0);
    PartRow& row = _rows[k];
    const bool forward = button->getUserData() != nullptr;
    // n is added first because the remainder of a negative number is negative in C++. With 4
    // models, a step back from 0 gives (0 + 4 - 1) % 4 = 3, and a step forward from 3 gives (3 + 4
    // + 1) % 4 = 0.
    row.index = (row.index + n + (forward ? 1 : -1)) % n;
    if (row.hint)
        row.hint->runAnimationCover("hint");
    // Only part 6 turns the hero, to face up, and restarts the animation for the new direction.
    // The other parts keep the present facing.
    if (k == 6) {
        _direction = int(Direction::UP);
        if (MyPlayer* player = GameController::singleton()->getMyPlayer())
            player->setDirection(Direction::UP);
        updateHero();
        animateHero();
    } else {
        updateHero();
    }
}

// Draws an index for each part separately and refreshes the hero once at the end. A draw may hit
// the model already shown.
void CreateView::drawRandomLook()
{
    for (int k = 0; k < kPartCount; ++k) {
        const uint32_t n = uint32_t(modelsOf(k).size());
        // A part without models is skipped, as a remainder by 0 is undefined; it keeps its index.
        if (n == 0)
            continue;
        // The remainder is taken on unsigned numbers, so the index lies between 0 and n - 1.
        _rows[k].index = int(engine::arc4random() % n);
        if (_rows[k].hint)
            _rows[k].hint->runAnimationCover("hint");
    }
    updateHero();
}

// Each event turns the hero one step: down, left, up, right and down again, so four events bring
// it back. The sender and the kind of event are ignored, and a direction outside these four
// becomes left.
void CreateView::onHeroEvent(engine::Ref*, int)
{
    switch (Direction(_direction)) {
    case Direction::UP:
        _direction = int(Direction::RIGHT);
        break;
    case Direction::RIGHT:
        _direction = int(Direction::DOWN);
        break;
    case Direction::DOWN:
        _direction = int(Direction::LEFT);
        break;
    case Direction::LEFT:
        _direction = int(Direction::UP);
        break;
    default:
        _direction = int(Direction::LEFT);
        break;
    }
    if (MyPlayer* player = GameController::singleton()->getMyPlayer())
        player->setDirection(Direction(_direction));
    animateHero();
}

// The dialog is made on the first call and reused afterwards, so the scripts are told of the role
// creation only with the first dialog. If it cannot be made, the method returns before the blur
// begins.
void CreateView::openNameDialog()
{
    GameView* root = GameView::singleton();
    if (!_name_dialog) {
        _name_dialog = NickNameView::createFromCCB("ccb/ui/creat-1-1", nullptr);
        MYLIB_CHECK_RETURN_VOID(_name_dialog);
        // This reference keeps the dialog alive for a later opening even if it is taken off its
        // layer.
        _name_dialog->retain();
        _name_dialog->setCloseCallback([this](int result) { onNameDialogClosed(result); });
        _name_dialog->setPosition(root->getCenter());
        root->addSubView(_name_dialog, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
        ScriptMgr::singleton()->triggerCreateRole();
    }
    _name_dialog->open();
    root->beginBlurLayer(GAME_LAYER_SCREEN);
}

// Ends the blur for every result, since each opening began one. Only 1 goes on to create the role;
// with another result the player is back at the look, with the choice unchanged.
void CreateView::onNameDialogClosed(int result)
{
    GameView::singleton()->endBlurLayer(GAME_LAYER_SCREEN);
    if (result != 1)
        return;
    GameController* controller = GameController::singleton();
    MyPlayer* player = controller->getMyPlayer();
    MYLIB_CHECK_RETURN_VOID(player);
    const std::vector<int> values = getChosenValues();
    // The look has to be on the player before saveGame, or the save would lack it. The name is
    // read from the player just below, so it must be set by then too.
    player->setBodySkins(values.data());
    controller->saveGame();
    GamePlugin::singleton()->createRoleCallBack(player->getName());
    GameStat::singleton()->onCreateRole();
    player->setDirection(Direction::UP);
    _direction = int(Direction::UP);
    animateHero();
    close();
}

// Without a saved game the session is asked to enter the game and for the battle pass tasks. A
// missing battle pass sends 0 as its update time.
void CreateView::onOpenEnd(const std::string& name)
{
    ViewNode::onOpenEnd(name);
    runAnimation("normal");
    GameController* controller = GameController::singleton();
    if (!controller->hasGameSave()) {
        GameSession* session = GameSession::singleton();
        session->sendEnterGame(false, false, 0);
        BattlePass* pass = controller->getBattlePass();
        session->sendBPTaskInfo(pass ? pass->getUpdateTime() : 0, 0);
    }
}

// The move is posted only after the closing has ended, with "create" as its origin.
void CreateView::onCloseEnd(const std::string& name)
{
    ViewNode::onCloseEnd(name);
    engine::Dictionary* go = engine::Dictionary::create();
    go->setString("from", "create");
    post("C_GOTO_MAIN", go);
}
