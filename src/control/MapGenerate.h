// A stand-alone room-and-corridor generator: grows rooms and corridors from a first room in the
// middle of a character grid, places an up and a down staircase in two different rooms, and ends
// with a grid of '1' (walkable) and '0' (blocked). The object owns its cells, rooms, exits and its
// own Mersenne Twister seeded at construction; it never touches the floor model or the shared
// random source, and every loop in it is bounded.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

class MapGenerate
{
public:
    struct Rect {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
    };

    enum Direction {
        North = 0,
        South = 1,
        West = 2,
        East = 3,
    };

    // Every cell starts empty (' '); a negative size counts as 0.
    MapGenerate(int width, int height, uint32_t seed);

    // Grows up to maxFeatures features (the first room included) and places both staircases.
    bool generate(int maxFeatures);

    char getTile(int x, int y) const;
    void setTile(int x, int y, char c);

    // The cells row by row, each row ended by '\n'.
    std::string getText() const;
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }

    bool makeRoom(int x, int y, Direction dir, bool exitOnEveryside);
    bool makeCorridor(int x, int y, Direction dir);
    bool createFeature();
    bool createFeature(int x, int y, Direction dir);
    bool placeRect(const Rect& rect, char c);
    bool placeObject(char c);

    // Uniform in 0 .. n - 1; 0 (and a check failure) when n is not positive.
    int randomInt(int n);
    // Uniform in a .. b; a (and a check failure) when b < a.
    int randomInt(int a, int b);
    bool randomBool(double p);

private:
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    int m_width = 0;
    int m_height = 0;
    std::vector<char> m_cells;
    std::vector<Rect> m_rooms;
    std::vector<Rect> m_exits;
    std::mt19937 m_rng;
};
