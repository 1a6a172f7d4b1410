/*
 * Presents forge recipes in sideways pages and runs the timed making of the chosen one. Data flows
 * one way: fliterRecipes() fills _recipes, updateRecipeList() makes the scroller ask itemAtIndex()
 * for pages cut from that list, and updateRecipeDetail() fills the product side, so the list must
 * be filtered before it is reloaded. A touch is first kept in _pressed_recipe and becomes
 * _current_recipe only when it ends as a click. Making circles between make(), the progress bar's
 * "onDone" callback and stopMaking(), with _making telling whether a run, and its touch capture,
 * is active.
 */
#include "src/view/items/ForgeView.h"

#include <algorithm>
#include <cstdio>

#include "mylib/common/msgcenter.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/CaptureView.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/UIColors.h"
#include "src/control/GameController.h"
#include "src/control/ResMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/player/RecipeTemplate.h"
#include "src/model/world/Entity.h"
#include "src/view/frame/CongratulationView.h"
#include "src/view/items/ItemView.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

// Both counts must agree with the arrays of five in the header (_cate_button, _mate_root,
// _mate_node), because the loops below index those arrays up to these limits.
constexpr int kCategories = 5;
constexpr int kMaterials = 5;
// The scroller gets this one size for each page, whatever the page's own layout measures.
const engine::Size kPageSize(740, 500);

MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}

RecipeTemplate* recipeTemplate(unsigned id)
{
    // Id 0 stands for "no recipe" and gives null without a lookup. Callers must test the result;
    // updateRecipeDetail(0) relies on that and simply returns.
    return id ? EntityMgr::singleton()->getTemplate<RecipeTemplate>(id) : nullptr;
}

void setLabel(engine::Label* label, const std::string& text)
{
    if (label)
        label->setString(text);
}

void showNode(engine::Node* node, bool visible)
{
    if (node)
        node->setVisible(visible);
}

// Codes a forge check passes over silently.
bool silentCode(int code)
{
    // Only the message is left out. Callers still treat both codes as a refusal: on 8, make()
    // starts nothing and onDone() ends the run.
    return code == 1 || code == 8;
}

} // namespace

// ---- cell -----------------------------------------------------------------------------------------

