/*
 * Reads recipe rows into templates and groups the registered recipes by category. The manager is
 * created empty on first use, and init must run after the recipes are registered, since it copies
 * the lists out of the registry once. Later lookups read only those lists, so recipes registered
 * afterwards appear after another init.
 */
#include "src/model/player/RecipeTemplate.h"

#include <algorithm>

#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "src/model/world/Entity.h"

namespace
{

RecipeMgr* s_recipe_mgr = nullptr;

} // namespace

std::string RecipeTemplate::realType() const
{
    return "RecipeTemplate";
}

bool RecipeTemplate::isTypeOf(const std::string& name) const
{
    return name == "RecipeTemplate" || Template::isTypeOf(name);
}

bool RecipeTemplate::initWithDataLine(engine::Dictionary* data)
{
    using Super = Template;
    // The base class reads its part first; if it fails, none of the recipe's own columns are read.
    MYLIB_CHECK_RETURN(Super::initWithDataLine(data), false);
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    _name = strings->getString(data->valueForKey("RecipeName").c_str());
    // The columns count from 1 and the array from 0: Desc1 goes to index 0 and Desc3 to index 2.
    for (int i = 0; i < 3; ++i)
        _descriptions[i]
            = FormatString(strings->getString(data->valueForKey(StringWithFormat("Desc%d", i + 1)).c_str()));
    _category = data->uintForKey("Category");
    _cost = GameAsset(int(data->uintForKey("Currency")), 0, data->intForKey("Cost"));
    _output = GameAsset(ASSET_ITEM, data->uintForKey("Output"), 1);
    // place advances only when a material is stored, so the list has no gaps. With Input1 "5;2",
    // Input2 empty and Input3 "7", the places are 0 (two of 5) and 1 (one of 7). getMaterailVector
    // relies on this, because it stops at the first id of 0.
    int place = 0;
    for (int n = 1; n <= MAX_MATERIALS; ++n) {
        std::vector<int> numbers = SplitInteger(data->valueForKey(StringWithFormat("Input%d", n)).c_str(), ';');
        if (numbers.empty())
            continue;
        // A lone number is an item id with an implied count of 1. With two numbers the second is
        // the count, and a count below 1 drops the material.
        if (numbers.size() == 1)
            _materials[place++] = GameAsset(ASSET_ITEM, unsigned(numbers[0]), 1);
        else if (numbers[1] >= 1)
            _materials[place++] = GameAsset(ASSET_ITEM, unsigned(numbers[0]), numbers[1]);
    }
    return true;
}

std::string RecipeTemplate::getDescriptionWithIndex(int index) const
{
    return index >= 0 && index < 3 ? _descriptions[index] : std::string();
}

std::vector<GameAsset> RecipeTemplate::getMaterailVector() const
{
    std::vector<GameAsset> list;
    for (const GameAsset& material : _materials) {
        if (material.id == 0)
            break;
        list.push_back(material);
    }
    return list;
}

RecipeMgr* RecipeMgr::singleton()
{
    if (!s_recipe_mgr)
        s_recipe_mgr = new RecipeMgr();
    return s_recipe_mgr;
}

void RecipeMgr::destroySingleton()
{
    if (s_recipe_mgr) {
        // Gives up the reference from creation and clears the pointer, so a later singleton()
        // builds a new manager whose lists stay empty until init.
        s_recipe_mgr->release();
        s_recipe_mgr = nullptr;
    }
}

void RecipeMgr::init()
{
    _categories.clear();
    // The recipes are gathered as plain pointers so that they can be sorted; the reference is
    // taken only when they enter the final list.
    std::map<unsigned, std::vector<RecipeTemplate*>> lists;
    EntityMgr::singleton()->forEachTemplateWithType<RecipeTemplate>([&lists](RecipeTemplate* recipe) {
        if (recipe)
            lists[recipe->_category].push_back(recipe);
        return true;
    });
    for (auto& entry : lists) {
        std::sort(entry.second.begin(), entry.second.end(),
            [](RecipeTemplate* a, RecipeTemplate* b) { return int(a->getID()) < int(b->getID()); });
        engine::RefVector<RecipeTemplate>& list = _categories[entry.first];
        for (RecipeTemplate* recipe : entry.second)
            list.pushBack(recipe);
    }
}

const engine::RefVector<RecipeTemplate>* RecipeMgr::getRecipesWithCategory(unsigned category) const
{
    auto it = _categories.find(category);
    // The pointer leads into the manager's own map and is valid until the next init clears it or
    // the manager is destroyed.
    return it == _categories.end() ? nullptr : &it->second;
}
