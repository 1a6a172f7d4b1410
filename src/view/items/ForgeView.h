// The forge: the forge recipes of one category in pages of ten, and for the chosen recipe its
// product, descriptions, materials (held against needed), cost and how many times it can be made.
// Making runs a two-second progress that the player can stop; with the auto button checked the
// forge makes the recipe again after each success while the player can afford it. While making,
// the touch capture leaves only the stop button usable; closing the panel in any way stops making
// and releases the capture. The camp screen opens it from "ccb/ui/alchemy".
// The same file holds the list's page and cell. Members and pages belong to the layout's tree.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/sprite.h"
#include "mylib/component/EffectNode.h"
#include "mylib/component/MyScrollView.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ShowNode.h"
#include "mylib/component/ViewNode.h"
#include "src/view/items/PropItem.h"

class RecipeTemplate;

// One recipe of a page: greyed with a placeholder name while the player does not own it.
class RecipeCell : public ViewNode
{
public:
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    virtual unsigned getRecipeID() const { return _recipe_id; }
    virtual void setRecipeID(unsigned id) { _recipe_id = id; }
    virtual bool getActive() const { return _active; }
    virtual void setActive(bool on) { _active = on; }
    void updateWithRecipeID(unsigned recipe);
    bool containsWorldPoint(const engine::Vec2& point) const;

private:
    unsigned _recipe_id = 0;
    bool _active = false;
    EffectNode* _gray_root = nullptr;
    engine::Node* _icon_root = nullptr;
    engine::Sprite* _icon = nullptr;
    engine::Label* _name_label = nullptr;
    engine::Node* _new_node = nullptr;
    engine::Node* _hint_node = nullptr;
};

// Ten recipe cells, one page of the list.
class RecipePage : public ViewNode
{
public:
    static constexpr int kCells = 10;

    static RecipePage* createFromCCB(const std::string& file, engine::Ref* owner);
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    void updateWithPage(const std::vector<RecipeTemplate*>& recipes, int page, unsigned selected);
    // The recipe of the shown, owned cell under the point (which plays "press"), 0 for none.
    unsigned pressCellWithWorldPos(const engine::Vec2& point);
    void selectCellWithID(unsigned recipe);
    void unselectCell(unsigned recipe);
    RecipeCell* getCell(int index) const { return index >= 0 && index < kCells ? _cells[index] : nullptr; }
    RecipeCell* findCell(unsigned recipe) const;

private:
    RecipeCell* _cells[kCells] = {};
};

class ForgeView : public ViewNode, public MyScrollDataSource, public MyScrollDelegate
{
public:
    static ForgeView* createFromCCB(const std::string& file, engine::Ref* owner);
    ForgeView();
    ~ForgeView() override;

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;
    void close() override;

    int numberOfItems(MyScrollLayer* list) override;
    engine::Size itemSize(MyScrollLayer* list) override;
    engine::Node* itemAtIndex(MyScrollLayer* list, int index) override;
    void onItemChanged(MyScrollLayer* list, int index) override;
    void onItemClicked(MyScrollLayer* list, int index) override;
    void onScrollTouchDown(MyScrollLayer* list, int index, const engine::Vec2& point) override;
    void onScrollTouchMove(MyScrollLayer* list, const engine::Vec2& point) override;
    virtual void msg_C_PACKAGE_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_COMMON_BACK(unsigned msg, engine::Ref* payload);

    void fliterRecipes(unsigned category, bool all);
    void updateRecipeList(bool fromStart, bool flag);
    void updateRecipeDetail(unsigned recipe);

    unsigned getCurrentRecipe() const { return _current_recipe; }
    const std::vector<RecipeTemplate*>& getFilteredRecipes() const { return _recipes; }
    bool isMaking() const { return _making; }
    PageScrollLayer* getPageScroll() const { return _page_scroll; }

private:
    void make();
    void onDone();
    void stopMaking();
    void releaseRecipes();
    void onCategory(RichButton* button);
    unsigned checkedCategory() const;
    void forEachPage(const std::function<void(RecipePage*)>& function) const;

    unsigned _current_recipe = 0;
    unsigned _pressed_recipe = 0;
    std::vector<RecipeTemplate*> _recipes;
    RadioGroup* _category_group = nullptr;
    bool _making = false;

    RichButton* _close_button = nullptr;
    engine::Label* _page_label = nullptr;
    PageScrollLayer* _page_scroll = nullptr;
    RadioButton* _cate_button[5] = {};
    CheckButton* _all_button = nullptr;
    engine::Label* _comp_name = nullptr;
    PropItem* _comp_node = nullptr;
    RichButton* _switch_button = nullptr;
    engine::Node* _comp_info[2] = {};
    RichLabel* _comp_desc[3] = {};
    engine::Label* _attr_level = nullptr;
    engine::Node* _mate_container = nullptr;
    engine::Node* _mate_root[5] = {};
    PropItem* _mate_node[5] = {};
    RichLabel* _cost_label = nullptr;
    engine::Label* _total_label = nullptr;
    RichButton* _ok_button = nullptr;
    RichButton* _stop_button = nullptr;
    ShowNode* _progress_bar = nullptr;
    CheckButton* _auto_button = nullptr;
};
