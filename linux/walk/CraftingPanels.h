// The camp's crafting panels in the command-line program: the smithy (strengthening, remoulding
// and recasting), the gem inlay with its transmutation and the decomposition open one after
// another over the camp, fed by dragging the hero's own items out of their grids as a player does,
// and, with `--pictures DIR`, each is pictured. Nothing is confirmed, so the hero keeps what it
// has; the controller's state is as it was found. The hands that open, feed and tap the panels
// serve the town session as well.
#pragma once

#include <functional>
#include <string>

#include "engine/node.h"

class BackView;
class Item;
class ItemView;
class ViewNode;

namespace crafting_panels
{

// False when a panel did not open or its picture (when asked for) was not written.
bool showCraftingPanels();

// The game scene started afresh and switched to the camp (from the save when asked and there is
// one), its start screen's login answered and the notice boxes it opened closed; null when the camp
// did not show.
BackView* openCamp(bool fromSave);
// The replies in flight waited for (by the clock), then every notice box closed by its close button.
void settleLogin();
// The game scene taken down again, the controller's update stopped.
void leaveScene();
// Opens the panel over the camp's window root (or the game view), placed at its centre.
bool openOver(BackView* camp, ViewNode* panel);
// Closes the panel (null is passed over) and lets its closing play.
void closePanel(ViewNode* panel);
// The first node of the name under the root, itself included; null when none.
engine::Node* findNode(engine::Node* root, const std::string& name);
// A tap on the centre of the named member through the touch dispatcher, two frames after.
void tap(engine::Node* under, const std::string& name);
// A tap on the centre of the node through the touch dispatcher, two frames after.
void tapNode(engine::Node* node);
// A finger from the item's grid cell (the grid turned to its page first) to the centre of the panel's
// member; false when either is missing.
bool dragToMember(ItemView* grid, Item* item, engine::Node* panel, const std::string& target);
// A finger from the centre of the node to the centre of the panel's member; false when either is missing.
bool dragNodeToMember(engine::Node* node, engine::Node* panel, const std::string& target);
// The first node under the root, itself included, that passes the test; null when none does.
engine::Node* findNodeIf(engine::Node* root, const std::function<bool(engine::Node*)>& test);
// The game view, root of the scene's layers.
engine::Node* gameView();
// The first shown panel of the kind in the game view, looked up afresh (a panel may go in any frame).
template <class Panel> Panel* shownPanel()
{
    return static_cast<Panel*>(findNodeIf(gameView(), [](engine::Node* node) {
        return dynamic_cast<Panel*>(node) != nullptr && node->isVisible();
    }));
}
// Frames until the test no longer holds, at most `limit`.
void runWhile(const std::function<bool()>& busy, int limit);
// The grid turned to the bag's first page as its page button does.
void showBagPage(ItemView* grid);
// The bag's first item that passes the test, in bag order; null when none does.
Item* firstInBag(const std::function<bool(Item*)>& test);
// A piece of equipment that is no costume.
bool isPlainEquipment(Item* item);
// A picture of the screen after its animations settle; true when none is asked for.
bool picture(const char* name);

} // namespace crafting_panels
