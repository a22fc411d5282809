/*
 * Takes ENet's receive and disconnect events to the player slot behind the peer. A packet is
 * checked in a fixed order (id, connection state, chat flood, contents) and dropped at the first
 * failure. Then message_handlers leads from the id to a thin wrapper, which hands the matching
 * part of the record to the real handler. A handler can thus count on a connected slot, a
 * permitted state and a fully read message.
 */
#include "server/dispatch.h"

#include "server/block_actions.h"
#include "server/chat.h"
#include "server/grenades.h"
#include "server/hits.h"
#include "server/join.h"
#include "server/player_slots.h"
#include "server/remove_player.h"
#include "server/state_messages.h"
#include "server/vote_kick.h"
#include "shared/message_readers.h"
#include "shared/player.h"

namespace {

using MessageHandler = void (*)(int slot, MessageRecord* record);

// The wrappers give all handlers one signature, so that a single table can hold them. Each picks
// the record member of its own message; listed under another id, it would take the message for the
// wrong type.
void on_position_data(int slot, MessageRecord* r) { handle_position_data(slot, &r->position_data); }
void on_orientation_data(int slot, MessageRecord* r) { handle_orientation_data(slot, &r->orientation_data); }
void on_input_data(int slot, MessageRecord* r) { handle_input_data(slot, &r->input_data); }
void on_set_tool(int slot, MessageRecord* r) { handle_set_tool(slot, &r->set_tool); }
void on_color_message(int slot, MessageRecord* r) { handle_color_message(slot, &r->color); }
void on_join(int slot, MessageRecord* r) { handle_join(slot, &r->existing_player); }
void on_block_action(int slot, MessageRecord* r) { handle_block_action(slot, &r->block_action); }
void on_weapon_reload(int slot, MessageRecord* r) { handle_weapon_reload(slot, &r->weapon_reload); }
void on_chat_message(int slot, MessageRecord* r) { handle_chat_message(slot, &r->chat_message); }
// The id MSG_HIT has two layouts: a client sends a HitReport under it, while apply_damage answers
// a victim with a Hit.
void on_hit(int slot, MessageRecord* r) { handle_hit(slot, &r->hit_report); }
void on_grenade_throw(int slot, MessageRecord* r) { handle_grenade_throw(slot, &r->grenade_throw); }
void on_change_team(int slot, MessageRecord* r) { handle_change_team(slot, &r->change_team); }
void on_change_weapon(int slot, MessageRecord* r) { handle_change_weapon(slot, &r->change_weapon); }

struct HandlerEntry {
    int id;
    MessageHandler handler;
};

// The messages the server handles; every other id is ignored.
constexpr HandlerEntry HANDLED_MESSAGES[] = {
    {MSG_POSITION_DATA, on_position_data}, {MSG_ORIENTATION_DATA, on_orientation_data},
    {MSG_INPUT_DATA, on_input_data},       {MSG_SET_TOOL, on_set_tool},
    {MSG_BLOCK_COLOR, on_color_message},   {MSG_EXISTING_PLAYER, on_join},
    {MSG_BLOCK_ACTION, on_block_action},   {MSG_FOG_COLOR, on_color_message},
    {MSG_WEAPON_RELOAD, on_weapon_reload},
    {MSG_CHAT_MESSAGE, on_chat_message},
    {MSG_HIT, on_hit},
    {MSG_GRENADE_THROW, on_grenade_throw},
    {MSG_CHANGE_TEAM, on_change_team},
    {MSG_CHANGE_WEAPON, on_change_weapon},
};

// Filled at compile time from the list above. An id that is not listed keeps a null handler, which
// handle_packet takes as unhandled.
struct HandlerTable {
    MessageHandler by_id[MESSAGE_COUNT] = {};
    constexpr HandlerTable()
    {
        for (const HandlerEntry& e : HANDLED_MESSAGES)
            by_id[e.id] = e.handler;
    }
};
constexpr HandlerTable message_handlers;

void handle_packet(int slot, const ENetPacket* packet)
{
    const Player& p = players[slot];
    int id = get_packet_id(packet);
    if (id < 0 || id >= MESSAGE_COUNT || !message_handlers.by_id[id])
        return;
    if (!is_message_handled(MESSAGE_TO_SERVER, id, get_connection_state(p.team, p.alive)))
        return;
    // Every chat message counts against the flood limit, a too long one too.
    if (id == MSG_CHAT_MESSAGE && count_chat_message(slot))
        return;
    // Starts uninitialised, so no handler may see it unless read_message returned READ_OK. It ends
    // with this call: a handler must copy what it wants to keep.
    MessageRecord record;
    if (read_message(packet, MESSAGE_TO_SERVER, &record, sizeof record) != READ_OK)
        return;
    message_handlers.by_id[id](slot, &record);
}

} // namespace

void dispatch_packet(ENetEvent* event)
{
    int slot = get_peer_player(event->peer);
    if (slot >= 0 && players[slot].connected && event->packet && event->packet->data)
        handle_packet(slot, event->packet);
    if (event->packet)
        enet_packet_destroy(event->packet);
}

void handle_disconnect(ENetEvent* event)
{
    int slot = get_peer_player(event->peer);
    // Leaving while a vote against him runs counts as being kicked.
    if (slot >= 0)
        remove_player(is_vote_target(slot) ? REMOVE_KICK : REMOVE_LEAVE, slot);
}
