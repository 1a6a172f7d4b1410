// A running world for the fuzz targets that read floors: the shipped tables and scripts loaded once
// per process (behind the scratch folder in the search paths), and the controller with its player
// and floor. The world lives until the process ends; each input leaves the floor cleared.
#pragma once

class GameMap;

namespace fuzz
{

// The controller's floor, the world made on the first call (inside an input, so under the fixed seams).
GameMap* worldFloor();
// Every monster and map object of the floor stands on a tile inside the grid that names it.
void checkFloorBookkeeping(const GameMap& floor);

} // namespace fuzz
