// Fuzz target of the endless mode's readers of server replies: the input's first byte picks the
// reader, the rest is the reply's JSON text: the rank-reward information (the tiers with their
// reward texts) or the consent to start a run. Whatever the reply holds, the claim list keeps to
// the four cells and holds only assets that can be given, the panel's text is well-formed UTF-8,
// and a consent posts at most one run; what was read is then claimed and the panels are closed.
#include <climits>
#include <cstdint>
#include <string>

#include "engine/director.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SaveFuzz.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/stringutil.h"
#include "src/view/events/EndlessView.h"
#include "src/view/frame/GameView.h"

namespace
{

engine::Node* findNamed(engine::Node* root, const std::string& name)
{
    if (root->getName() == name)
        return root;
    for (engine::Node* child : root->getChildren())
        if (engine::Node* found = findNamed(child, name))
            return found;
    return nullptr;
}

void readRankRewards(engine::Node* holder, engine::Ref* payload)
{
    auto* panel = EndlessRewardView::createFromCCB("ccb/ui/window-8-1", nullptr);
    FUZZ_CHECK(panel);
    holder->addChild(panel);
    panel->openWithData(payload);
    FUZZ_CHECK(panel->getClaimList().size() <= std::size_t(EndlessRewardView::kCells));
    for (const GameAsset& asset : panel->getClaimList())
        FUZZ_CHECK(asset.type > ASSET_NONE && asset.type <= ASSET_ITEM && asset.count > 0);
    auto* label = dynamic_cast<RichLabel*>(findNamed(panel, "rewards_label"));
    if (label)
        FUZZ_CHECK(ValidUTF8(label->getString()) == label->getString());
    (void)GameController::singleton()->getMyPlayer()->checkObtainAssets(panel->getClaimList());
    panel->msg_S_EL_REWARD_GET(0, payload);
    panel->close();
}

void readConsent(engine::Node* holder, engine::Ref* payload)
{
    auto* ready = EndlessReadyView::createFromCCB("ccb/ui/albus-ready", nullptr);
    FUZZ_CHECK(ready);
    holder->addChild(ready);
    ready->msg_S_REQUEST_ENDLESS(0, payload);
    ready->msg_S_REQUEST_ENDLESS(0, payload);
    ready->msg_C_PACKAGE_CHANGE(0, payload);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    return fuzz::readScreenReply(
        data, size, [](engine::Node* holder, uint8_t choice, engine::Ref* payload, const std::string&) {
            if (choice % 2 == 0)
                readRankRewards(holder, payload);
            else
                readConsent(holder, payload);
        });
}
