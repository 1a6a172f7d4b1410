// The node a layout places to show a skeletal animation: it makes its skeleton child from the
// layout's "file" property (skeleton and atlas names), keeps a default animation, a list of further
// ones, a skin and a loop flag, and plays them on request. Properties given before "file" are kept
// and applied when the skeleton is made. Views hold up to three of these in their spine slots.
#pragma once

#include <string>
#include <vector>

#include "engine/layoutreader.h"
#include "engine/skeleton.h"

class SpineNode : public engine::Node, public engine::MemberAssigner
{
public:
    static SpineNode* create();
    ~SpineNode() override;

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    bool onAssignCustomProperty(engine::Ref* target, const std::string& name, const engine::Value& value) override;

    virtual std::vector<std::string> getAnims() const { return _anims; }
    virtual void setAnims(const std::vector<std::string>& anims) { _anims = anims; }
    virtual const std::string& getDefAnim() const { return _def_anim; }
    virtual void setDefAnim(const std::string& anim) { _def_anim = anim; }
    virtual bool getLoop() const { return _loop; }
    virtual void setLoop(bool loop) { _loop = loop; }
    virtual const std::string& getSpName() const { return _sp_name; }
    virtual void setSpName(const std::string& name) { _sp_name = name; }
    virtual const std::string& getSkin() const { return _skin; }
    virtual void setSkin(const std::string& skin) { _skin = skin; }

    engine::SkeletonAnimation* getSpine() const;
    // Plays one animation from the setup pose; a time scale of 0 or less keeps the current one.
    void spineAnimate(int track, const std::string& anim, bool loop, float timeScale);
    // Queues all but the last on track 0 and the last on `track` with the loop flag.
    void spineAnimates(int track, const std::vector<std::string>& anims, bool loop, float timeScale);
    void updateSpine(engine::SkeletonAnimation* skeleton);

private:
    std::vector<std::string> _anims;
    std::string _def_anim;
    bool _loop = false;
    std::string _sp_name = "spname";
    std::string _skin;
};

class SpineNodeLoader : public engine::NodeLoader
{
public:
    static SpineNodeLoader* create();
    engine::Node* createNode(engine::Node* parent, engine::LayoutReader* reader) override;
};

// A plain node with a skeleton child named "spine", set up by its own properties. No layout class
// name is registered for it.
class SpineLoader : public engine::NodeLoader
{
public:
    static SpineLoader* create();
    engine::Node* createNode(engine::Node* parent, engine::LayoutReader* reader) override;
    void onHandlePropTypeString(engine::Node* node, engine::Node* parent, const std::string& name,
        const std::string& value, engine::LayoutReader* reader) override;
};
