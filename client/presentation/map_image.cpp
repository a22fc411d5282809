#include "client/presentation/map_image.h"

// The map pictures come with the minimap and the full map; until then there
// is nothing to build.
void build_map_image()
{
}
