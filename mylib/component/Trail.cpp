/*
 * Records recent world positions and draws them as a textured ribbon that changes colour and width
 * with age. The points sit in a ring buffer that starts at _head with the oldest. Each update
 * samples the node's position, then ages the points and drops the expired ones; draw turns the
 * live ones into two vertices each. setSegment sizes the buffers that all of this relies on, so it
 * has to succeed before points are added.
 */
#include "mylib/component/Trail.h"

#include <cmath>

#include "engine/renderer.h"
#include "mylib/common/output.h"

namespace
{

// Two vertices a point must fit in 16-bit indices.
const int kMostSegments = 32767;

// Callers pass t from 0 to 1, which keeps the result within a byte: 200 to 100 at t = 0.25 gives
// 175.
uint8_t channel(uint8_t from, uint8_t to, float t)
{
    return from == to ? from : uint8_t(float(from) + (float(to) - float(from)) * t);
}

} // namespace

Trail* Trail::createWithSegment(int segment, const std::string& textureFile)
{
    auto* trail = new Trail();
    if (!trail->init()) {
        // Plain delete is right here because autorelease has not been called yet.
        delete trail;
        return nullptr;
    }
    trail->setSegment(segment);
    trail->setTexture(textureFile);
    trail->autorelease();
    return trail;
}

Trail::~Trail()
{
    engine::safeRelease(_texture);
}

bool Trail::init()
{
    if (!Node::init())
        return false;
    setContentSize(engine::Size());
    return true;
}

void Trail::setSegment(int segment)
{
    // At least two points are needed for one piece of ribbon. A refused value leaves the buffers
    // and recorded points as they were.
    MYLIB_CHECK_RETURN_VOID(segment >= 2 && segment <= kMostSegments);
    _segment = segment;
    _points.assign(std::size_t(segment), TrackPoint());
    // Room for the longest ribbon is set aside here, as draw writes by index and does not grow the
    // buffers: 4 points need 8 vertices and 3 * 6 = 18 indices.
    _vertex_data.assign(std::size_t(segment) * 2, Vertex());
    _index_data.assign(std::size_t(segment - 1) * 6, 0);
    _head = _count = _live_count = 0;
    _vertex_count = _index_count = 0;
}

void Trail::setTexture(const std::string& file)
{
    engine::assignRef(_texture, engine::TextureCache::getInstance()->addImage(file));
}

void Trail::beginTrack()
{
    _elapsed = 0;
    _tracking = true;
}

void Trail::reset()
{
    _count = 0;
    _live_count = 0;
    if (_auto_length)
        _total_length = 0;
}

void Trail::addTrackPointInWorld(const engine::Vec2& p)
{
    if (_segment < 2)
        return;
    if (_count > 0) {
        TrackPoint& newest = _points[std::size_t((_head + _count - 1) % _segment)];
        float d = std::hypot(p.x - newest.position.x, p.y - newest.position.y);
        if (_auto_length)
            _total_length += d;
        // A step shorter than the interval moves the newest point instead of adding one; that
        // point keeps its age, and the step still counts towards an automatic total length. With
        // an interval of 10, a step of (3, 4) moves the point and (6, 8) adds one.
        if (d < _length_interval) {
            newest.position = p;
            return;
        }
    }
    TrackPoint point;
    point.position = p;
    point.color = _start_color;
    point.half_width = 0.5f * _start_width;
    if (_count < _segment) {
        _points[std::size_t((_head + _count) % _segment)] = point;
        ++_count;
    } else {
        // When the ring is full the newest slot is reused, so the older points stay until they
        // expire.
        _points[std::size_t((_head + _count - 1) % _segment)] = point;
    }
}

void Trail::updateTargetTrack(float dt)
{
    if (!_tracking)
        return;
    _elapsed += dt;
    if (_elapsed < _time_interval)
        return;
    _elapsed = 0;
    engine::Vec2 p = convertToWorldSpace(engine::Vec2());
    if (std::hypot(p.x - _last_world_pos.x, p.y - _last_world_pos.y) >= 1) {
        _last_world_pos = p;
        addTrackPointInWorld(p);
    }
}

