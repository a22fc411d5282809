#pragma once
// The reports that carry a living player's state: position, view direction,
// keys, tool, block colour, reload requests and an administrator's fog
// colour; and the WorldUpdate that tells every joined player where
// everybody is. Each handler gets the sender's slot and his message, read
// and checked; what it passes on carries the sender's slot in byte 1.
#include "shared/messages.h"

// A view vector is taken only when it is at least this long; honest
// clients send unit vectors.
constexpr float MIN_FORWARD_LENGTH = 1e-4f;
// A unit view vector with less horizontal length gives no strafe
// direction; honest clients keep it far above this.
constexpr float MIN_FORWARD_HORIZONTAL = 1e-4f;
// How far a reported position may lie from the server's on each axis.
constexpr float POSITION_TOLERANCE = 3.0f;

void handle_position_data(int slot, const PositionData* message);
void handle_orientation_data(int slot, const OrientationData* message);
void handle_input_data(int slot, InputData* message);
void handle_set_tool(int slot, SetTool* message);
void handle_color_message(int slot, ColorMessage* message); // BlockColor and FogColor
void handle_weapon_reload(int slot, WeaponReload* message);

// Position and forward of every living player, zeros for every other slot,
// to every joined player.
void send_world_update();