bool RecipeCell::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    // Names count only when the layout assigns to this cell itself; another target or an unknown
    // name goes on to the base class.
    if (target == this) {
        if (name == "gray_root") {
            VIEW_BIND_MEMBER(_gray_root, node, "gray_root");
            return true;
        }
        if (name == "icon_root") {
            VIEW_BIND_MEMBER(_icon_root, node, "icon_root");
            return true;
        }
        if (name == "icon") {
            VIEW_BIND_MEMBER(_icon, node, "icon");
            return true;
        }
        if (name == "name_label") {
            VIEW_BIND_MEMBER(_name_label, node, "name_label");
            return true;
        }
        if (name == "new_node") {
            VIEW_BIND_MEMBER(_new_node, node, "new_node");
            return true;
        }
        if (name == "hint_node") {
            VIEW_BIND_MEMBER(_hint_node, node, "hint_node");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

void RecipeCell::updateWithRecipeID(unsigned recipe)
{
    // An id without a template leaves the cell exactly as it was, its old _recipe_id included.
    RecipeTemplate* temp = recipeTemplate(recipe);
    if (!temp)
        return;
    MyPlayer* p = player();
    if (_icon)
        _icon->setTexture(ResMgr::getAssetIconName(temp->_output));
    _recipe_id = recipe;
    bool isNew = false;
    // Without a player nothing is owned. The later p-> calls stand behind "owned &&", so a null
    // player is never dereferenced.
    const bool owned = p && p->isOwnRecipe(recipe, &isNew);
    if (_gray_root)
        _gray_root->setGray(owned ? 0.0f : 1.0f);
    showNode(_icon_root, true);
    setLabel(_name_label, owned ? temp->getName() : NewLocalStringMgr::singleton()->getString("story_910004"));
    showNode(_new_node, owned && isNew);
    showNode(_hint_node, owned && p->calForgeCountWithRecipe(recipe) > 0);
    // Ownership doubles as "can be used": with the all button checked unowned recipes are listed
    // too, but pressCellWithWorldPos() and selectCellWithID() pass over inactive cells.
    _active = owned;
}

bool RecipeCell::containsWorldPoint(const engine::Vec2& point) const
{
    // The helper takes a non-const node but only converts the point and reads the size, so casting
    // the const away changes nothing in the cell.
    return nodeContainsWorldPoint(const_cast<RecipeCell*>(this), point);
}

// ---- page -----------------------------------------------------------------------------------------

RecipePage* RecipePage::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<RecipePage>(file, owner, "RecipePage");
}

bool RecipePage::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        // Layout names count from 1 and the array from 0, so "cell_10" fills _cells[9]. That
        // longest name needs 8 bytes with its terminator.
        char wanted[16];
        for (int i = 0; i < kCells; ++i) {
            std::snprintf(wanted, sizeof wanted, "cell_%d", i + 1);
            if (name == wanted) {
                VIEW_BIND_MEMBER(_cells[i], node, wanted);
                return true;
            }
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

void RecipePage::updateWithPage(const std::vector<RecipeTemplate*>& recipes, int page, unsigned selected)
{
    for (int k = 0; k < kCells; ++k) {
        RecipeCell* cell = _cells[k];
        if (!cell)
            continue;
        // Page 2, cell 3 shows recipe 2 * 10 + 3 = 23. With 25 recipes, cells 0 to 4 of that page
        // are filled and cell 5 (index 25) is hidden. A negative page is refused separately, since
        // it would wrap to a huge unsigned number.
        const std::size_t i = std::size_t(page) * kCells + std::size_t(k);
        if (page >= 0 && i < recipes.size()) {
            cell->setVisible(true);
            cell->updateWithRecipeID(recipes[i]->getID());
            // Pages are reused by the scroller, so each filled cell gets its animation set
            // outright; otherwise a cell could keep the "select" look of the recipe it showed
            // before.
            cell->runAnimation(recipes[i]->getID() == selected ? "select" : "normal");
        } else {
            cell->setVisible(false);
            // Clears the id left from the page's earlier contents, so that a hidden cell no longer
            // names a recipe.
            cell->setRecipeID(0);
        }
    }
}

unsigned RecipePage::pressCellWithWorldPos(const engine::Vec2& point)
{
    for (RecipeCell* cell : _cells)
        if (cell && cell->isVisible() && cell->getActive() && cell->containsWorldPoint(point)) {
            cell->runAnimation("press");
            return cell->getRecipeID();
        }
    return 0;
}

RecipeCell* RecipePage::findCell(unsigned recipe) const
{
    // The page finds at most one of its ten cells. Id 0 is refused because emptied cells carry it
    // and would otherwise count as a match.
    for (RecipeCell* cell : _cells)
        if (recipe != 0 && cell && cell->isVisible() && cell->getRecipeID() == recipe)
            return cell;
    return nullptr;
}

void RecipePage::selectCellWithID(unsigned recipe)
{
    // A page that does not hold the recipe, or holds it unowned, does nothing. That lets ForgeView
    // call this on each loaded page without knowing where the recipe is.
    RecipeCell* cell = findCell(recipe);
    if (!cell || !cell->getActive())
        return;
    if (MyPlayer* p = player())
        p->addRecipe(recipe, false);
    // The refresh must follow addRecipe(), because it asks the player again whether the recipe is
    // owned and new.
    cell->updateWithRecipeID(recipe);
    cell->runAnimation("select");
}

void RecipePage::unselectCell(unsigned recipe)
{
    if (RecipeCell* cell = findCell(recipe))
        cell->runAnimation("tonormal");
}

// ---- panel ----------------------------------------------------------------------------------------

ForgeView* ForgeView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<ForgeView>(file, owner, "ForgeView");
}

ForgeView::ForgeView() = default;

ForgeView::~ForgeView()
{
    // The view itself holds references to the filtered templates and to the radio group retained
    // in layout(); both are given back here. The bound nodes are not released, as the layout's
    // tree owns them.
    releaseRecipes();
    engine::safeRelease(_category_group);
}

void ForgeView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "C_PACKAGE_CHANGE", msg_selector(ForgeView::msg_C_PACKAGE_CHANGE) },
        { "C_COMMON_BACK", msg_selector(ForgeView::msg_C_COMMON_BACK) },
    };
    // Paired with removeReceiver() in onExit(): the view hears the back key and the package
    // message only between entering and leaving the scene.
    addViewMessages(this, kHandlers);
}

