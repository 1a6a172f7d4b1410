/*
 * Plays the mailbox as a player would: taps and back presses go in, and the checks read nodes,
 * kept server replies and the player's goods. A list fills the cells, a tapped cell fetches one
 * mail into a content window, and taking or dismissing it asks the server again and brings a fresh
 * list. Pumping completes a request, so the steps run tap, pump, check, with extra time where a
 * window slides. Odd lists, a refused list and a full bag are tested with hand-made replies or
 * records instead of the server. The last test covers the bird button on a layout written to a
 * temporary folder.
 */
#include "src/view/town/MailView.h"

#include <gtest/gtest.h>

#include <string>

#include "server/LoopbackServer.h"
#include "src/control/GameSession.h"
#include "src/model/player/Package.h"
#include "src/view/items/PropItem.h"
#include "support/panelfixture.h"
#include "support/tempfolder.h"

namespace
{

// The helpers store nothing they find: after a new list the same index can mean another mail, so
// ask for a cell right before using it.
class MailViewTest : public testing_support::PanelFixture
{
protected:
    // With a null hub the panel opens without a parent window. The result is null when no MailView
    // came up, so callers assert it first.
    MailView* openMail(BackView* hub)
    {
        // Named before the panel opens, since opening already asks for the list and that first
        // reply has to be counted.
        keep({ "S_GET_MAIL_LIST", "S_GET_MAIL_CONTENT", "S_GET_MAIL_GIFT" });
        auto* mail = openPanel<MailView>("ccb/ui/mail", hub ? hub->getWindowRoot() : nullptr);
        if (mail) {
            pump();
            // The list slides in from its end.
            seconds(0.5f);
        }
        return mail;
    }
    // Null when the node at that index is no MailItem, which is why the first test asserts the
    // cells before reading them.
    MailItem* cell(MailView* mail, int index) const
    {
        return dynamic_cast<MailItem*>(mail->getList()->getItemByIndex(index));
    }
    static std::string labelText(engine::Node* under, const char* name)
    {
        auto* label = dynamic_cast<engine::Label*>(testing_support::findNode(under, name));
        return label ? label->getString() : std::string("<none>");
    }
    // A missing node counts as hidden, so a false result does not prove that the node exists.
    static bool shown(engine::Node* under, const char* name)
    {
        engine::Node* node = testing_support::findNode(under, name);
        return node && node->isVisible();
    }
};

// The list of a new role, the welcome mail opened from its cell, its gift taken by two quick taps:
// one request, one grant, the window closes and the list comes again without that mail.
TEST_F(MailViewTest, TheServersMailIsReadAndItsGiftTakenOnce)
{
    enterRole();
    BackView* hub = openHub();
    MailView* mail = openMail(hub);
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(replies("S_GET_MAIL_LIST"), 1u);
    // Index 0 is the notice without a gift, index 1 the welcome mail with one. The later tests
    // that tap these cells rely on this order.
    ASSERT_EQ(mail->getMails().size(), 2u);
    EXPECT_FALSE(mail->getEmptyLabel()->isVisible());
    ASSERT_NE(cell(mail, 0), nullptr);
    ASSERT_NE(cell(mail, 1), nullptr);
    EXPECT_EQ(labelText(cell(mail, 0), "title"), "Server notice");
    EXPECT_EQ(labelText(cell(mail, 1), "title"), "Welcome to the towers");
    EXPECT_EQ(labelText(cell(mail, 1), "sender"), "The camp");
    EXPECT_EQ(labelText(cell(mail, 1), "time"), "2023-11-14");
    EXPECT_TRUE(shown(cell(mail, 1), "new"));

    ASSERT_TRUE(tapNode(cell(mail, 1)));
    pump();
    EXPECT_EQ(replies("S_GET_MAIL_CONTENT"), 1u);
    MailContent* content = onPanelLayer<MailContent>();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getMailType(), 1u);
    EXPECT_EQ(content->getMailID(), 1u);
    EXPECT_EQ(labelText(content, "mail_title"), "Welcome to the towers");
    EXPECT_EQ(labelText(content, "sender_time"), "The camp    2023-11-14");
    auto* text = dynamic_cast<RichLabel*>(testing_support::findNode(content, "content"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "A little help for your first climb.\nGood luck!");
    // Gold, red flasks and a pet contract.
    ASSERT_EQ(content->getAttachments().size(), 3u);
    EXPECT_TRUE(shown(content, "take"));
    EXPECT_FALSE(shown(content, "dismiss"));
    EXPECT_TRUE(shown(content, "item_1"));
    EXPECT_TRUE(shown(content, "item_2"));
    EXPECT_TRUE(shown(content, "item_3"));

    // Both amounts are read before the tap, so the checks compare differences and do not depend on
    // what a new role owns.
    const int gold = player->getGold();
    const int potions = player->getPackage()->findItemNumberWithID(400001);
    // No pump stands between the two taps: the second one lands while the first request is still
    // open and must not send another.
    ASSERT_TRUE(tapNode(testing_support::findNode(content, "take")));
    ASSERT_TRUE(tapNode(testing_support::findNode(content, "take")));
    pump();
    EXPECT_EQ(replies("S_GET_MAIL_GIFT"), 1u);
    EXPECT_EQ(player->getGold() - gold, 1000);
    EXPECT_EQ(player->getPackage()->findItemNumberWithID(400001) - potions, 3);
    // The first pump brought the gift; this one brings the list that is asked for after it, and
    // the half second lets the window close.
    pump();
    seconds(0.5f);
    EXPECT_EQ(onPanelLayer<MailContent>(), nullptr);
    EXPECT_EQ(replies("S_GET_MAIL_LIST"), 2u);
    ASSERT_EQ(mail->getMails().size(), 1u);
    EXPECT_EQ(mail->getList()->getUsingCount(), 1u);
    EXPECT_EQ(mailText(mail->getMails()[0], "title"), "Server notice");

    // The same reply once more grants nothing.
    post("S_GET_MAIL_GIFT", lastReply("S_GET_MAIL_GIFT"));
    pump();
    // Still measured from before the first tap, so a second grant would read 2000 here.
    EXPECT_EQ(player->getGold() - gold, 1000);
}

// A take whose reply is lost leaves the take button alive: the next tap asks again, and the
// server's answer to it grants the gift once.
TEST_F(MailViewTest, ATakeWhoseReplyWasLostCanBeTappedAgain)
{
    enterRole();
    BackView* hub = openHub();
    MailView* mail = openMail(hub);
    ASSERT_NE(mail, nullptr);
    ASSERT_NE(cell(mail, 1), nullptr);
    ASSERT_TRUE(tapNode(cell(mail, 1)));
    pump();
    MailContent* content = onPanelLayer<MailContent>();
    ASSERT_NE(content, nullptr);
    // Kept so that the retry below can go back to the working server.
    const std::string address = GameSession::singleton()->getServerURL();
    {
        // Answers every request with status 502. The pump has to stay inside this block, because
        // the server ends with it.
        testing_support::LoopbackServer broken(
            [](const httplib::Request&, httplib::Response& response) { response.status = 502; });
        GameSession::singleton()->setServerURL(broken.url());
        ASSERT_TRUE(tapNode(testing_support::findNode(content, "take")));
        EXPECT_TRUE(content->isTaking());
        pump();
    }
    EXPECT_FALSE(content->isTaking());
    // A failed request posts no reply at all, so the window must end its taking state without one.
    EXPECT_EQ(replies("S_GET_MAIL_GIFT"), 0u);
    GameSession::singleton()->setServerURL(address);
    const int gold = player->getGold();
    ASSERT_TRUE(tapNode(testing_support::findNode(content, "take")));
    pump();
    EXPECT_EQ(replies("S_GET_MAIL_GIFT"), 1u);
    EXPECT_EQ(player->getGold() - gold, 1000);
}

// A mail without attachments is dismissed without the bag check; the back key closes the window
// first and the list on the next press.
TEST_F(MailViewTest, AMailWithoutGiftIsDismissedAndTheBackKeyClosesTopmostFirst)
{
    enterRole();
    BackView* hub = openHub();
    MailView* mail = openMail(hub);
    ASSERT_NE(mail, nullptr);
    ASSERT_TRUE(tapNode(cell(mail, 0)));
    pump();
    MailContent* content = onPanelLayer<MailContent>();
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->getAttachments().empty());
    EXPECT_TRUE(shown(content, "dismiss"));
    EXPECT_FALSE(shown(content, "take"));
    // With no attachments all three cells are hidden, not shown empty.
    for (const char* root : { "item_1", "item_2", "item_3" })
        EXPECT_FALSE(shown(content, root)) << root;

