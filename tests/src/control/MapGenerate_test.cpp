/*
 * Generates maps from fixed seeds and checks the grid text they return. Each seed is run twice:
 * once through generate(), which leaves only '0' and '1', and once through buildUnreduced(), which
 * takes the same steps but keeps the staircases and doors visible. Positions found in the
 * unreduced text are then used on the reduced one, which works only while both runs draw the same
 * random numbers in the same order. The remaining tests cover failing generation, picks from an
 * empty map and one grid pinned character by character.
 */
#include "src/control/MapGenerate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <queue>
#include <string>
#include <vector>

namespace
{

// The same steps as generate(), through the public operations, stopping before the cells are
// reduced to '0' and '1' so that rooms, doors and staircases can still be told apart.
bool buildUnreduced(MapGenerate& map, int maxFeatures)
{
    // The value is dropped, but the draw moves the map's random sequence on by one. Without it the
    // later picks would no longer match those of generate() for the same seed.
    map.randomInt(4);
    if (!map.makeRoom(map.getWidth() / 2, map.getHeight() / 2, MapGenerate::South, false))
        return false;
    // The first room counts as feature one, so a limit of 8 allows at most seven more, and a limit
    // of 1 or INT_MIN allows none.
    for (int i = 1; i < maxFeatures; ++i) {
        if (!map.createFeature())
            break;
    }
    // '<' goes first and '>' is tried only if that worked, so a failed second pick leaves a lone
    // '<' in the grid.
    return map.placeObject('<') && map.placeObject('>');
}

// Turns unreduced text into what generate() should leave: walls and blanks become '0', everything
// else but the line breaks becomes '1'. For example "#.+ " becomes "0110". Doors and staircases
// thus count as walkable.
std::string reduce(std::string text)
{
    for (char& c : text) {
        if (c == '#' || c == ' ')
            c = '0';
        else if (c != '\n')
            c = '1';
    }
    return text;
}

// Rows of a text as getText() writes it.
std::vector<std::string> rowsOf(const std::string& text)
{
    std::vector<std::string> rows;
    size_t start = 0;
    // A row counts only once its line break is found, so "ab\ncd\n" gives two rows and no empty
    // third one.
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        rows.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return rows;
}

bool findCell(const std::vector<std::string>& rows, char c, int& x, int& y)
{
    for (y = 0; y < static_cast<int>(rows.size()); ++y) {
        // When the character is missing, npos turns into -1 in the cast, which the sign test below
        // relies on.
        x = static_cast<int>(rows[y].find(c));
        if (x >= 0)
            return true;
    }
    return false;
}

// 4-connected flood fill over the cells whose character is in `passable`; reached cells become '*'.
std::vector<std::string> flood(std::vector<std::string> rows, int x, int y, const std::string& passable)
{
    std::queue<std::pair<int, int>> open;
    open.push({ x, y });
    // The start is marked without asking whether it is passable, so a fill can begin on '<'
    // although ".>" does not contain it.
    rows[y][x] = '*';
    const int dx[] = { 1, -1, 0, 0 };
    const int dy[] = { 0, 0, 1, -1 };
    while (!open.empty()) {
        const auto [cx, cy] = open.front();
        open.pop();
        for (int d = 0; d < 4; ++d) {
            const int nx = cx + dx[d];
            const int ny = cy + dy[d];
            // The row is checked before rows[ny] is read for its width.
            if (ny < 0 || ny >= static_cast<int>(rows.size()) || nx < 0 || nx >= static_cast<int>(rows[ny].size()))
                continue;
            if (passable.find(rows[ny][nx]) == std::string::npos)
                continue;
            // Marking a cell when it is queued, not when it is taken out, keeps it from being
            // queued twice, since '*' is in neither passable set used here.
            rows[ny][nx] = '*';
            open.push({ nx, ny });
        }
    }
    return rows;
}

} // namespace

