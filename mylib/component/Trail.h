// A textured ribbon that follows a moving node and fades behind it: points sampled from the node's
// world position (or added by hand) live for a while, changing colour and width with age, and the
// ribbon through the live points is one batch of triangles in world space. The ring of points, the
// vertices and the indices are made once per segment count and filled in place every frame.
#pragma once

#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/texture.h"

class Trail : public engine::Node
{
public:
    struct TrackPoint {
        float age = 0;
        float half_width = 0;
        engine::Vec2 position;
        engine::Color4B color;
    };
    struct Vertex {
        float x = 0, y = 0, z = 0;
        engine::Color4B color;
        float u = 0, v = 0;
    };

    static Trail* createWithSegment(int segment, const std::string& textureFile);
    ~Trail() override;
    bool init() override;

    void setSegment(int segment);
    void setTexture(const std::string& file);
    void beginTrack();
    void endTrack() { _tracking = false; }
    void addTrackPointInWorld(const engine::Vec2& worldPos);
    void updateTargetTrack(float dt);
    void reset();

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

    virtual float getLifeTime() const { return _life_time; }
    virtual void setLifeTime(float seconds) { _life_time = seconds; }
    virtual const engine::Color4B& getStartColor() const { return _start_color; }
    virtual void setStartColor(const engine::Color4B& c) { _start_color = c; }
    virtual const engine::Color4B& getEndColor() const { return _end_color; }
    virtual void setEndColor(const engine::Color4B& c) { _end_color = c; }
    virtual float getStartWidth() const { return _start_width; }
    virtual void setStartWidth(float w) { _start_width = w; }
    virtual float getEndWidth() const { return _end_width; }
    virtual void setEndWidth(float w) { _end_width = w; }
    virtual float getTotalLength() const { return _total_length; }
    virtual void setTotalLength(float l) { _total_length = l; }
    virtual bool getAutoLength() const { return _auto_length; }
    virtual void setAutoLength(bool on) { _auto_length = on; }
    virtual float getLengthInterval() const { return _length_interval; }
    virtual void setLengthInterval(float l) { _length_interval = l; }
    virtual float getTimeInterval() const { return _time_interval; }
    virtual void setTimeInterval(float t) { _time_interval = t; }
    virtual bool getAutoRemove() const { return _auto_remove; }
    virtual void setAutoRemove(bool on) { _auto_remove = on; }

    int getCount() const { return _count; }
    int getLiveCount() const { return _live_count; }
    // The point i places after the oldest.
    const TrackPoint& getPoint(int i) const { return _points[std::size_t((_head + i) % _segment)]; }
    int getVertexCount() const { return _vertex_count; }
    int getIndexCount() const { return _index_count; }
    const std::vector<Vertex>& getVertices() const { return _vertex_data; }

private:
    void age(float dt);

    float _life_time = 1.0f;
    engine::Color4B _start_color = engine::Color4B(255, 255, 255, 255);
    engine::Color4B _end_color = engine::Color4B(255, 255, 255, 0);
    float _start_width = 80;
    float _end_width = 80;
    float _total_length = 0;
    bool _auto_length = true;
    float _length_interval = 0;
    float _time_interval = 0;
    bool _auto_remove = false;
    int _segment = 0;
    int _head = 0;
    int _count = 0;
    int _live_count = 0;
    bool _tracking = false;
    engine::Vec2 _last_world_pos;
    float _elapsed = 0;
    std::vector<TrackPoint> _points;
    engine::Texture2D* _texture = nullptr;
    std::vector<Vertex> _vertex_data;
    std::vector<uint16_t> _index_data;
    int _vertex_count = 0;
    int _index_count = 0;
};