    backKey();
    seconds(0.5f);
    EXPECT_EQ(onPanelLayer<MailContent>(), nullptr);
    EXPECT_TRUE(mail->isVisible());
    // Opening the same mail again after the back key also shows that closing left the list usable.
    ASSERT_TRUE(tapNode(cell(mail, 0)));
    pump();
    content = onPanelLayer<MailContent>();
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(tapNode(testing_support::findNode(content, "dismiss")));
    pump();
    // One pump for the answer to the dismissal, one for the list that follows it.
    pump();
    // Dismissing goes through the same request as taking a gift, and the mail leaves the list the
    // same way.
    EXPECT_EQ(replies("S_GET_MAIL_GIFT"), 1u);
    EXPECT_EQ(lastReply("S_GET_MAIL_GIFT")->intForKey("r"), 0);
    EXPECT_EQ(mail->getMails().size(), 1u);

    seconds(0.5f);
    // Closing takes the panel off its parent, which may drop the last reference. The extra one
    // keeps the pointer valid for the parent check, and the release below balances it.
    mail->retain();
    backKey();
    seconds(0.5f);
    EXPECT_EQ(mail->getParent(), nullptr);
    mail->release();
}

// The empty mailbox's label gives way to the mails of a later list; a refused list keeps what is
// shown; without network nothing is sent.
TEST_F(MailViewTest, TheEmptyLabelFollowsEveryListAndNoNetworkSendsNothing)
{
    // Has to be set before the panel opens, because opening is what would send the list request.
    netState = 0;
    MailView* mail = openMail(nullptr);
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 0u);
    ASSERT_FALSE(root->getLayer(GAME_LAYER_MESSAGE)->getChildren().empty());
    // No answer is not an empty mailbox: the label waits for a list that really has no mails, such
    // as the next one.
    EXPECT_FALSE(mail->getEmptyLabel()->isVisible());

    post("S_GET_MAIL_LIST", payload({}));
    frames(1);
    EXPECT_TRUE(mail->getEmptyLabel()->isVisible());
    EXPECT_EQ(mail->getList()->getUsingCount(), 0u);

    engine::Dictionary* list = payload({ { "r", "0" } });
    engine::Array* mails = engine::Array::create();
    // The title holds broken UTF-8. C3 needs a continuation byte but 28 is a plain "(", so C3
    // becomes one replacement character and "(" stays; F5 and 80 become one each.
    mails->addObject(payload({ { "mt", "1" }, { "id", "7" }, { "ti", "Bad \xC3\x28 name \xF5\x80" }, { "se", "x" } }));
    mails->addObject(payload({ { "mt", "-3" }, { "id", "99999999999" } }));
    list->setObject(mails, "m");
    post("S_GET_MAIL_LIST", list);
    seconds(0.5f);
    EXPECT_FALSE(mail->getEmptyLabel()->isVisible());
    ASSERT_EQ(mail->getMails().size(), 2u);
    EXPECT_EQ(mailText(mail->getMails()[0], "title"), "Bad \xEF\xBF\xBD( name \xEF\xBF\xBD\xEF\xBF\xBD");
    // The first mail carries no state field, and a missing number reads as 0.
    EXPECT_EQ(mailNumber(mail->getMails()[0], "state"), 0u);
    // Numbers out of range are clamped: that mail cannot be asked for.
    EXPECT_EQ(mailNumber(mail->getMails()[1], "mail_type"), 0u);

    post("S_GET_MAIL_LIST", payload({ { "r", "3" } }));
    frames(1);
    EXPECT_EQ(mail->getMails().size(), 2u);
    EXPECT_FALSE(mail->getEmptyLabel()->isVisible());

    // The network is back on, so the zero below comes from the clamped mail type and not from the
    // network check.
    netState = 1;
    ASSERT_TRUE(tapNode(cell(mail, 1)));
    EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 0u);
}

