/*
 * Extends the engine's skeleton animation with control over time, slot visibility, textures and
 * colours. While a pause or the in-view switch blocks it, update drops the time step, but draw has
 * no such test, so a stopped model still shows its pose. After the base class has drawn, draw
 * moves the nodes handed out by getNodeBySlot, which are stored with their slots in _slot_nodes.
 * setSlotTexture fills _texture_pages on demand. Both maps hold references that the destructor
 * gives back.
 */
#include "src/view/tower/CustomSkeleton.h"

#include <algorithm>

#include "mylib/common/output.h"

namespace
{

// Shared by all models of the process and separate from _paused, so resumeAllSkeletons does not
// wake a model that was paused by itself.
bool g_all_paused = false;

int toByte(float v)
{
    // The fraction is cut off before the clamp: 0.5 gives 127, 2.0 gives 510 and then 255, -0.1
    // gives -25 and then 0.
    int n = int(v * 255.0f);
    return std::min(std::max(n, 0), 255);
}

} // namespace

CustomSkeleton* CustomSkeleton::createWithJsonFile(const std::string& json, const std::string& atlas, float scale)
{
    return engine::createWithInitFunction<CustomSkeleton>(
        [&](CustomSkeleton* model) { return model->initWithJsonFile(json, atlas, scale); });
}

CustomSkeleton* CustomSkeleton::createWithBinaryFile(const std::string& file, const std::string& atlas, float scale)
{
    return engine::createWithInitFunction<CustomSkeleton>(
        [&](CustomSkeleton* model) { return model->initWithBinaryFile(file, atlas, scale); });
}

CustomSkeleton* CustomSkeleton::createWithData(engine::SkeletonData* data, bool ownsData)
{
    return engine::createWithInitFunction<CustomSkeleton>(
        [&](CustomSkeleton* model) { return model->initWithData(data, ownsData); });
}

void CustomSkeleton::pauseAllSkeletons()
{
    g_all_paused = true;
}

void CustomSkeleton::resumeAllSkeletons()
{
    g_all_paused = false;
}

bool CustomSkeleton::isAllPaused()
{
    return g_all_paused;
}

// Gives back one reference per map entry, matching the retain in setSlotTexture and in
// getNodeBySlot. Code that adds an entry to either map must take its own reference.
CustomSkeleton::~CustomSkeleton()
{
    for (auto& entry : _texture_pages)
        entry.second->release();
    for (auto& entry : _slot_nodes)
        entry.second.second->release();
}

void CustomSkeleton::update(float dt)
{
    // The step is dropped, not saved up, so after a pause the animation goes on from where it
    // stopped.
    if (g_all_paused || _paused || !_in_view)
        return;
    engine::SkeletonAnimation::update(dt);
}

void CustomSkeleton::draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags)
{
    engine::SkeletonAnimation::draw(renderer, transform, flags);
    drawNode();
}

void CustomSkeleton::drawNode()
{
    // World transforms are refreshed before the bones are read, so the nodes do not trail behind a
    // pose changed since the last refresh.
    updateWorldTransform();
    for (auto& entry : _slot_nodes) {
        engine::SkeletonSlot* slot = entry.second.first;
        engine::Node* node = entry.second.second;
        node->setOpacity(uint8_t(toByte(slot->color.a)));
        node->setColor(engine::Color3B(
            uint8_t(toByte(slot->color.r)), uint8_t(toByte(slot->color.g)), uint8_t(toByte(slot->color.b))));
        // Without a bone the node keeps its last position, rotation and scale; its colour and
        // opacity are already set.
        if (engine::SkeletonBone* bone = getBone(*slot)) {
            node->setPosition(engine::Vec2(bone->getWorldX(), bone->getWorldY()));
            // The sign turns between bone and node: a bone rotation of 30 becomes a node rotation
            // of -30.
            node->setRotation(-bone->getRotation());
            node->setScaleX(bone->getSetupScaleX());
            node->setScaleY(bone->getSetupScaleY());
        }
    }
}

bool CustomSkeleton::isSlotVisible(engine::SkeletonSlot* slot)
{
    if (!slot || slot->attachment.empty() || !getShownAttachment(*slot))
        return false;
    // setSlotVisible refuses an empty name, so such a slot has no count to look up.
    if (slot->name.empty())
        return true;
    auto it = _hide_counts.find(slot->name);
    return it == _hide_counts.end() || it->second <= 0;
}

// Pairs hides with shows: hide, hide, show leaves a count of 1 and the slot hidden; one more show
// leaves 0. The entry stays at 0, so hasSlotHideEntry answers true until resetSlotsVisible is
// called.
void CustomSkeleton::setSlotVisible(const std::string& slotName, bool visible)
{
    MYLIB_CHECK_RETURN_VOID(slotName.length() > 0);
    auto it = _hide_counts.find(slotName);
    if (!visible) {
        // A first hide starts at 1; later ones stop at the largest int, where one more step would
        // overflow.
        if (it == _hide_counts.end())
            _hide_counts[slotName] = 1;
        else if (it->second < 0x7fffffff)
            ++it->second;
    } else if (it != _hide_counts.end() && it->second > 0) {
        // A show beyond the hides is not saved up against a later hide.
        --it->second;
    }
}

void CustomSkeleton::resetSlotsVisible()
{
    _hide_counts.clear();
}

int CustomSkeleton::getSlotHideCount(const std::string& slotName) const
{
    auto it = _hide_counts.find(slotName);
    return it == _hide_counts.end() ? 0 : it->second;
}

