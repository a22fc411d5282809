#include "client/presentation/player_models.h"

// The players' bodies come with the player model drawing; until then the
// team menu shows no figures.
void draw_menu_figure(int, const float*, const float*)
{
}