void ForgeView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    // A forge taken away while making leaves no capture behind.
    stopMaking();
    ViewNode::onExit();
}

// Works on the parameters name and node of the function it is used in and returns from it. The
// comparison is by std::string contents, so a formatted buffer serves as well as a literal.
#define FORGE_BIND(member, field)                                                                                      \
    if (name == member) {                                                                                              \
        VIEW_BIND_MEMBER(field, node, member);                                                                         \
        return true;                                                                                                   \
    }

bool ForgeView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        char wanted[24];
        for (int i = 0; i < kCategories; ++i) {
            // Numbers start at 1 in the layout and at 0 in the arrays: "cate_button_5" goes to
            // _cate_button[4].
            std::snprintf(wanted, sizeof wanted, "cate_button_%d", i + 1);
            FORGE_BIND(wanted, _cate_button[i])
        }
        for (int i = 0; i < kMaterials; ++i) {
            std::snprintf(wanted, sizeof wanted, "mate_root_%d", i + 1);
            FORGE_BIND(wanted, _mate_root[i])
            std::snprintf(wanted, sizeof wanted, "mate_node_%d", i + 1);
            FORGE_BIND(wanted, _mate_node[i])
        }
        for (int i = 0; i < 3; ++i) {
            std::snprintf(wanted, sizeof wanted, "comp_desc_%d", i + 1);
            FORGE_BIND(wanted, _comp_desc[i])
        }
        FORGE_BIND("comp_info_1", _comp_info[0])
        FORGE_BIND("comp_info_2", _comp_info[1])
        FORGE_BIND("close_button", _close_button)
        FORGE_BIND("page_label", _page_label)
        FORGE_BIND("page_scroll", _page_scroll)
        FORGE_BIND("all_button", _all_button)
        FORGE_BIND("comp_name", _comp_name)
        FORGE_BIND("comp_node", _comp_node)
        FORGE_BIND("switch_button", _switch_button)
        FORGE_BIND("attr_level", _attr_level)
        FORGE_BIND("mate_container", _mate_container)
        FORGE_BIND("cost_label", _cost_label)
        FORGE_BIND("total_label", _total_label)
        FORGE_BIND("ok_button", _ok_button)
        FORGE_BIND("stop_button", _stop_button)
        FORGE_BIND("progress_bar", _progress_bar)
        FORGE_BIND("auto_button", _auto_button)
    }
    return ViewNode::onAssignMember(target, name, node);
}

