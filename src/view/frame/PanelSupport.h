// Small steps the hub's panels share: a result code's text as a floating message, the no-network
// box, the asset lists of replies, and a pop-up placed at the root view's centre on the panel layer.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "src/model/player/GameAsset.h"

class MyScrollLayer;
class ViewNode;

namespace engine
{
class Node;
class Ref;
}

namespace panels
{

// Codes 0, 1 and 8 show nothing; any other shows its text for 3 s.
void showCode(int code);
// False (with the no-network box opened) when the network is down.
bool checkNetwork();
// The pop-up removes itself when closed, sits at the root view's centre on the panel layer and is
// opened; null is passed over.
void openOnPanelLayer(ViewNode* panel);
// Puts the panel's anchor on the same point of the parent's box: a layout that fills the screen
// fills a full-screen parent, one that stands on its centre stands at the parent's centre.
void placeInParent(engine::Node* panel, const engine::Node* parent);
std::string text(const char* key);
// Whether the payload of "C_REQUEST_FAILED" names the request of the message.
bool isFailedRequest(engine::Ref* payload, const char* name);
// The assets of a JSON text holding an array of asset objects {"t", "id", "n"}, at most `bound` of
// them (`what` names the list in log lines); entries that are no asset that can be given are left out.
std::vector<GameAsset> assetsOfText(const std::string& json, const char* what, std::size_t bound);

// A list's rows play "press" on touch down, "normal" on a move and "tonormal" on release.
void pressRow(MyScrollLayer* list, int index);
void moveRow(MyScrollLayer* list);
void releaseRow(MyScrollLayer* list, int index);

} // namespace panels
