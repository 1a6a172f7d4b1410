/*
 * Carves a dungeon by growth. placeRect stamps walled rectangles on the character grid; makeRoom
 * and makeCorridor position them against an opening cell and append the wall strips where growth
 * may go on to m_exits; createFeature draws such a strip, attaches something there and opens the
 * wall. generate drives this, puts in the stairs and then turns the characters into digits. The
 * random choices all come from m_rng, so the order and number of draws decide which map a seed
 * gives.
 */
#include "src/control/MapGenerate.h"

#include <algorithm>

#include "mylib/common/output.h"

namespace
{

constexpr int kFeatureTries = 1000;

// Picks the characters that generate turns into '1'. A new floor character has to be added here,
// or it stays in the finished grid unchanged.
bool isWalkable(char c)
{
    switch (c) {
    case '+':
    case ',':
    case '-':
    case '.':
    case '<':
    case '>':
        return true;
    default:
        return false;
    }
}

} // namespace

MapGenerate::MapGenerate(int width, int height, uint32_t seed)
    : m_width(width > 0 ? width : 0)
    , m_height(height > 0 ? height : 0)
    , m_cells(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), ' ')
    , m_rng(seed)
{
    MYLIB_CHECK_LOG(width >= 0 && height >= 0);
}

// False when the first room does not fit or a staircase finds no room; running out of places to
// grow only ends the loop. One room is not enough, since each staircase uses up a room. After a
// success no cell is ' ' any more, so a second call on the same object returns false.
bool MapGenerate::generate(int maxFeatures)
{
    // Every feature covers at least three cells, and each adds at most three open exits.
    const size_t features = std::min(static_cast<size_t>(std::max(maxFeatures, 1)), m_cells.size() / 3 + 1);
    m_rooms.reserve(features);
    m_exits.reserve(3 * features + 1);
    // The value is dropped, but the draw advances m_rng; without it a seed would give a different
    // map.
    randomInt(4);

    // The centre cell becomes part of the top wall, with the room below it. On a grid 10 high the
    // room starts at row 6, so only a height of 3 leaves row 9 for the bottom wall.
    if (!makeRoom(m_width / 2, m_height / 2, South, false))
        return false;

    for (int i = 1; i < maxFeatures; ++i) {
        if (!createFeature())
            break;
    }

    if (!placeObject('<') || !placeObject('>'))
        return false;

    for (char& c : m_cells) {
        if (isWalkable(c))
            c = '1';
        else if (c == ' ' || c == '#')
            c = '0';
    }
    return true;
}

char MapGenerate::getTile(int x, int y) const
{
    // Outside reads the same as an empty cell, so a caller that needs the difference must test the
    // bounds itself, as placeRect does.
    if (!inside(x, y))
        return ' ';
    return m_cells[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
}

void MapGenerate::setTile(int x, int y, char c)
{
    MYLIB_CHECK_RETURN_VOID(inside(x, y));
    m_cells[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)] = c;
}

std::string MapGenerate::getText() const
{
    std::string text;
    text.reserve(m_cells.size() + static_cast<size_t>(m_height));
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x)
            text += getTile(x, y);
        text += '\n';
    }
    return text;
}

// (x, y) is the opening cell, and dir leads from it into the room, which is laid so that its wall
// passes through that cell. With dir South, x = 10 and width 5 the floor covers columns 8 to 12
// and starts at y + 1.
bool MapGenerate::makeRoom(int x, int y, Direction dir, bool exitOnEveryside)
{
    Rect room;
    room.width = randomInt(3, 6);
    room.height = randomInt(3, 6);

    switch (dir) {
    case North:
        room.x = x - room.width / 2;
        room.y = y - room.height;
        break;
    case South:
        room.x = x - room.width / 2;
        room.y = y + 1;
        break;
    case West:
        room.x = x - room.width;
        room.y = y - room.height / 2;
        break;
    case East:
        room.x = x + 1;
        room.y = y - room.height / 2;
        break;
    default:
        MYLIB_CHECK_RETURN(dir >= North && dir <= East, false);
    }

    if (!placeRect(room, '.'))
        return false;
    m_rooms.push_back(room);

    // The side a room is entered from already holds its door.
    if (dir != South || exitOnEveryside)
        m_exits.push_back(Rect { room.x, room.y - 1, room.width, 1 });
    if (dir != North || exitOnEveryside)
        m_exits.push_back(Rect { room.x, room.y + room.height, room.width, 1 });
    if (dir != East || exitOnEveryside)
        m_exits.push_back(Rect { room.x - 1, room.y, 1, room.height });
    if (dir != West || exitOnEveryside)
        m_exits.push_back(Rect { room.x + room.width, room.y, 1, room.height });
    return true;
}

// The shape is drawn independently of dir: a corridor either runs on from the opening or lies
// across it, with the opening at one of its two ends. Exits are put on long sides only.
bool MapGenerate::makeCorridor(int x, int y, Direction dir)
{
    MYLIB_CHECK_RETURN(dir >= North && dir <= East, false);

    Rect corridor;
    if (randomBool(0.5)) {
        corridor.width = randomInt(3, 6);
        corridor.height = 1;
        switch (dir) {
        case North:
        case South:
            corridor.y = dir == North ? y - 1 : y + 1;
            corridor.x = randomBool(0.5) ? x - corridor.width + 1 : x;
            break;
        case West:
            corridor.y = y;
            corridor.x = x - corridor.width;
            break;
        case East:
            corridor.y = y;
            corridor.x = x + 1;
            break;
        }
        if (!placeRect(corridor, ','))
            return false;
        if (dir != North)
            m_exits.push_back(Rect { corridor.x, corridor.y - 1, corridor.width, 1 });
        if (dir != South)
            m_exits.push_back(Rect { corridor.x, corridor.y + 1, corridor.width, 1 });
        return true;
    }

    corridor.width = 1;
    corridor.height = randomInt(3, 6);
    switch (dir) {
    case North:
        corridor.x = x;
        corridor.y = y - corridor.height;
        break;
    case South:
        corridor.x = x;
        corridor.y = y + 1;
        break;
    case West:
    case East:
        corridor.x = dir == West ? x - 1 : x + 1;
        corridor.y = randomBool(0.5) ? y - corridor.height + 1 : y;
        break;
    }
    if (!placeRect(corridor, ','))
        return false;
    if (dir != West)
        m_exits.push_back(Rect { corridor.x - 1, corridor.y, 1, corridor.height });
    if (dir != East)
        m_exits.push_back(Rect { corridor.x + 1, corridor.y, 1, corridor.height });
    return true;
}

