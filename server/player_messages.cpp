#include "server/player_messages.h"

#include "server/game_mode.h"
#include "server/peer_send.h"
#include "server/server_state.h"
#include "server/server_config.h"
#include "shared/messages.h"
#include "shared/player.h"

#include <cstring>

// Copies at most 15 characters of name; returns how many.
static size_t copy_name(char out[MESSAGE_NAME_SIZE], const char* name)
{
    size_t length = strnlen(name, MESSAGE_NAME_SIZE - 1);
    memset(out, 0, MESSAGE_NAME_SIZE);
    memcpy(out, name, length);
    return length;
}

void send_existing_players(int slot)
{
    for (int i = 0; i < MAX_PLAYERS; i++) {
        const Player& p = players[i];
        if (i == slot || !p.connected || p.team < 0)
            continue;
        ExistingPlayer record{};
        record.id = MSG_EXISTING_PLAYER;
        record.player = (uint8_t)i;
        record.weapon = (uint8_t)p.weapon;
        record.tool = (uint8_t)p.tool;
        record.score = (uint32_t)p.score;
        record.blue = (uint8_t)p.block_color;
        record.green = (uint8_t)(p.block_color >> 8);
        record.red = (uint8_t)(p.block_color >> 16);
        record.team = (int8_t)p.team;
        size_t length = copy_name(record.name, p.name);
        send_to_player(slot, &record, 13 + length);
    }
    send_state_data(&players[slot]);
}

void send_state_data(Player* player)
{
    StateData record{};
    record.id = MSG_STATE_DATA;
    if (game_mode_ops.fill_state)
        game_mode_ops.fill_state(&record);
    memcpy(record.fog_color, server_fog_color, sizeof record.fog_color);
    for (int t = 0; t < 2; t++) {
        memcpy(record.team_color[t], teams[t].color, sizeof record.team_color[t]);
        // At most 9 characters, so the last byte of each name stays NUL.
        memcpy(record.team_name[t], teams[t].name, strnlen(teams[t].name, MESSAGE_TEAM_NAME_SIZE - 1));
    }
    if (player) {
        record.player = (uint8_t)player->id;
        send_to_player(player->id, &record, sizeof record);
        return;
    }
    // A map change reaches every peer. Each player still gets his own slot
    // in byte 1: one whose first stream was replaced by the new map gets no
    // other StateData, and a client takes byte 1 of its first one as its slot.
    send_to_peers_without_slot(&record, sizeof record);
    for (int i = 0; i < MAX_PLAYERS; i++) {
        if (!players[i].connected)
            continue;
        record.player = (uint8_t)i;
        send_to_player(i, &record, sizeof record);
    }
}

void send_create_player(int slot, const float point[3])
{
    const Player& p = players[slot];
    CreatePlayer record{};
    record.id = MSG_CREATE_PLAYER;
    record.player = (uint8_t)slot;
    record.weapon = (uint8_t)p.weapon;
    record.team = p.team == TEAM_0 ? 0 : 1;
    record.x = point[0];
    record.y = point[1];
    record.z = point[2];
    size_t length = copy_name(record.name, p.name);
    send_to_all_peers(&record, 17 + length);
}
