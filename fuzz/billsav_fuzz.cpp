// Fuzz target of the asset-change log's file "bill.sav" as the log loads it: the first byte chooses
// whether the rest gets a matching check code. A file that loads is used as the log is: a change
// is appended, the log is written and read back whole, and a confirmation naming every other
// record takes exactly those; a file that does not load leaves the log empty, stays on disk and is
// copied aside, as is one with records of a time beyond 2^53, which are dropped.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/fileutils.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "fuzz/SaveFuzz.h"
#include "mylib/common/encode.h"
#include "mylib/common/jsonobject.h"
#include "src/platform/GameStat.h"

namespace
{

// The server's confirmation as it arrives: JSON text read into the payload the session posts.
engine::Dictionary* confirmationOf(const std::vector<AssetOpRecord>& records)
{
    std::string text = "{\"r\":0,\"ops\":[";
    for (std::size_t i = 0; i < records.size(); ++i) {
        const AssetOpRecord& r = records[i];
        text += (i ? ",[" : "[") + std::to_string(r.time) + "," + std::to_string(r.reason) + ","
            + std::to_string(r.type) + "," + std::to_string(r.id) + "," + std::to_string(r.change) + ","
            + std::to_string(r.balance) + "," + std::to_string(r.tag) + "]";
    }
    text += "]}";
    JsonObject json;
    engine::Ref* payload = json.parseJsonAsObject(text.c_str(), int(text.size()));
    if (payload)
        payload->autorelease();
    return dynamic_cast<engine::Dictionary*>(payload);
}

// The copies aside of one input go with it.
void removeCopiesAside(const std::string& path)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (int n = 1; files->isFileExist(path + ".damaged-" + std::to_string(n)); ++n)
        files->removeFile(path + ".damaged-" + std::to_string(n));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    fuzz::saveWorld();
    if (size < 1)
        return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1)
        bytes += Encode::generateCheckCode(bytes.data(), int(bytes.size()));
    const std::string path = fuzz::writeScratchFile(kAssetLogFile, bytes);
    GameStat* stat = GameStat::singleton();
    stat->loadOpList();
    std::vector<AssetOpRecord> read;
    const bool whole = GameStat::readOpRecords(bytes, &read);
    const std::size_t inFile = read.size();
    // Records of a time no confirmation can name exactly are dropped.
    read.erase(std::remove_if(read.begin(), read.end(),
                   [](const AssetOpRecord& r) { return r.time > (int64_t(1) << 53) || r.time < -(int64_t(1) << 53); }),
        read.end());
    FUZZ_CHECK(whole ? stat->getOpList() == read : stat->getOpList().empty());
    if (!whole || read.size() != inFile)
        FUZZ_CHECK(engine::FileUtils::getInstance()->isFileExist(path + ".damaged-1"));
    removeCopiesAside(path);
    if (!whole) {
        FUZZ_CHECK(engine::FileUtils::getInstance()->getStringFromFile(path) == bytes);
        GameStat::destroySingleton();
        fuzz::endSaveInput();
        return 0;
    }
    FUZZ_CHECK(bytes.size() == 32 * (inFile + 1));

    engine::setWallClock([] { return 1767261600.5; });
    stat->changeAsset(ASSET_OP_BUY_ITEM, ASSET_DIAMOND, 0, -1, 5);
    FUZZ_CHECK(stat->getOpList().size() == read.size() + 1);
    FUZZ_CHECK(stat->saveOpList());
    const std::vector<AssetOpRecord> written = stat->getOpList();
    stat->loadOpList();
    FUZZ_CHECK(stat->getOpList() == written);

    std::vector<AssetOpRecord> named;
    std::vector<AssetOpRecord> kept;
    for (std::size_t i = 0; i < written.size(); ++i)
        (i % 2 == 0 ? named : kept).push_back(written[i]);
    stat->msg_S_ASSET_OP(0, confirmationOf(named));
    // Equal records may trade places, never their number or their values.
    std::vector<AssetOpRecord> left = stat->getOpList();
    FUZZ_CHECK(left.size() == kept.size());
    std::sort(left.begin(), left.end());
    std::sort(kept.begin(), kept.end());
    FUZZ_CHECK(left == kept);
    engine::setWallClock(nullptr);
    GameStat::destroySingleton();
    fuzz::endSaveInput();
    return 0;
}