TEST(MapGenerateTest, GeneratedGridsKeepTheirInvariants)
{
    struct Case {
        uint32_t seed;
        int width;
        int height;
        int maxFeatures;
    };
    const Case cases[] = {
        { 1, 40, 30, 30 },
        { 7, 80, 25, 100 },
        { 2, 20, 12, 10 },
        { 2024, 60, 60, 1000 },
        // Growth stops when the grid is full, however many features are asked for.
        { 5, 50, 40, INT_MAX },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + ", " + std::to_string(c.width) + "x" + std::to_string(c.height)
            + ", " + std::to_string(c.maxFeatures) + " features");

        MapGenerate map(c.width, c.height, c.seed);
        ASSERT_TRUE(map.generate(c.maxFeatures));
        const std::vector<std::string> rows = rowsOf(map.getText());
        ASSERT_EQ(static_cast<int>(rows.size()), c.height);

        int ones = 0;
        for (int y = 0; y < c.height; ++y) {
            ASSERT_EQ(static_cast<int>(rows[y].size()), c.width);
            for (int x = 0; x < c.width; ++x) {
                const char cell = rows[y][x];
                ASSERT_TRUE(cell == '0' || cell == '1') << "cell (" << x << ", " << y << ")";
                const bool border = x == 0 || y == 0 || x == c.width - 1 || y == c.height - 1;
                EXPECT_FALSE(border && cell == '1') << "walkable border cell (" << x << ", " << y << ")";
                ones += cell == '1';
            }
        }

        MapGenerate unreduced(c.width, c.height, c.seed);
        ASSERT_TRUE(buildUnreduced(unreduced, c.maxFeatures));
        const std::string before = unreduced.getText();
        // Both maps have the same seed, so any difference means that generate() and the public
        // steps have drifted apart.
        EXPECT_EQ(reduce(before), map.getText());

        const std::vector<std::string> beforeRows = rowsOf(before);
        int upX = 0, upY = 0, downX = 0, downY = 0;
        ASSERT_TRUE(findCell(beforeRows, '<', upX, upY));
        ASSERT_TRUE(findCell(beforeRows, '>', downX, downY));
        EXPECT_EQ(std::count(before.begin(), before.end(), '<'), 1);
        EXPECT_EQ(std::count(before.begin(), before.end(), '>'), 1);
        // Rooms are walled apart, so a fill over room floor from one staircase stays in its room.
        EXPECT_NE(flood(beforeRows, upX, upY, ".>")[downY][downX], '*');

        // Reduction keeps every cell in place, so the staircase positions from the unreduced grid
        // still hold here, where both cells read '1'.
        const std::vector<std::string> reached = flood(rows, upX, upY, "1");
        EXPECT_EQ(reached[downY][downX], '*');
        int reachedCount = 0;
        for (const std::string& row : reached)
            reachedCount += static_cast<int>(std::count(row.begin(), row.end(), '*'));
        // The fill marks only cells that were '1', so equal counts mean that all walkable cells
        // form one connected area.
        EXPECT_EQ(reachedCount, ones) << "walkable cells cut off from the staircases";
    }
}

TEST(MapGenerateTest, GenerateFailsWithoutTwoRooms)
{
    struct Case {
        const char* name;
        int width;
        int height;
        int maxFeatures;
        long upStairs; // left in the unreduced grid
    };
    // The first grid cannot hold a room, so no staircase is placed. In the other two the single
    // room takes '<' and leaves no place for '>'.
    const Case cases[] = {
        { "grid too small for the first room", 5, 5, 10, 0 },
        { "only the first room", 40, 30, 1, 1 },
        { "lowest feature count", 40, 30, INT_MIN, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapGenerate map(c.width, c.height, 3);
        EXPECT_FALSE(map.generate(c.maxFeatures));
        const std::string text = map.getText();
        EXPECT_EQ(text.find_first_of("01"), std::string::npos) << "the cells were reduced after a failure";
        EXPECT_EQ(std::count(text.begin(), text.end(), '<'), c.upStairs);
        EXPECT_EQ(text.find('>'), std::string::npos);
    }
}

TEST(MapGenerateTest, PicksFromEmptyListsFailCleanly)
{
    MapGenerate map(20, 20, 9);
    EXPECT_FALSE(map.createFeature());
    EXPECT_FALSE(map.placeObject('<'));
    EXPECT_EQ(map.randomInt(0), 0);
    // A range whose upper end lies below its lower end gives the lower end.
    EXPECT_EQ(map.randomInt(5, 4), 5);
    // The failed calls must leave every cell blank.
    EXPECT_EQ(map.getText().find_first_not_of(" \n"), std::string::npos);
}

TEST(MapGenerateTest, SmallGridMatchesItsPicture)
{
    // Rows are 24 characters wide and there are 14 of them, matching the size given to the map.
    // The picture also depends on the seed and on the order of random draws, so adding or moving a
    // draw in the generator changes it.
    const char* const picture[] = {
        "             ######     ", //
        "             #....#     ", //
        "             #....#     ", //
        "             #....######", //
        "             #....#....#", //
        "        ###  #....+..>.#", //
        "        #,#  #....#....#", //
        "        #,######+#######", //
        "        #,+...#...#     ", //
        "        ###.<.+...######", //
        "          #...#...+,,,,#", //
        "          ##+######,####", //
        "           #,,,,,,#,,,# ", //
        "           ############ ", //
    };
    std::string expected;
    for (const char* row : picture)
        expected += std::string(row) + "\n";

    MapGenerate unreduced(24, 14, 11);
    ASSERT_TRUE(buildUnreduced(unreduced, 8));
    EXPECT_EQ(unreduced.getText(), expected);

    MapGenerate map(24, 14, 11);
    ASSERT_TRUE(map.generate(8));
    EXPECT_EQ(map.getText(), reduce(expected));
}
