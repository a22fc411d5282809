#pragma once
#include <cstdint>

struct Player;

// A player's body placed around his eye and drawn: head, torso, arms, two
// legs and the held tool (and, in capture the flag, the enemy intel on his
// back); a dead player is one lying body. fog 1 fades the body into the fog
// with distance, 0 never. Tinted by the ground under him; leaves
// sprite_tint at that tint (0x7F7F7F after a held block).
void draw_player_model(Player* player, int32_t fog);

// A posed figure of a team for the team menu, turned by three angles, at a
// position in the menu camera's space.
void draw_menu_figure(int team, const float angles[3], const float position[3]);
