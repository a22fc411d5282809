#pragma once
// The reported hits on players, and the two voluntary deaths: changing team
// and changing weapon. Each handler gets the sender's slot and his message,
// read and checked by the message table.
#include "shared/messages.h"
#include "shared/player.h"

// How far off the shooter's line of sight, across and up or down, the aim
// point of the hit part may lie.
constexpr float HIT_AIM_TOLERANCE = 2.0f;
// How far apart in x and in y shooter and victim may stand.
constexpr float HIT_RANGE = 128.0f;
constexpr int32_t MELEE_DAMAGE = 100;

// A Hit from a living shooter who holds the trigger, on a living victim of
// the other team (or a team-mate within a second of his removing a block on
// his own half), within range and under his aim; a blow of the spade needs
// the spade in hand. Anything else is ignored without a reply.
void handle_hit(int slot, const HitReport* message);

// 1 when the shooter's aim covers the victim's part: its aim point (the
// victim's eye, lowered for the lower parts) lies in front of him within
// HIT_AIM_TOLERANCE of his line of sight.
int check_hit_aim(const Player& victim, const Player& shooter, int32_t part);

// A joined player changes team or weapon: he dies first when alive, then
// has the new value for his next spawn.
void handle_change_team(int slot, const ChangeTeam* message);
void handle_change_weapon(int slot, const ChangeWeapon* message);