void ForgeView::layout()
{
    ViewNode::layout();
    if (_close_button)
        _close_button->setClickHandler([this](RichButton*) { close(); });
    if (_switch_button) {
        // The tag remembers which of the two panes is showing. From 0 a click computes (0 + 1) % 2
        // = 1, shows pane 1 and hides pane 0; the next click gives (1 + 1) % 2 = 0 and turns it
        // back. The initial visibility below must match this 0.
        _switch_button->setTag(0);
        _switch_button->setClickHandler([this](RichButton* b) {
            const int pane = (b->getTag() + 1) % 2;
            showNode(_comp_info[pane], true);
            showNode(_comp_info[1 - pane], false);
            b->setTag(pane);
        });
    }
    showNode(_comp_info[0], true);
    showNode(_comp_info[1], false);
    showNode(_ok_button, true);
    showNode(_stop_button, false);
    showNode(_progress_bar, false);
    if (_ok_button)
        _ok_button->setClickHandler([this](RichButton*) { make(); });
    if (_stop_button)
        _stop_button->setClickHandler([this](RichButton*) { stopMaking(); });
    // This callback carries the run onward. Without it the progress would play out and _making
    // would stay set until the player pressed stop or left.
    if (_progress_bar)
        _progress_bar->setCallback("onDone", [this] { onDone(); });
    // The view takes its own reference because checkedCategory() reads the group long after
    // layout(); the destructor releases it.
    _category_group = RadioGroup::create();
    _category_group->retain();
    for (int i = 0; i < kCategories; ++i)
        if (RadioButton* button = _cate_button[i]) {
            // The tag is the category number itself, 1 to 5, and is passed unchanged to
            // fliterRecipes(): button 0 selects category 1.
            button->setTag(i + 1);
            button->setGroup(_category_group);
            button->setCanRepeat(false);
            button->setClickHandler([this](RichButton* b) { onCategory(b); });
        }
    if (_cate_button[0])
        _cate_button[0]->setChecked(true);
    if (_page_scroll) {
        // The pages run side by side.
        _page_scroll->setVertical(false);
        // Delegate and data source have to be in place before the first updateRecipeList() below,
        // whose reload asks this view for its pages.
        _page_scroll->setDelegate(this);
        _page_scroll->setDataSource(this);
    }
    if (_all_button) {
        _all_button->setChecked(false);
        _all_button->setClickHandler([this](RichButton*) {
            fliterRecipes(checkedCategory(), _all_button->getChecked());
            updateRecipeList(true, true);
        });
    }
    MyPlayer* p = player();
    // Looks for the first owned recipe, category by category, and opens the panel on it. Finding
    // one ends layout(); only a player without recipes reaches the two calls after the loop.
    for (unsigned category = 1; p && category <= kCategories; ++category) {
        const engine::RefVector<RecipeTemplate>* recipes = RecipeMgr::singleton()->getRecipesWithCategory(category);
        if (!recipes)
            continue;
        for (RecipeTemplate* recipe : *recipes) {
            if (!recipe || !p->isOwnRecipe(recipe->getID(), nullptr))
                continue;
            // Set before the list is built, so that itemAtIndex() already draws this recipe's cell
            // as selected.
            _current_recipe = recipe->getID();
            if (_cate_button[category - 1])
                _cate_button[category - 1]->setChecked(true);
            fliterRecipes(category, _all_button && _all_button->getChecked());
            updateRecipeList(true, true);
            updateRecipeDetail(_current_recipe);
            return;
        }
    }
    updateRecipeList(true, true);
    updateRecipeDetail(0);
}

void ForgeView::close()
{
    // Closed in the middle of making (the back key can do that): nothing is made, nothing captured.
    stopMaking();
    ViewNode::close();
}

unsigned ForgeView::checkedCategory() const
{
    // With no group or no checked button the first category is used, so callers always get a
    // category that can be filtered.
    RadioButton* checked = _category_group ? _category_group->getCheckedButton() : nullptr;
    return checked ? unsigned(checked->getTag()) : 1;
}

void ForgeView::onCategory(RichButton* button)
{
    // Only the list changes with the category. The chosen recipe and its detail stay until the
    // player clicks another cell.
    fliterRecipes(unsigned(button->getTag()), _all_button && _all_button->getChecked());
    updateRecipeList(true, true);
}

void ForgeView::releaseRecipes()
{
    for (RecipeTemplate* recipe : _recipes)
        recipe->release();
    _recipes.clear();
}

void ForgeView::fliterRecipes(unsigned category, bool all)
{
    // Gives back the references of the former list first; each entry of _recipes stands for
    // exactly one retain().
    releaseRecipes();
    MyPlayer* p = player();
    EntityMgr::singleton()->forEachTemplateWithType<RecipeTemplate>([&](RecipeTemplate* recipe) {
        // With "all" set, ownership is not asked and no player is needed; without it, a missing
        // player yields an empty list.
        if (recipe && recipe->_category == category && (all || (p && p->isOwnRecipe(recipe->getID(), nullptr)))) {
            recipe->retain();
            _recipes.push_back(recipe);
        }
        return true;
    });
    // Pages are cut by position, so sorting by id keeps each recipe in a steady place whatever
    // order the templates are visited in.
    std::sort(_recipes.begin(), _recipes.end(),
        [](RecipeTemplate* a, RecipeTemplate* b) { return a->getID() < b->getID(); });
}

