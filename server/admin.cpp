/*
 * Gives a player administrator rights for this run; add_admin lists his address and name first,
 * then calls grant_admin, which sets the flag and sends the notices.
 */
#include "server/admin.h"

#include "server/address_list.h"
#include "server/peer_send.h"
#include "server/player_slots.h"
#include "server/server_log.h"
#include "shared/language.h"
#include "shared/messages.h"
#include "shared/player.h"

void grant_admin(int32_t slot)
{
    // Only the range is checked here; add_admin itself makes sure the slot is connected.
    if (slot < 0 || slot >= MAX_PLAYERS)
        return;
    players[slot].admin = 1;
    print_and_log(get_language_string(TEXT_BECAME_ADMIN, players[slot].name));
    const PlayerNotice notice{MSG_PLAYER_NOTICE, (uint8_t)slot, TEXT_YOU_ARE_ADMIN};
    send_to_player(slot, &notice, sizeof notice);
}

void add_admin(int32_t slot)
{
    if (!is_player_slot_connected(slot))
        return;
    append_address_list_entry(ADMIN_LIST_FILE, get_player_address(slot), get_player_name(slot));
    grant_admin(slot);
}
