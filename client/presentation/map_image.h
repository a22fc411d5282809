#pragma once

// The 512 x 512 top view of the map for the minimap and the full map,
// rebuilt from the current map.
void build_map_image();
