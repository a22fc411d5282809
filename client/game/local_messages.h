#pragma once
#include <cstdint>

// Every message the local player sends to the server, each as one packet of
// its exact length with the delivery flag of the message table. The player
// byte is the local slot (the server overwrites it with the sender's slot in
// any case). Nothing is sent while there is no local slot or no connection.

// The eight input flags of the local player, each flag's lowest bit.
void send_input_data();

void send_position_data(const float position[3]);
void send_orientation_data(const float forward[3]);

// A player the local player's shot or spade blow hit, and where.
void send_hit(int32_t victim, int32_t part);

void send_block_action(int32_t action, const int32_t cell[3]);

// fuse: the seconds the grenade has left; position and velocity as thrown.
void send_grenade_throw(float fuse, const float position[3], const float velocity[3]);

// A typed chat line (without its cursor): "/fog r g b" (three integers)
// goes out as the fog colour, anything else as a chat line to everybody
// (type CHAT_ALL) or the team (CHAT_TEAM), at most 79 characters, as typed.
void send_chat_line(const char* text, int32_t type);

// The join request: the weapon chosen, the gun in hand, the local team and
// name.
void send_join_request();

void send_change_team(int32_t team);
void send_change_weapon(int32_t weapon);
void send_weapon_reload();

// The selected tool and block colour (0x00RRGGBB), once the game frame
// hands them over to the record.
void send_set_tool(int32_t tool);
void send_block_color(uint32_t color);
