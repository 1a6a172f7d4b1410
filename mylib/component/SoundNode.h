// The node a layout places to describe a sound: the sound file's name (under "media/sound/"), its
// loop flag and a pitch drawn once from a range. It plays nothing itself: a view plays it through
// its sound slots, once for a plain sound and only the first time for a looping one.
#pragma once

#include <string>

#include "engine/layoutreader.h"
#include "engine/node.h"

class SoundNode : public engine::Node, public engine::MemberAssigner
{
public:
    static SoundNode* create();
    ~SoundNode() override;

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    bool onAssignCustomProperty(engine::Ref* target, const std::string& name, const engine::Value& value) override;

    virtual const std::string& getSoundName() const { return _sound_name; }
    virtual void setSoundName(const std::string& name) { _sound_name = name; }
    virtual bool getLoop() const { return _loop; }
    virtual void setLoop(bool loop) { _loop = loop; }
    virtual float getRate() const { return _rate; }
    virtual void setRate(float rate) { _rate = rate; }
    virtual bool getIsLoaded() const { return _is_loaded; }
    virtual void setIsLoaded(bool loaded) { _is_loaded = loaded; }
    virtual int getSid() const { return _sid; }
    virtual void setSid(int sid) { _sid = sid; }
    // The weight of the sound by the kind its name tells ("Uia" 100 ... "Minionb" 30, else 0).
    int getSoundPriority() const;

private:
    std::string _sound_name;
    bool _loop = false;
    float _rate = 0;
    bool _is_loaded = false;
    int _sid = 0;
};

class SoundNodeLoader : public engine::NodeLoader
{
public:
    static SoundNodeLoader* create();
    engine::Node* createNode(engine::Node* parent, engine::LayoutReader* reader) override;
};
