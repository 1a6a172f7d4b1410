// Forge recipes: one row of "data/recipe.csv" (what it makes, its price and the materials it
// consumes), and the manager that lists the recipes by forge category. Templates belong to the
// registry; the manager holds one reference on each recipe it lists. Nothing here forges.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/containers.h"
#include "engine/ref.h"
#include "src/model/player/GameAsset.h"
#include "src/model/world/Template.h"

class RecipeTemplate : public Template
{
public:
    static constexpr int MAX_MATERIALS = 5;

    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    bool initWithDataLine(engine::Dictionary* data) override;

    const std::string& getName() const { return _name; }
    void setName(const std::string& value) { _name = value; }
    // Descriptions 0 to 2; empty for any other index.
    std::string getDescriptionWithIndex(int index) const;
    // The materials in order, up to the first empty place.
    std::vector<GameAsset> getMaterailVector() const;

    unsigned _category = 0;
    GameAsset _cost; // type 1 gold or 2 diamonds
    GameAsset _output; // one item

private:
    std::string _name;
    std::string _descriptions[3];
    GameAsset _materials[MAX_MATERIALS];
};

class RecipeMgr : public engine::Ref
{
public:
    static RecipeMgr* singleton();
    static void destroySingleton();

    // Lists every registered recipe under its category, ids ascending.
    void init();
    // Null for a category without recipes.
    const engine::RefVector<RecipeTemplate>* getRecipesWithCategory(unsigned category) const;

private:
    RecipeMgr() = default;

    std::map<unsigned, engine::RefVector<RecipeTemplate>> _categories;
};