engine::AtlasPage* CustomSkeleton::getTexturePage(const std::string& path) const
{
    auto it = _texture_pages.find(path);
    return it == _texture_pages.end() ? nullptr : it->second;
}

void CustomSkeleton::setSlotTexture(
    const std::string& slotName, const std::string& attachmentName, const std::string& path)
{
    // The page is found or loaded before the attachment is checked, so a call for an unknown
    // attachment still leaves its page in the map.
    engine::AtlasPage* page = getTexturePage(path);
    if (!page) {
        page = engine::AtlasPage::createWithImage(path, engine::TextureFilter::LINEAR, engine::TextureFilter::LINEAR,
            engine::TextureWrap::CLAMP_TO_EDGE, engine::TextureWrap::CLAMP_TO_EDGE);
        page->retain();
        _texture_pages[path] = page;
    }
    engine::SkeletonAttachment* attachment = getAttachment(slotName, attachmentName);
    if (!attachment || !(attachment->isRegion() || attachment->isMesh()))
        return;
    float width = float(page->getWidth()), height = float(page->getHeight());
    // Makes the attachment cover the full image: coordinates run from 0 to 1, unrotated, and
    // original size equals region size, so no trimmed margin is left. A 64 by 32 image gives
    // widths of 64 and heights of 32.
    attachment->regionU = 0;
    attachment->regionV = 0;
    attachment->regionU2 = 1;
    attachment->regionV2 = 1;
    attachment->regionRotate = false;
    attachment->regionWidth = width;
    attachment->regionHeight = height;
    attachment->regionOriginalWidth = width;
    attachment->regionOriginalHeight = height;
    attachment->setTexture(page->getTexture());
    if (attachment->isRegion()) {
        // Offsets of the earlier region are cleared before the geometry is rebuilt from these
        // fields.
        attachment->regionOffsetX = 0;
        attachment->regionOffsetY = 0;
        attachment->setRegionUVs();
        attachment->updateOffset();
    } else {
        attachment->updateUVs();
    }
}

bool CustomSkeleton::replacPart(const char* skinName, const char* slotName)
{
    if (!skinName && !slotName)
        return false;
    engine::SkeletonSkin* skin = skinName ? findSkin(skinName) : nullptr;
    if (!skin)
        return false;
    std::string wanted = slotName ? slotName : "";
    engine::SkeletonSlot* slot = nullptr;
    std::string attachmentName;
    // The attachment name comes from the current skin's first entry for the wanted slot, or from
    // the slot's setup attachment when no skin is set.
    if (engine::SkeletonSkin* current = getCurrentSkin()) {
        for (auto& entry : current->attachments) {
            int index = entry.first.first;
            // The index is checked against the slot list before it is used to read from it.
            if (index >= 0 && std::size_t(index) < getSlots().size() && getSlots()[std::size_t(index)].name == wanted) {
                slot = &getSlots()[std::size_t(index)];
                attachmentName = entry.first.second;
                break;
            }
        }
    } else if ((slot = findSlot(wanted))) {
        attachmentName = slot->setupAttachment;
    }
    if (!slot)
        return false;
    // The slot is changed only if the named skin has an attachment under the same slot and name;
    // true is returned either way.
    if (skin->getAttachment(slot->index, attachmentName))
        slot->attachment = attachmentName;
    return true;
}

engine::Color4F CustomSkeleton::setAttachmentsColor(
    int slotIndex, engine::SkeletonSkin* skin, const engine::Color4F& color)
{
    // Opaque white is the answer for a null skin or when nothing matches. With several matches,
    // the colour returned is that of the last one visited.
    engine::Color4F previous(1, 1, 1, 1);
    if (!skin)
        return previous;
    for (auto& entry : skin->attachments) {
        engine::SkeletonAttachment& attachment = *entry.second;
        if (entry.first.first != slotIndex || !(attachment.isRegion() || attachment.isMesh()))
            continue;
        previous = attachment.color;
        attachment.color = color;
    }
    return previous;
}

engine::Color4F CustomSkeleton::setAttachmentsColorBySlotName(const std::string& slotName, const engine::Color4F& color)
{
    engine::Color4F previous(1, 1, 1, 1);
    for (const engine::SkeletonSlot& slot : getSlots()) {
        if (slot.name != slotName)
            continue;
        if (engine::SkeletonSkin* skin = getCurrentSkin())
            previous = setAttachmentsColor(slot.index, skin, color);
        if (engine::SkeletonSkin* skin = getDefaultSkin())
            previous = setAttachmentsColor(slot.index, skin, color);
    }
    return previous;
}

engine::Node* CustomSkeleton::getNodeBySlot(const std::string& slotName, bool front)
{
    // A slot has one node: front counts when the node is made, and a later call with the other
    // value returns the same node at its old order.
    auto it = _slot_nodes.find(slotName);
    if (it != _slot_nodes.end())
        return it->second.second;
    engine::SkeletonSlot* slot = findSlot(slotName);
    if (!slot)
        return nullptr;
    engine::Node* node = engine::Node::create();
    node->setPosition(engine::Vec2(0, 0));
    addChild(node, front ? 0 : -10);
    // This reference is the model's own, beside the one from addChild, so the stored pointer stays
    // valid even if the node is taken out of the tree.
    node->retain();
    _slot_nodes[slotName] = std::make_pair(slot, node);
    return node;
}