void Trail::age(float dt)
{
    _live_count = 0;
    int expired = 0;
    for (int i = 0; i < _count; ++i) {
        TrackPoint& point = _points[std::size_t((_head + i) % _segment)];
        point.age += dt;
        // Points are stored oldest first and age at the same pace, so the expired ones form a run
        // at the front. That is why moving _head past their number below removes exactly those.
        if (point.age >= _life_time) {
            ++expired;
            continue;
        }
        float t = _life_time > 0 ? point.age / _life_time : 1;
        point.color
            = engine::Color4B(channel(_start_color.r, _end_color.r, t), channel(_start_color.g, _end_color.g, t),
                channel(_start_color.b, _end_color.b, t), channel(_start_color.a, _end_color.a, t));
        point.half_width = _start_width == _end_width ? 0.5f * _start_width
                                                      : 0.5f * (_start_width + (_end_width - _start_width) * t);
        ++_live_count;
    }
    if (expired > 0 && _segment > 0) {
        _head = (_head + expired) % _segment;
        _count -= expired;
    }
}

void Trail::onEnter()
{
    Node::onEnter();
    scheduleUpdate();
}

void Trail::onExit()
{
    unscheduleUpdate();
    Node::onExit();
}

void Trail::update(float dt)
{
    // Sampling comes before ageing so that a point added now is counted as live and can be drawn
    // in this frame.
    updateTargetTrack(dt);
    age(dt);
    // An auto-removing trail also goes when it has not received a point yet. The extra reference
    // keeps the object alive while its parent lets go; nothing may touch members after release.
    if (_count == 0 && _auto_remove) {
        retain();
        removeFromParent();
        release();
    }
}

void Trail::draw(engine::Renderer* renderer, const engine::Mat4&, uint32_t)
{
    _vertex_count = _index_count = 0;
    if (_live_count < 2 || !_texture)
        return;
    int live = std::min(_live_count, _count);
    float length = 0;
    int k = 0;
    for (int c = live - 1; c >= 1; --c) {
        const TrackPoint& p = getPoint(c);
        const TrackPoint& q = getPoint(c - 1);
        engine::Vec2 dir(q.position.x - p.position.x, q.position.y - p.position.y);
        float len = std::hypot(dir.x, dir.y);
        // Two points in the same place have no direction; a zero normal avoids dividing by zero
        // and lets the vertices fall together.
        engine::Vec2 normal = len > 0 ? engine::Vec2(-dir.y / len, dir.x / len) : engine::Vec2();
        length += len;
        auto put = [this](int at, const engine::Vec2& v, const engine::Color4B& color, float u, float w) {
            Vertex& out = _vertex_data[std::size_t(at)];
            out.x = v.x;
            out.y = v.y;
            out.z = 0;
            out.color = color;
            out.u = u;
            out.v = w;
        };
        // The newest point has no earlier piece to share vertices with, so its pair is written
        // once, using the direction of the first piece.
        if (c == live - 1) {
            put(0, engine::Vec2(p.position.x + normal.x * p.half_width, p.position.y + normal.y * p.half_width),
                p.color, 1, 1);
            put(1, engine::Vec2(p.position.x - normal.x * p.half_width, p.position.y - normal.y * p.half_width),
                p.color, 1, 0);
        }
        // The texture runs from 1 at the newest point down towards the tail: 50 units along a
        // total length of 200 gives 0.75.
        float u = _total_length > 0 ? 1 - length / _total_length : 0;
        put(2 * k + 2, engine::Vec2(q.position.x + normal.x * q.half_width, q.position.y + normal.y * q.half_width),
            q.color, u, 1);
        put(2 * k + 3, engine::Vec2(q.position.x - normal.x * q.half_width, q.position.y - normal.y * q.half_width),
            q.color, u, 0);
        uint16_t base = uint16_t(2 * k);
        // Two triangles join this pair to the next; for k = 1 they are 2, 3, 4 and 4, 3, 5.
        uint16_t tri[6] = { base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 2), uint16_t(base + 1),
            uint16_t(base + 3) };
        for (int j = 0; j < 6; ++j)
            _index_data[std::size_t(6 * k + j)] = tri[j];
        ++k;
    }
    _vertex_count = 2 * live;
    _index_count = 6 * (live - 1);
    // The vertices are already in world space, so identity is passed; the node's own transform
    // would move them a second time.
    recordDraw(renderer, engine::Mat4::identity(),
        _texture->getPath() + " " + std::to_string(_vertex_count) + " " + std::to_string(_index_count));
}
