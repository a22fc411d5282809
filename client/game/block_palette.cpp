#include "client/game/block_palette.h"

// The palette comes with the block colours; until then there is none.
void build_palette()
{
}
