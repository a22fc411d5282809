#include "server/admin.h"

#include "server/peer_send.h"
#include "server/server_log.h"
#include "shared/language.h"
#include "shared/messages.h"
#include "shared/player.h"

void grant_admin(int32_t slot)
{
    if (slot < 0 || slot >= MAX_PLAYERS)
        return;
    players[slot].admin = 1;
    print_and_log(get_language_string(38, players[slot].name));
    const PlayerNotice notice{MSG_PLAYER_NOTICE, (uint8_t)slot, 27};
    send_to_player(slot, &notice, sizeof notice);
}
