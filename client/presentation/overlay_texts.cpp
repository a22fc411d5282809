#include "client/presentation/overlay_texts.h"

// The overlay texts come with their own drawing; until then the menus show
// without them.

void draw_controls_help(int, int)
{
}

void draw_score_column(int, int, int, int, int, int)
{
}

void draw_team_scores(int, int)
{
}

void draw_center_text(const char*, Surface*)
{
}