// Four attachments show three cells and the bag check covers all four; a full bag keeps the
// window open and sends nothing.
TEST_F(MailViewTest, TheBagCheckCoversEveryAttachment)
{
    MailContent* content = openPanel<MailContent>("ccb/ui/window-6-1");
    ASSERT_NE(content, nullptr);
    MailRecord record;
    record["type"] = engine::Value(2.0);
    record["id"] = engine::Value(5.0);
    // Five entries go in and four come out: the one with "t" 0 is dropped. That moves item 100001
    // from fourth place to the third cell.
    record["gift"]
        = engine::Value(std::string(R"([{"t":1,"id":0,"n":10},{"t":2,"id":0,"n":5},)"
                                    R"({"t":0,"id":0,"n":1},{"t":4,"id":100001,"n":1},{"t":4,"id":100002,"n":1}])"));
    content->updateWithData(record);
    ASSERT_EQ(content->getAttachments().size(), 4u);
    for (const char* root : { "item_1", "item_2", "item_3" })
        EXPECT_TRUE(shown(content, root)) << root;
    auto* third = dynamic_cast<PropItem*>(testing_support::findNode(content, "cell_3"));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->getAsset(), GameAsset(ASSET_ITEM, 100001, 1));

    // Adds one item at a time until the check refuses the next. The bound of 400 keeps the loop
    // finite if the bag never fills, and the assert on the code below catches that case.
    for (int i = 0; i < 400 && player->checkObtainAssets({ GameAsset(ASSET_ITEM, 100001, 1) }) == 0; ++i)
        player->addAsset(ASSET_OP_SCRIPT, GameAsset(ASSET_ITEM, 100001, 1), false);
    notices();
    FloatMessage::singleton()->getNotices();
    // The check gets all four attachments, though the window has just three cells, and its code
    // decides which notice is expected.
    const int code = player->checkObtainAssets(content->getAttachments());
    ASSERT_NE(code, 0);
    content->takeAttachments();
    EXPECT_FALSE(content->isTaking());
    EXPECT_EQ(GameController::singleton()->getMailGiftRequests(), 0);
    const std::vector<std::string> shownNotices = notices();
    ASSERT_FALSE(shownNotices.empty());
    EXPECT_EQ(shownNotices.back(), codeText(code));
    EXPECT_TRUE(content->isVisible());
}

