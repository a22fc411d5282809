/*
 * Takes a connected player out of the game in two stages. A kick or ban first cuts the connection
 * and announces it, while any other mode is just printed and logged. Then every mode runs through
 * the same clean-up of vote, map transfer, counts and the links between slot and peer. Team and
 * name stay in the slot throughout, since the texts and the final PlayerLeft depend on them.
 */
#include "server/remove_player.h"

#include "server/address_list.h"
#include "server/admission.h"
#include "server/ctf_mode.h"
#include "server/map_transfer.h"
#include "server/peer_send.h"
#include "server/server_state.h"
#include "server/server_log.h"
#include "server/vote_kick.h"
#include "shared/language.h"
#include "shared/messages.h"
#include "shared/player.h"

#include <enet/enet.h>

// The text about him: by name once he joined, by slot number before.
static const char* describe_removal(int text_joined, int text_unjoined, const Player& p)
{
    if (p.team >= 0)
        return get_language_string(text_joined, p.name);
    return get_language_string(text_unjoined, (int32_t)p.id);
}

void remove_player(int32_t mode, int32_t slot)
{
    // A second call for the same slot ends here, so player_count goes down once per removal.
    if (slot < 0 || slot >= MAX_PLAYERS || !players[slot].connected)
        return;
    Player& p = players[slot];
    ENetPeer* peer = static_cast<ENetPeer*>(p.peer);
    if (mode == REMOVE_KICK || mode == REMOVE_BAN) {
        int kick = mode == REMOVE_KICK;
        if (peer) {
            if (kick)
                last_kicked_address = peer->address.host;
            else
                append_address_list_entry(BAN_LIST_FILE, peer->address.host, p.name);
            // No disconnect exchange: his client learns nothing and times out.
            enet_peer_reset(peer);
        }
        int joined_text = kick ? TEXT_PLAYER_KICKED : TEXT_PLAYER_BANNED,
            unjoined_text = kick ? TEXT_SLOT_KICKED : TEXT_SLOT_BANNED;
        const PlayerNotice notice{MSG_PLAYER_NOTICE, (uint8_t)slot,
                                  (uint8_t)(p.team >= 0 ? joined_text : unjoined_text)};
        send_to_all_peers(&notice, sizeof notice);
        print_and_log(describe_removal(joined_text, unjoined_text, p));
    } else {
        print_and_log(describe_removal(TEXT_PLAYER_LEFT, TEXT_SLOT_LEFT, p));
    }

    // A target left standing would turn the vote against the next player given this slot number.
    if (is_vote_target(slot))
        vote_kick.target = -1;
    cancel_map_transfer(slot);
    clear_player_activity(slot);
    player_count--;
    player_count_changed = 1;
    p.connected = 0;
    // With its data cleared, get_peer_player gives -1 for this peer, so it no longer leads to a
    // slot that someone else may take.
    if (peer)
        peer->data = nullptr;
    p.peer = nullptr;
    if (p.team >= 0) {
        drop_intel(slot);
        const PlayerLeft left{MSG_PLAYER_LEFT, (uint8_t)slot};
        send_to_all_peers(&left, sizeof left);
    }
}
