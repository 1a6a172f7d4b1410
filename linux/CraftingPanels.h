// The camp's crafting panels in the command-line program: the smithy (strengthening, remoulding
// and recasting), the gem inlay with its transmutation and the decomposition open one after
// another over the camp, fed by dragging the hero's own items out of their grids as a player does,
// and, with `--pictures DIR`, each is pictured. Nothing is confirmed, so the hero keeps what it
// has; the controller's state is as it was found. The hands that open, feed and tap the panels
// serve the town session as well.
#pragma once

#include <functional>
#include <string>

class BackView;
class Item;
class ItemView;
class ViewNode;
namespace engine
{
class Node;
}

namespace crafting_panels
{

// False when a panel did not open or its picture (when asked for) was not written.
bool showCraftingPanels();

// The game scene started afresh and switched to the camp (from the save when asked and there is
// one); null when the camp did not show.
BackView* openCamp(bool fromSave);
// The game scene taken down again, the controller's update stopped.
void leaveScene();
// Opens the panel over the camp's window root (or the game view), placed at its centre.
bool openOver(BackView* camp, ViewNode* panel);
void closePanel(ViewNode* panel);
// The first node of the name under the root, itself included; null when none.
engine::Node* findNode(engine::Node* root, const std::string& name);
// A tap on the centre of the named member through the touch dispatcher, two frames after.
void tap(engine::Node* under, const std::string& name);
// A finger from the item's grid cell to the centre of the panel's member; false when either is missing.
bool dragToMember(ItemView* grid, Item* item, engine::Node* panel, const std::string& target);
// The grid turned to the bag's first page as its page button does.
void showBagPage(ItemView* grid);
// The bag's first item that passes the test, in bag order; null when none does.
Item* firstInBag(const std::function<bool(Item*)>& test);
// A piece of equipment that is no costume.
bool isPlainEquipment(Item* item);
// A picture of the screen after its animations settle; true when none is asked for.
bool picture(const char* name);

} // namespace crafting_panels
