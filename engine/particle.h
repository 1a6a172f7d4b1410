// Particle systems as state: nothing is simulated. A 2D system runs for its duration (-1: for ever)
// from resetSystem and then stops by itself, counting time only while it is in the running scene;
// it keeps its position type, its cull size and the settings its file or layout gave. The 3D
// system (the particle universe kind) keeps its file and a running, stopped or paused state.
#pragma once

#include <map>
#include <string>

#include "engine/node.h"
#include "engine/variant.h"

namespace engine
{

class ParticleSystem : public Node
{
public:
    enum class PositionType { FREE = 0, RELATIVE = 1, GROUPED = 2 };
    static const int DURATION_INFINITY = -1;

    static ParticleSystem* create();
    // A system made from a particle file; null when the file does not exist.
    static ParticleSystem* create(const std::string& file);
    bool init() override;

    void resetSystem();
    void stopSystem();
    bool isActive() const { return _active; }
    float getElapsed() const { return _elapsed; }
    void setDuration(float seconds) { _duration = seconds; }
    float getDuration() const { return _duration; }
    void setPositionType(PositionType type) { _position_type = type; }
    PositionType getPositionType() const { return _position_type; }
    void setCullSize(const Size& size) { _cull_size = size; }
    const Size& getCullSize() const { return _cull_size; }
    void setTotalParticles(int count) { _total_particles = count; }
    int getTotalParticles() const { return _total_particles; }
    void setAutoRemoveOnFinish(bool on) { _auto_remove = on; }
    bool isAutoRemoveOnFinish() const { return _auto_remove; }
    const std::string& getFile() const { return _file; }
    void setFile(const std::string& file) { _file = file; }
    void setTextureFile(const std::string& file) { _texture_file = file; }
    const std::string& getTextureFile() const { return _texture_file; }
    // Any other setting of the file or layout, by name.
    void setSetting(const std::string& name, const Value& value) { _settings[name] = value; }
    Value getSetting(const std::string& name) const;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

private:
    bool _active = true;
    float _elapsed = 0;
    float _duration = DURATION_INFINITY;
    PositionType _position_type = PositionType::FREE;
    Size _cull_size;
    int _total_particles = 0;
    bool _auto_remove = false;
    std::string _file;
    std::string _texture_file;
    std::map<std::string, Value> _settings;
};

class ParticleSystem3D : public Node
{
public:
    enum class State { RUNNING, STOP, PAUSE };
    static ParticleSystem3D* create();
    // Reads the system from a particle file; false when the file does not exist.
    bool initWithFilePath(const std::string& file);
    void startParticleSystem() { _state = State::RUNNING; }
    void stopParticleSystem() { _state = State::STOP; }
    void pauseParticleSystem()
    {
        if (_state == State::RUNNING)
            _state = State::PAUSE;
    }
    void resumeParticleSystem()
    {
        if (_state == State::PAUSE)
            _state = State::RUNNING;
    }
    State getState() const { return _state; }
    const std::string& getFile() const { return _file; }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

private:
    State _state = State::STOP;
    std::string _file;
};

} // namespace engine
