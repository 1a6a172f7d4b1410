// Plain value types of positions, sizes, rectangles and colours. Rectangles whose edges touch count
// as intersecting; a rectangle contains the points of its edges.
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

// A point or an offset in floats. Comparison is exact, with no tolerance, so results reached by
// different arithmetic can differ in the last bit and count as unequal. Division does not check
// for a zero divisor.
struct Vec2 {
    float x = 0;
    float y = 0;

    Vec2() = default;
    Vec2(float ax, float ay) : x(ax), y(ay) {}

    Vec2 operator+(const Vec2& o) const { return Vec2(x + o.x, y + o.y); }
    Vec2 operator-(const Vec2& o) const { return Vec2(x - o.x, y - o.y); }
    Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    Vec2 getNormalized() const
    {
        // A zero vector has no direction and comes back as it is instead of being divided by 0;
        // (3, 4) has length 5 and gives (0.6, 0.8).
        float l = length();
        return l == 0 ? *this : Vec2(x / l, y / l);
    }
};

struct Size {
    float width = 0;
    float height = 0;

    Size() = default;
    Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
};

// The origin is the corner with the smallest x and y as long as the size is not negative. Nothing
// here normalises a negative size, which would put the maximum below the minimum.
struct Rect {
    Vec2 origin;
    Size size;

    Rect() = default;
    Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMidX() const { return origin.x + size.width / 2; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidY() const { return origin.y + size.height / 2; }

    bool containsPoint(const Vec2& p) const
    {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    bool intersectsRect(const Rect& r) const
    {
        // Looks for a gap on either axis and negates the answer. The comparisons are strict, so
        // spans from 0 to 10 and from 10 to 15 still meet at 10.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    // The smallest rectangle holding both.
    Rect unionWithRect(const Rect& r) const
    {
        // A default rectangle is not left out: it counts as the point (0, 0) and stretches the
        // result to there. (5, 5, 10, 10) with (20, 0, 5, 5) gives (5, 0, 20, 15).
        float minX = std::fmin(getMinX(), r.getMinX()), minY = std::fmin(getMinY(), r.getMinY());
        float maxX = std::fmax(getMaxX(), r.getMaxX()), maxY = std::fmax(getMaxY(), r.getMaxY());
        return Rect(minX, minY, maxX - minX, maxY - minY);
    }
};

struct Color3B {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    Color3B() = default;
    Color3B(uint8_t ar, uint8_t ag, uint8_t ab) : r(ar), g(ag), b(ab) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }

    static const Color3B WHITE;
    static const Color3B BLACK;
};

inline const Color3B Color3B::WHITE(255, 255, 255);
inline const Color3B Color3B::BLACK(0, 0, 0);

struct Color4B {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    Color4B() = default;
    Color4B(uint8_t ar, uint8_t ag, uint8_t ab, uint8_t aa) : r(ar), g(ag), b(ab), a(aa) {}
    // Explicit, so a Color3B never turns into an opaque colour unasked. The alpha is 255 here,
    // while a default Color4B has alpha 0.
    explicit Color4B(const Color3B& c, uint8_t aa = 255) : r(c.r), g(c.g), b(c.b), a(aa) {}
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4B& o) const { return !(*this == o); }
};

struct Color4F {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;

    Color4F() = default;
    Color4F(float ar, float ag, float ab, float aa) : r(ar), g(ag), b(ab), a(aa) {}
    // Maps bytes 0 to 255 onto 0 to 1, so 51 becomes 0.2. The alpha is taken as given, already on
    // that scale, and nothing is clamped.
    explicit Color4F(const Color3B& c, float aa = 1.0f) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(aa) {}
    bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

}  // namespace engine