void ForgeView::forEachPage(const std::function<void(RecipePage*)>& function) const
{
    // The scroller may hold the plain node that itemAtIndex() returns when a page cannot be read.
    // The cast skips it.
    if (_page_scroll)
        _page_scroll->forEachUsingItem([&function](engine::Node* node) {
            if (auto* page = dynamic_cast<RecipePage*>(node))
                function(page);
        });
}

void ForgeView::updateRecipeList(bool fromStart, bool flag)
{
    if (!_page_scroll)
        return;
    if (fromStart) {
        _page_scroll->reload(flag);
    } else {
        // The offset is taken before the reload and put back after it, so the refresh that follows
        // each made item leaves the player on the page being viewed.
        const engine::Vec2 offset = _page_scroll->getOffset();
        _page_scroll->reload(flag);
        _page_scroll->setOffset(offset);
    }
    // Called directly so that the page label follows a changed page count even when the index
    // stays the same.
    onItemChanged(_page_scroll, _page_scroll->getCurrentItemIndex());
    if (_current_recipe != 0)
        forEachPage([this](RecipePage* page) { page->selectCellWithID(_current_recipe); });
}

void ForgeView::updateRecipeDetail(unsigned recipe)
{
    // For id 0, an unknown recipe or no player the detail keeps what it last showed.
    RecipeTemplate* temp = recipeTemplate(recipe);
    MyPlayer* p = player();
    if (!temp || !p)
        return;
    const std::vector<GameAsset> materials = temp->getMaterailVector();
    const float width = _mate_container ? _mate_container->getContentSize().width : 0.0f;
    for (int i = 0; i < kMaterials; ++i) {
        if (!_mate_root[i])
            continue;
        if (std::size_t(i) >= materials.size()) {
            _mate_root[i]->setVisible(false);
            continue;
        }
        const GameAsset& material = materials[std::size_t(i)];
        _mate_root[i]->setVisible(true);
        // Spreads the materials evenly with equal gaps at both ends: in a width of 600, two
        // materials sit at 600 / 3 * 1 = 200 and 600 / 3 * 2 = 400.
        _mate_root[i]->setPositionX(width / float(materials.size() + 1) * float(i + 1));
        if (PropItem* cell = _mate_node[i]) {
            cell->updateWithAsset(material);
            const int held = p->getPackage() ? p->getPackage()->findItemNumberWithID(material.id) : 0;
            // Reads as held against needed: 3 of 5 gives "3/5" in red, while 5 of 5 is white.
            // Without a package the held number is 0.
            cell->setCountText(StringWithFormat("%d/%d", held, material.count));
            cell->setCountColor(held < material.count ? COLOR4B_RED : engine::Color4B(255, 255, 255, 255));
        }
    }
    ItemTemplate* product = EntityMgr::singleton()->getTemplate<ItemTemplate>(temp->_output.id);
    MYLIB_CHECK_RETURN_VOID(product);
    setLabel(_comp_name, product->getBasicName());
    if (_comp_node) {
        _comp_node->setEnabled(false);
        _comp_node->updateWithAsset(temp->_output);
    }
    for (int i = 0; i < 3; ++i)
        if (_comp_desc[i])
            _comp_desc[i]->setString(temp->getDescriptionWithIndex(i));
    const int count = p->calForgeCountWithRecipe(recipe);
    setLabel(_total_label, StringWithFormat("%d", count));

    const GameAsset& cost = temp->_cost;
    // Stays true for a cost that is neither gold nor diamond. The label is then emptied and only
    // the count decides whether the button works.
    bool affordable = true;
    if (cost.type == ASSET_GOLD || cost.type == ASSET_DIAMOND) {
        affordable = p->haveEnoughAssets(cost);
        // The colour tag is put in front of the number only when the player cannot pay: a cost of
        // 300 becomes icon tag, "<cr=...>", "300"; otherwise the tag is an empty string.
        const std::string colour = affordable
            ? std::string()
            : StringWithFormat("<cr=%d,%d,%d>", COLOR3B_RED.r, COLOR3B_RED.g, COLOR3B_RED.b);
        if (_cost_label)
            _cost_label->setString(StringWithFormat("<sp=%s#sl=0.5>%s%d",
                ResMgr::getAssetIconName(GameAsset(cost.type, 0, 0)).c_str(), colour.c_str(), cost.count));
    } else if (_cost_label) {
        _cost_label->setString(std::string());
    }
    auto* equipment = dynamic_cast<EquipmentTemplate*>(product);
    if (equipment && product->isEquipment()) {
        const int level = equipment->newPieceLevel(GameController::singleton()->getItemDropLevel());
        setLabel(_attr_level, FormatFirstValue(NewLocalStringMgr::singleton()->getString("package_036"),
                                  StringWithFormat("%d", level)));
    } else {
        setLabel(_attr_level, std::string());
    }
    if (_ok_button)
        _ok_button->setEnabledAutoGray(affordable && count > 0);
}

