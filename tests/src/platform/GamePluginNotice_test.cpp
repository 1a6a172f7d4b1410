// The boxes the account and real-name checks leave on the game screen.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/httpclient.h"
#include "engine/label.h"
#include "mylib/common/tools.h"
#include "mylib/component/RichLabel.h"
#include "src/control/GameSession.h"
#include "src/platform/GamePlugin.h"
#include "src/view/frame/MessageView.h"
#include "support/screendriver.h"

namespace
{

using Values = std::map<std::string, std::string>;

class CheckNoticeTest : public testing_support::GameScreenFixture
{
protected:
    void TearDown() override
    {
        engine::HttpClient::destroyInstance();
        GameSession::destroySingleton();
        GameScreenFixture::TearDown();
    }
    static engine::Dictionary* reply(const Values& values)
    {
        engine::Dictionary* dict = engine::Dictionary::create();
        for (const auto& value : values)
            dict->setString(value.first, value.second);
        return dict;
    }
    // "title|content" of each box shown.
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> found;
        for (engine::Node* child : root->getLayer(GAME_LAYER_MESSAGE)->getChildren())
            if (auto* box = dynamic_cast<MessageView*>(child))
                found.push_back(box->getTitleLabel()->getString() + "|" + box->getContentLabel()->getString());
        return found;
    }
};

} // namespace

// The real-name notice for the ranks 0 to 3; a used-up play time stops the game with its warning.
TEST_F(CheckNoticeTest, TheChecksShowTheRealNameNoticeAndStopAUsedUpPlayTime)
{
    startGame();
    frames(1);
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    // The notice of the play time allowed is titled a warning, as the one of a play time used up.
    const std::string notice = strings->getString("warning") + "|" + strings->getString("useful_246");
    const std::string stop = notice;
    struct Case {
        const char* what;
        bool form; // the real-name form's reply, after an account check that asked for it
        Values values;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        { "verified, rank 2", false, { { "r", "0" }, { "real_state", "1" }, { "real_rank", "2" } }, { notice } },
        { "verified, rank 0", false, { { "r", "0" }, { "real_state", "1" }, { "real_rank", "0" } }, { notice } },
        { "rank 4", false, { { "r", "0" }, { "real_state", "0" }, { "real_rank", "4" } }, {} },
        { "account play time used up", false, { { "r", "304" } }, { stop } },
        { "account refused", false, { { "r", "5" } }, {} },
        { "form accepted, rank 3", true, { { "r", "0" }, { "real_rank", "3" } }, { notice } },
        { "form play time used up", true, { { "r", "304" } }, { stop } },
        { "form refused", true, { { "r", "5" } }, {} },
    };
    GamePlugin* plugin = GamePlugin::singleton();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root->removeAllSubViews(GAME_LAYER_MESSAGE);
        if (c.form) {
            plugin->msg_S_CHECK_ACCOUNT(0, reply({ { "r", "0" }, { "real_state", "0" }, { "real_rank", "0" } }));
            ASSERT_EQ(boxes(), std::vector<std::string>());
            plugin->msg_S_REAL_NAME(0, reply(c.values));
        } else {
            plugin->msg_S_CHECK_ACCOUNT(0, reply(c.values));
        }
        EXPECT_EQ(boxes(), c.shown);
    }
}
