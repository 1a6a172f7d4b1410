// Fuzz target of the hub panels' readers of server replies: the input's first byte picks the
// reader, the rest is the reply's JSON text (for a mail, the text of its attachments): the mail
// list, a mail's attachments, a ranking page (read twice, as two pages) and a ranked player's
// details. Whatever the reply holds, the lists keep within their bounds, every text shown is
// well-formed UTF-8 and every attachment is an asset; what was read is then shown and paged.
#include <climits>
#include <cstdint>
#include <string>

#include "engine/director.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SaveFuzz.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/stringutil.h"
#include "mylib/component/ViewNode.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/frame/GameView.h"
#include "src/view/town/LeaderboardView.h"
#include "src/view/town/MailView.h"

namespace
{

bool wellFormed(const std::string& text)
{
    return ValidUTF8(text) == text;
}

void readMailList(engine::Node* holder, engine::Ref* payload)
{
    auto* mail = dynamic_cast<MailView*>(ViewNode::createFromCCB("ccb/ui/mail", nullptr));
    FUZZ_CHECK(mail);
    holder->addChild(mail);
    mail->msg_S_GET_MAIL_LIST(0, payload);
    FUZZ_CHECK(mail->getMails().size() <= MailView::kMailBound);
    for (const MailRecord& record : mail->getMails())
        FUZZ_CHECK(wellFormed(mailText(record, "title")) && wellFormed(mailText(record, "sender")));
    MyScrollLayer* list = mail->getList();
    for (int i = 0; list && i < mail->numberOfItems(list); ++i)
        list->recycleItem(mail->itemAtIndex(list, i));
}

void readAttachments(engine::Node* holder, const std::string& gift)
{
    auto* content = MailContent::createFromCCB("ccb/ui/window-6-1", nullptr);
    FUZZ_CHECK(content);
    holder->addChild(content);
    MailRecord record;
    record["type"] = engine::Value(1.0);
    record["id"] = engine::Value(1.0);
    record["title"] = engine::Value(gift);
    record["gift"] = engine::Value(gift);
    content->updateWithData(record);
    FUZZ_CHECK(content->getAttachments().size() <= 32);
    for (const GameAsset& asset : content->getAttachments())
        FUZZ_CHECK(asset.type != ASSET_NONE);
    (void)GameController::singleton()->getMyPlayer()->checkObtainAssets(content->getAttachments());
}

void readRanking(engine::Node* holder, engine::Ref* payload)
{
    auto* board = dynamic_cast<LeaderboardView*>(ViewNode::createFromCCB("ccb/ui/leaderboard", nullptr));
    FUZZ_CHECK(board);
    holder->addChild(board);
    board->msg_S_LEADERBOARD(0, payload);
    board->msg_S_LEADERBOARD(0, payload);
    for (int tab = 0; tab < LeaderboardView::TAB_COUNT; ++tab) {
        FUZZ_CHECK(board->getList(tab).size() <= std::size_t(LeaderboardView::kRankBound));
        for (const LeaderData& row : board->getList(tab))
            FUZZ_CHECK(wellFormed(row.name) && wellFormed(row.score));
    }
    for (int step : { 1, 1, -1, -1, -1 })
        board->onPageTapped(step);
    board->onTabTapped(0);
    board->updatePageContent(board->getTab(), board->getPage());
}

void readDetail(engine::Node* holder, engine::Ref* payload)
{
    auto* detail = LeaderboardDetail::createFromCCB("ccb/object/window-8-1", nullptr);
    FUZZ_CHECK(detail);
    holder->addChild(detail);
    detail->updateWithData(payload);
    if (dynamic_cast<engine::Dictionary*>(payload)) {
        FUZZ_CHECK(detail->getEquipments().size() == 9 && detail->getBody().size() == 7);
        FUZZ_CHECK(detail->getHeroNode());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    return fuzz::readScreenReply(
        data, size, [](engine::Node* holder, uint8_t choice, engine::Ref* reply, const std::string& text) {
            // The panels are handed dictionaries only.
            engine::Ref* payload = dynamic_cast<engine::Dictionary*>(reply) ? reply : nullptr;
            switch (choice % 4) {
            case 0:
                readMailList(holder, payload);
                break;
            case 1:
                readAttachments(holder, text);
                break;
            case 2:
                readRanking(holder, payload);
                break;
            default:
                readDetail(holder, payload);
                break;
            }
        });
}
