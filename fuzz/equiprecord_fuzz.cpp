// Fuzz target of one equipment record (a worn piece, a bag entry or a shop offer's piece) as JSON
// text, read over the shipped tables and scripts. A piece that reads stays within its template's
// level limit and its three sockets, describes itself, gets its numbers from the scripts, tells the
// player of the shipped world what it adds and what working it costs, copies with gems of its own,
// packs a record that reads back to the same record, and takes its gems out of the registry when
// it leaves.
#include <climits>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzWorld.h"
#include "fuzz/GameUse.h"
#include "fuzz/RecordText.h"
#include "src/control/GameController.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"

namespace
{

// A piece read from the text, registered as the player's pieces are; null when it does not read.
Equipment* readPiece(const std::string& text)
{
    auto* piece = new Equipment();
    piece->autorelease();
    piece->setIndexKey(newIncID());
    if (!piece->unpack(dynamic_cast<engine::Dictionary*>(fuzz::readRecord(text))))
        return nullptr;
    EntityMgr::singleton()->addEntity(piece);
    return piece;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    if (size > INT_MAX)
        return 0;
    fuzz::worldFloor();
    EntityMgr* entities = EntityMgr::singleton();
    const std::size_t before = entities->getEntityCount();
    Equipment* piece = readPiece(std::string(reinterpret_cast<const char*>(data), size));
    if (piece) {
        EquipmentTemplate* temp = piece->getTemplate();
        FUZZ_CHECK(temp != nullptr);
        FUZZ_CHECK(piece->getAttribLevel() <= temp->getAttribLevelLimit());
        FUZZ_CHECK(piece->getGemCount() >= 0 && piece->getGemCount() <= 3);
        FUZZ_CHECK(piece->getInlaySpace() >= 0 && piece->getInlaySpace() <= 2);
        piece->getBasicDescription();
        piece->getAdvancedDescription();
        piece->getBasicCompareDescription(piece);
        piece->getScore();
        piece->getSellGold();
        piece->getBrokenupMaterial();
        fuzz::useItem(piece);
        fuzz::useEquipment(piece, GameController::singleton()->getMyPlayer());
        Equipment* copy = Equipment::createWithOther(piece);
        FUZZ_CHECK(copy != nullptr && copy->getGemCount() == piece->getGemCount());
        for (int socket = 0; socket < 3; ++socket)
            FUZZ_CHECK(
                !piece->getGemWithIndex(socket) || copy->getGemWithIndex(socket) != piece->getGemWithIndex(socket));
        const std::string once = fuzz::printed(piece->pack());
        entities->removeEntity(piece);
        Equipment* again = readPiece(once);
        FUZZ_CHECK(again != nullptr && fuzz::printed(again->pack()) == once);
        entities->removeEntity(again);
    }
    FUZZ_CHECK(entities->getEntityCount() == before);
    return 0;
}
