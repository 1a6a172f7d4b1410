// The game's skeletal model: the engine's skeleton with what the unit models need. A process-wide
// pause, a pause of its own and an in-view switch stop its animation update; slots are hidden by
// counts (a slot hidden twice stays hidden until shown twice), which the drawing asks through
// isSlotVisible; an attachment's texture can be replaced by a whole image file (one texture page
// per file, kept by the model); the attachments of a slot can be coloured; a slot's attachment can
// be taken from another skin; plain nodes follow a slot's bone (position, rotation, scale) and the
// slot's colour and opacity.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/skeleton.h"

class CustomSkeleton : public engine::SkeletonAnimation
{
public:
    static CustomSkeleton* createWithJsonFile(const std::string& json, const std::string& atlas, float scale);
    static CustomSkeleton* createWithBinaryFile(const std::string& file, const std::string& atlas, float scale);
    static CustomSkeleton* createWithData(engine::SkeletonData* data, bool ownsData);

    static void pauseAllSkeletons();
    static void resumeAllSkeletons();
    static bool isAllPaused();

    CustomSkeleton() = default;
    ~CustomSkeleton() override;

    void update(float dt) override;
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    bool isSlotVisible(engine::SkeletonSlot* slot) override;

    virtual bool getPaused() const { return _paused; }
    virtual void setPaused(bool on) { _paused = on; }
    virtual bool getInView() const { return _in_view; }
    virtual void setInView(bool on) { _in_view = on; }

    void setSlotVisible(const std::string& slotName, bool visible);
    void resetSlotsVisible();
    // The hide count of a slot, 0 when it has none.
    int getSlotHideCount(const std::string& slotName) const;
    bool hasSlotHideEntry(const std::string& slotName) const { return _hide_counts.count(slotName) != 0; }
    void setSlotTexture(const std::string& slotName, const std::string& attachmentName, const std::string& path);
    // The texture page of an image file that this model made, null when none.
    engine::AtlasPage* getTexturePage(const std::string& path) const;
    std::size_t getTexturePageCount() const { return _texture_pages.size(); }
    bool replacPart(const char* skinName, const char* slotName);
    engine::Color4F setAttachmentsColor(int slotIndex, engine::SkeletonSkin* skin, const engine::Color4F& color);
    engine::Color4F setAttachmentsColorBySlotName(const std::string& slotName, const engine::Color4F& color);
    engine::Node* getNodeBySlot(const std::string& slotName, bool front);

protected:
    // Brings the slot nodes up to date with their slots and bones.
    void drawNode();

    bool _paused = false;
    bool _in_view = true;
    std::map<std::string, engine::AtlasPage*> _texture_pages;
    std::unordered_map<std::string, int> _hide_counts;
    std::map<std::string, std::pair<engine::SkeletonSlot*, engine::Node*>> _slot_nodes;
};