bool MapGenerate::createFeature()
{
    for (int i = 0; i < kFeatureTries; ++i) {
        if (m_exits.empty())
            return false;

        const size_t index = static_cast<size_t>(randomInt(static_cast<int>(m_exits.size())));
        // A copy, because a successful createFeature appends to m_exits and may move its storage.
        // Appending leaves index valid for the erase, which removes the whole strip, so a strip is
        // opened at most once.
        const Rect exit = m_exits[index];
        const int x = randomInt(exit.x, exit.x + exit.width - 1);
        const int y = randomInt(exit.y, exit.y + exit.height - 1);

        for (int dir = North; dir <= East; ++dir) {
            if (createFeature(x, y, static_cast<Direction>(dir))) {
                m_exits.erase(m_exits.begin() + static_cast<std::ptrdiff_t>(index));
                return true;
            }
        }
    }
    return false;
}

bool MapGenerate::createFeature(int x, int y, Direction dir)
{
    int behindX = x;
    int behindY = y;
    switch (dir) {
    case North:
        ++behindY;
        break;
    case South:
        --behindY;
        break;
    case West:
        ++behindX;
        break;
    case East:
        --behindX;
        break;
    default:
        MYLIB_CHECK_RETURN(dir >= North && dir <= East, false);
    }

    if (!inside(behindX, behindY))
        return false;
    // The cell opposite to dir must be room or corridor floor; this rejects the directions in
    // which the opening would lead from nothing. A door '+' does not count as floor.
    const char behind = getTile(behindX, behindY);
    if (behind != '.' && behind != ',')
        return false;

    if (randomInt(100) > 49) {
        if (!makeCorridor(x, y, dir))
            return false;
        // The opening is cut after the corridor is placed, because placeRect writes its walls over
        // this cell. Corridor to corridor joins without a door; a room on either side gets '+'.
        setTile(x, y, behind == '.' ? '+' : ',');
        return true;
    }

    if (!makeRoom(x, y, dir, false))
        return false;
    setTile(x, y, '+');
    return true;
}

bool MapGenerate::placeRect(const Rect& rect, char c)
{
    MYLIB_CHECK_RETURN(rect.width > 0 && rect.height > 0, false);

    // right and bottom are the column and row of the far walls, computed in 64 bits so that the
    // sum cannot overflow. x = 1 with width 3 puts the wall in column 4, so the grid needs at
    // least 5 columns.
    const int64_t right = static_cast<int64_t>(rect.x) + rect.width;
    const int64_t bottom = static_cast<int64_t>(rect.y) + rect.height;
    if (rect.x < 1 || rect.y < 1 || right >= m_width || bottom >= m_height)
        return false;

    // Only the inside must be empty; walls may fall on walls already there. Floor placed here has
    // filled cells all round, so an empty inside cannot have old floor under its new wall.
    for (int y = rect.y; y < bottom; ++y) {
        for (int x = rect.x; x < right; ++x) {
            if (getTile(x, y) != ' ')
                return false;
        }
    }

    for (int y = rect.y - 1; y <= bottom; ++y) {
        for (int x = rect.x - 1; x <= right; ++x) {
            const bool border = x == rect.x - 1 || y == rect.y - 1 || x == right || y == bottom;
            setTile(x, y, border ? '#' : c);
        }
    }
    return true;
}

bool MapGenerate::placeObject(char c)
{
    MYLIB_CHECK_RETURN(!m_rooms.empty(), false);

    const size_t index = static_cast<size_t>(randomInt(static_cast<int>(m_rooms.size())));
    const Rect room = m_rooms[index];
    // Keeps one floor cell away from the walls, and so from the doors: width 3 leaves the middle
    // column, width 6 leaves four.
    const int x = room.x + 1 + randomInt(room.width - 2);
    const int y = room.y + 1 + randomInt(room.height - 2);

    if (!inside(x, y) || getTile(x, y) != '.')
        return false;
    setTile(x, y, c);
    // Removing the room forces the next staircase into another one.
    m_rooms.erase(m_rooms.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

int MapGenerate::randomInt(int n)
{
    MYLIB_CHECK_RETURN(n > 0, 0);
    return randomInt(0, n - 1);
}

int MapGenerate::randomInt(int a, int b)
{
    MYLIB_CHECK_RETURN(a <= b, a);
    // The distribution is made anew for each call, so no state is kept outside m_rng. Its mapping
    // is left to the standard library, so another library may give another map for the same seed.
    return std::uniform_int_distribution<int>(a, b)(m_rng);
}

bool MapGenerate::randomBool(double p)
{
    // 27 high bits of one draw and 26 of the next make the 53 bits of a double in [0, 1).
    const uint64_t high = m_rng() >> 5;
    const uint64_t low = m_rng() >> 6;
    const double unit = static_cast<double>((high << 26) | low) / 9007199254740992.0;
    return unit < p;
}
