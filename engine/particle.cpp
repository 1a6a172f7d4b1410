/*
 * Records draws for particle systems while they are active. For the 2D system, onEnter schedules
 * update, which adds up time until the duration is reached; onExit unschedules it, so elapsed time
 * stands still outside the scene. The 3D system has no clock here, and its state alone decides
 * whether draw records.
 */
#include "engine/particle.h"

#include "engine/fileutils.h"
#include "engine/log.h"

namespace engine
{

ParticleSystem* ParticleSystem::create()
{
    return createWithInit<ParticleSystem>();
}

ParticleSystem* ParticleSystem::create(const std::string& file)
{
    if (!FileUtils::getInstance()->isFileExist(file)) {
        log(LOG_ERROR, LOG_LOAD_FAILED, "particle file '%s' not found", file.c_str());
        return nullptr;
    }
    ParticleSystem* system = create();
    system->_file = file;
    return system;
}

bool ParticleSystem::init()
{
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void ParticleSystem::resetSystem()
{
    _active = true;
    _elapsed = 0;
}

void ParticleSystem::stopSystem()
{
    _active = false;
}

Value ParticleSystem::getSetting(const std::string& name) const
{
    auto it = _settings.find(name);
    // An unknown name gives a default Value, and the map is left without a new entry.
    return it == _settings.end() ? Value() : it->second;
}

void ParticleSystem::onEnter()
{
    Node::onEnter();
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit()
{
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::update(float dt)
{
    if (!_active || _duration == DURATION_INFINITY)
        return;
    // With a duration of 2 and steps of 0.5, the fourth update reaches 2 and stops the system.
    _elapsed += dt;
    if (_elapsed >= _duration) {
        stopSystem();
        if (_auto_remove) {
            // The parent may hold the last reference, so this extra one keeps the object alive
            // until removeFromParent has returned.
            retain();
            removeFromParent();
            release();
        }
    }
}

void ParticleSystem::draw(Renderer* renderer, const Mat4& transform, uint32_t)
{
    if (_active)
        recordDraw(renderer, transform, _file);
}

ParticleSystem3D* ParticleSystem3D::create()
{
    return createWithInit<ParticleSystem3D>();
}

bool ParticleSystem3D::initWithFilePath(const std::string& file)
{
    if (!FileUtils::getInstance()->isFileExist(file)) {
        log(LOG_ERROR, LOG_LOAD_FAILED, "particle file '%s' not found", file.c_str());
        return false;
    }
    // The state stays STOP, so nothing is drawn before startParticleSystem.
    _file = file;
    return true;
}

void ParticleSystem3D::draw(Renderer* renderer, const Mat4& transform, uint32_t)
{
    if (_state == State::RUNNING)
        recordDraw(renderer, transform, _file);
}

} // namespace engine
