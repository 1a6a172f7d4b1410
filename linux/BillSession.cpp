/*
 * Makes two exchanges with the game server look synchronous by driving the main loop itself. For
 * each, an Answers receiver is registered before the request is sent, awaitAnswers turns the loop
 * until the reply is in, and the receiver's count or code is read before it is removed and
 * released. The upload judges progress by how far GameStat's list shrinks; the answer's code is
 * only printed.
 */
#include "linux/BillSession.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/httpclient.h"
#include "engine/ref.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/model/player/MyPlayer.h"
#include "src/platform/GamePlugin.h"
#include "src/platform/GameStat.h"

namespace bill_session
{
namespace
{

constexpr int kAnswerSeconds = 20;
// More rounds than batches a log can need without the server taking any.
constexpr int kMostRounds = 1000;

// Counts the answers of one message and keeps the code of the last.
class Answers : public engine::Ref
{
public:
    // The number is looked up once, here, so the message map must already know the name.
    explicit Answers(const char* name)
    {
        MsgCenter::singleton()->addReceiver(
            MsgMap::singleton()->getMsgNumber(name), this, msg_selector(Answers::msg_any));
    }
    // To be called before the owner's release, so that a late reply finds no receiver that is
    // gone.
    void stop() { MsgCenter::singleton()->removeReceiver(this); }
    void msg_any(unsigned, engine::Ref* payload)
    {
        ++count;
        auto* dict = dynamic_cast<engine::Dictionary*>(payload);
        // A payload that is null or no dictionary still counts as an answer, with code -1. As code
        // also starts at -1, only count tells whether an answer came.
        code = dict ? dict->intForKey("r") : -1;
    }
    int count = 0;
    int code = -1;
};

// Frames until every request is answered (at most kAnswerSeconds), and one more for the message
// centre to hand the answers over.
void awaitAnswers()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kAnswerSeconds);
    auto* director = engine::Director::getInstance();
    while (engine::HttpClient::getInstance()->getPendingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Zero elapsed time keeps the game's clock still while replies are handled, and the sleep
        // before it keeps the wait from taking a whole processor core.
        director->mainLoop(0);
    }
    director->mainLoop(0);
}

} // namespace

bool uploadAssetLog()
{
    GameStat* stat = GameStat::singleton();
    std::printf("asset log: %zu records wait for the server\n", stat->getOpList().size());
    auto* answers = new Answers("S_ASSET_OP");
    bool confirmed = true;
    for (int round = 0; round < kMostRounds && !stat->getOpList().empty(); ++round) {
        const std::size_t before = stat->getOpList().size();
        if (!stat->sendAssetOpList()) {
            std::printf("asset log: no batch can go out (no role id or no network)\n");
            confirmed = false;
            break;
        }
        awaitAnswers();
        const std::size_t after = stat->getOpList().size();
        std::printf("asset log: batch %d answered with code %d, %zu records confirmed, %zu left\n", round + 1,
            answers->code, before - after, after);
        // Progress is a shorter list: with 120 records before and 70 after, 50 were confirmed and
        // another round follows; with 120 still there the loop ends, since sending the same
        // records again could go on without end.
        if (after >= before) {
            std::printf("asset log: the server confirmed nothing; the records stay for the next run\n");
            confirmed = false;
            break;
        }
    }
    answers->stop();
    answers->release();
    // Serves the printed line alone; the result below does not depend on the file.
    const bool file = engine::FileUtils::getInstance()->isFileExist(
        engine::FileUtils::getInstance()->getWritablePath() + kAssetLogFile);
    std::printf("asset log: %s; %s %s\n", confirmed ? "every record confirmed" : "not all confirmed", kAssetLogFile,
        file ? "holds the rest" : "is gone");
    // The list is asked once more because the loop can also end at kMostRounds, with confirmed
    // still true and records left.
    return confirmed && stat->getOpList().empty();
}

bool reportPlayTime()
{
    auto* answers = new Answers("S_FANGCHENMI");
    GameSession::sendFangChenMi();
    awaitAnswers();
    // Any answer counts, one with an error code included, since the question is whether the server
    // replied.
    const bool answered = answers->count > 0;
    if (answered)
        std::printf("play time: reported (real-name rank %d), the server answered with code %d\n",
            GamePlugin::singleton()->getRealRank(), answers->code);
    else
        std::printf("play time: the report got no answer\n");
    answers->stop();
    answers->release();
    return answered;
}

} // namespace bill_session