// The bird without a mail gives way to one that brings a mail; a bird with a mail stays.
TEST_F(MailViewTest, TheEmptyBirdIsReplacedByAMailBird)
{
    testing_support::TempFolder temp { testing_support::TempFolder::kNoUse };
    engine::FileUtils::getInstance()->addSearchPath(temp.path(), true);
    // The smallest layout the button needs: its own class at the root and a child named bird_root
    // to hold the bird.
    temp.write("ccb/test/bird.json",
        R"({"root": {"class": "MailBirdButton", "children": [{"class": "Node", "member": {"name": "bird_root"}}]}})");
    auto* bird = dynamic_cast<MailBirdButton*>(ViewNode::createFromCCB("ccb/test/bird", nullptr));
    ASSERT_NE(bird, nullptr);
    root->addSubView(bird, GAME_LAYER_SCREEN, GAME_VIEW_OWN_Z);
    engine::Node* birds = bird->getBirdRoot();
    ASSERT_NE(birds, nullptr);

    bird->openWithMail(0, 0);
    ASSERT_EQ(birds->getChildrenCount(), 1u);
    auto* empty = dynamic_cast<ViewNode*>(birds->getChildren().front());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getCCBFileName(), "ccb/object/button-17-2");
    // Asking again without a mail must not stack a second bird on the first.
    bird->openWithMail(0, 0);
    EXPECT_EQ(birds->getChildrenCount(), 1u);

    bird->openWithMail(1, 2);
    ASSERT_EQ(birds->getChildrenCount(), 1u);
    auto* withMail = dynamic_cast<ViewNode*>(birds->getChildren().front());
    EXPECT_EQ(withMail->getCCBFileName(), "ccb/object/button-17-1");
    bird->openWithMail(3, 4);
    bird->openWithMail(0, 0);
    ASSERT_EQ(birds->getChildrenCount(), 1u);
    // Compares pointers: neither a newer mail nor a call without one may rebuild the bird that
    // already brings a mail.
    EXPECT_EQ(birds->getChildren().front(), withMail);
}

} // namespace
