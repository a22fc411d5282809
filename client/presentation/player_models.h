#pragma once

// A posed figure of a team for the team menu, turned by three angles, at a
// position in the menu camera's space.
void draw_menu_figure(int team, const float angles[3], const float position[3]);