// ---- making ---------------------------------------------------------------------------------------

void ForgeView::make()
{
    // A second tap before the first has started anything starts nothing more.
    if (_making)
        return;
    MyPlayer* p = player();
    // Code 0 allows the forge. A missing player counts as refusal 2, so nothing after this point
    // runs without one.
    const int code = p ? p->checkForge(_current_recipe) : 2;
    if (code != 0) {
        if (!silentCode(code))
            floatResultCode(code);
        return;
    }
    _making = true;
    if (_progress_bar) {
        _progress_bar->setVisible(true);
        _progress_bar->runAnimationCover("2s");
    }
    showNode(_ok_button, false);
    showNode(_stop_button, true);
    // The filter copies the button pointer instead of capturing the view. It returns true for
    // points to be captured and false over the stop button, which therefore still gets its taps;
    // with no stop button each point is captured.
    RichButton* stop = _stop_button;
    CaptureView::singleton()->enable(
        [stop](const engine::Vec2& point) { return !stop || !nodeContainsWorldPoint(stop, point); });
}

void ForgeView::onDone()
{
    // A callback arriving after the run was stopped must not forge anything.
    if (!_making)
        return;
    // The forging itself happens here, at the end of the progress, not in make(). A reply without
    // "r" is handled like failure code 2.
    const std::map<std::string, int> reply = GameController::singleton()->feedbackForge(_current_recipe);
    auto found = reply.find("r");
    const int r = found != reply.end() ? found->second : 2;
    if (r != 0) {
        if (!silentCode(r))
            floatResultCode(r);
        stopMaking();
        return;
    }
    // The congratulation needs a live item: a reply without "comp_ik", or a key with no entity,
    // skips it and the run goes on.
    auto made = reply.find("comp_ik");
    if (Item* item = made != reply.end() ? EntityMgr::singleton()->getEntity<Item>(unsigned(made->second)) : nullptr)
        CongratulationView::singleton()->showWithItem(item);
    updateRecipeList(false, false);
    updateRecipeDetail(_current_recipe);
    static const char* const kAnimations[] = { "ing1", "stand", nullptr };
    GameController::singleton()->notifyCampNpcAnimations("alchemy", kAnimations);
    AudioMgr::singleton()->playSound("media/sound/ui-026");
    if (!_auto_button || !_auto_button->getChecked()) {
        stopMaking();
        return;
    }
    MyPlayer* p = player();
    // The item just made may have used up the materials, so the forge is asked again before the
    // next round. On 0 only the bar restarts; _making and the touch capture simply stay on.
    const int code = p ? p->checkForge(_current_recipe) : 2;
    if (code == 0) {
        if (_progress_bar)
            _progress_bar->runAnimationCover("2s");
        return;
    }
    if (!silentCode(code))
        floatResultCode(code);
    stopMaking();
}

void ForgeView::stopMaking()
{
    // Remembered before the flag is cleared, so the capture is disabled only if this view's run
    // had enabled it. Calling this twice, as close() followed by onExit() can, is harmless to a
    // capture somebody else holds by then.
    const bool wasMaking = _making;
    _making = false;
    showNode(_ok_button, true);
    showNode(_stop_button, false);
    if (_progress_bar) {
        _progress_bar->setVisible(false);
        _progress_bar->stopAllActions();
    }
    if (wasMaking)
        CaptureView::singleton()->disable();
}

// ---- list -----------------------------------------------------------------------------------------

int ForgeView::numberOfItems(MyScrollLayer*)
{
    // Rounds up: 0 recipes give 0 pages, 10 give 19 / 10 = 1 and 11 give 20 / 10 = 2.
    return int((_recipes.size() + RecipePage::kCells - 1) / RecipePage::kCells);
}

engine::Size ForgeView::itemSize(MyScrollLayer*)
{
    return kPageSize;
}

engine::Node* ForgeView::itemAtIndex(MyScrollLayer* list, int index)
{
    // A page handed back by the scroller is used again, and a new one is read only when there is
    // none. updateWithPage() sets all ten cells, so nothing of the old contents survives.
    auto* page = dynamic_cast<RecipePage*>(list->dequeueItem());
    if (!page)
        page = RecipePage::createFromCCB("ccb/ui/alchemy-1-1", nullptr);
    if (!page) {
        // Never null for the scroller: an empty node stands in for a page that could not be read.
        return engine::Node::create();
    }
    page->updateWithPage(_recipes, index, _current_recipe);
    return page;
}

void ForgeView::onItemChanged(MyScrollLayer*, int index)
{
    // The index counts from 0 and the label from 1: index 1 with 25 recipes shows "2/3". A
    // negative index is shown as the first page.
    setLabel(_page_label, StringWithFormat("%d/%d", std::max(index, 0) + 1, numberOfItems(_page_scroll)));
}

void ForgeView::onScrollTouchDown(MyScrollLayer* list, int index, const engine::Vec2& point)
{
    auto* page = dynamic_cast<RecipePage*>(list->getItemByIndex(index));
    MYLIB_CHECK_RETURN_VOID(page);
    // Becomes 0 when the touch misses every usable cell, which makes onItemClicked() ignore the
    // tap.
    _pressed_recipe = page->pressCellWithWorldPos(point);
}

void ForgeView::onScrollTouchMove(MyScrollLayer*, const engine::Vec2&)
{
    if (_pressed_recipe == 0)
        return;
    // A moving finger is scrolling, not choosing: the pressed look is undone and the press
    // forgotten, so the end of this touch selects nothing.
    const unsigned pressed = _pressed_recipe;
    forEachPage([pressed](RecipePage* page) { page->unselectCell(pressed); });
    _pressed_recipe = 0;
}

void ForgeView::onItemClicked(MyScrollLayer* list, int index)
{
    if (_pressed_recipe == 0)
        return;
    // The old cell is released on all loaded pages before the new one is selected. In this order a
    // click on the already chosen recipe still ends in the selected look.
    const unsigned previous = _current_recipe;
    forEachPage([previous](RecipePage* page) { page->unselectCell(previous); });
    _current_recipe = _pressed_recipe;
    _pressed_recipe = 0;
    if (auto* page = dynamic_cast<RecipePage*>(list->getItemByIndex(index)))
        page->selectCellWithID(_current_recipe);
    updateRecipeDetail(_current_recipe);
}

void ForgeView::msg_C_PACKAGE_CHANGE(unsigned, engine::Ref*) {}

void ForgeView::msg_C_COMMON_BACK(unsigned, engine::Ref*)
{
    GameController* controller = GameController::singleton();
    // A value above 9 says that this back key was already answered at this level or higher.
    // Setting 10 marks it as taken for the views asked next.
    if (controller->getResponseBack() > 9 || !isVisible())
        return;
    controller->setResponseBack(10);
    close();
}
