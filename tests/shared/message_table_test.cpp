/*
 * Pins the message table down against lists written out by hand: which messages travel in which
 * direction, how long they may be, how ENet sends them and in which connection states each side
 * obeys them. Three of the tests run through ids 0 to 255, the full range of the id byte, so an id
 * that the table does not know must get a plain refusal as well. The states are bits:
 * get_connection_state picks one for a sender, and is_message_handled is asked with one at a time.
 */
#include "shared/message_table.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

// Every way a message travels, with the record it is read into: the table's
// bound must be the record's size, and nothing else may travel.
TEST(MessageTable, BoundsAreTheRecordSizesAndOnlyTheseMessagesTravel)
{
    // The direction is part of the key because a message can have a different record each way, as
    // MSG_HIT has HitReport to the server and Hit to the client. A new message or a new direction
    // needs a row here, or the loop below expects a bound of 0 for it.
    const std::map<std::pair<int, int>, size_t> routes = {
        {{MSG_POSITION_DATA, MESSAGE_TO_SERVER}, sizeof(PositionData)},
        {{MSG_POSITION_DATA, MESSAGE_TO_CLIENT}, sizeof(PositionData)},
        {{MSG_ORIENTATION_DATA, MESSAGE_TO_SERVER}, sizeof(OrientationData)},
        {{MSG_WORLD_UPDATE, MESSAGE_TO_CLIENT}, sizeof(WorldUpdate)},
        {{MSG_INPUT_DATA, MESSAGE_TO_SERVER}, sizeof(InputData)},
        {{MSG_INPUT_DATA, MESSAGE_TO_CLIENT}, sizeof(InputData)},
        {{MSG_HIT, MESSAGE_TO_SERVER}, sizeof(HitReport)},
        {{MSG_HIT, MESSAGE_TO_CLIENT}, sizeof(Hit)},
        {{MSG_GRENADE_THROW, MESSAGE_TO_SERVER}, sizeof(GrenadeThrow)},
        {{MSG_GRENADE_THROW, MESSAGE_TO_CLIENT}, sizeof(GrenadeThrow)},
        {{MSG_SET_TOOL, MESSAGE_TO_SERVER}, sizeof(SetTool)},
        {{MSG_SET_TOOL, MESSAGE_TO_CLIENT}, sizeof(SetTool)},
        {{MSG_BLOCK_COLOR, MESSAGE_TO_SERVER}, sizeof(BlockColor)},
        {{MSG_BLOCK_COLOR, MESSAGE_TO_CLIENT}, sizeof(BlockColor)},
        {{MSG_EXISTING_PLAYER, MESSAGE_TO_SERVER}, sizeof(ExistingPlayer)},
        {{MSG_EXISTING_PLAYER, MESSAGE_TO_CLIENT}, sizeof(ExistingPlayer)},
        {{MSG_MOVE_OBJECT, MESSAGE_TO_CLIENT}, sizeof(MoveObject)},
        {{MSG_CREATE_PLAYER, MESSAGE_TO_CLIENT}, sizeof(CreatePlayer)},
        {{MSG_BLOCK_ACTION, MESSAGE_TO_SERVER}, sizeof(BlockAction)},
        {{MSG_BLOCK_ACTION, MESSAGE_TO_CLIENT}, sizeof(BlockAction)},
        {{MSG_STATE_DATA, MESSAGE_TO_CLIENT}, sizeof(StateData)},
        {{MSG_KILL, MESSAGE_TO_CLIENT}, sizeof(Kill)},
        {{MSG_CHAT_MESSAGE, MESSAGE_TO_SERVER}, sizeof(ChatMessage)},
        {{MSG_CHAT_MESSAGE, MESSAGE_TO_CLIENT}, sizeof(ChatMessage)},
        {{MSG_MAP_START, MESSAGE_TO_CLIENT}, sizeof(MapStart)},
        {{MSG_MAP_CHUNK, MESSAGE_TO_CLIENT}, sizeof(MapChunk)},
        {{MSG_PLAYER_LEFT, MESSAGE_TO_CLIENT}, sizeof(PlayerLeft)},
        {{MSG_TERRITORY_CAPTURE, MESSAGE_TO_CLIENT}, sizeof(TerritoryCapture)},
        {{MSG_CAPTURE_PROGRESS, MESSAGE_TO_CLIENT}, sizeof(CaptureProgress)},
        {{MSG_INTEL_CAPTURE, MESSAGE_TO_CLIENT}, sizeof(IntelCapture)},
        {{MSG_INTEL_PICKUP, MESSAGE_TO_CLIENT}, sizeof(IntelPickup)},
        {{MSG_INTEL_DROP, MESSAGE_TO_CLIENT}, sizeof(IntelDrop)},
        {{MSG_RESTOCK, MESSAGE_TO_CLIENT}, sizeof(Restock)},
        {{MSG_FOG_COLOR, MESSAGE_TO_SERVER}, sizeof(FogColor)},
        {{MSG_FOG_COLOR, MESSAGE_TO_CLIENT}, sizeof(FogColor)},
        {{MSG_WEAPON_RELOAD, MESSAGE_TO_SERVER}, sizeof(WeaponReload)},
        {{MSG_WEAPON_RELOAD, MESSAGE_TO_CLIENT}, sizeof(WeaponReload)},
        {{MSG_CHANGE_TEAM, MESSAGE_TO_SERVER}, sizeof(ChangeTeam)},
        {{MSG_CHANGE_WEAPON, MESSAGE_TO_SERVER}, sizeof(ChangeWeapon)},
        {{MSG_NOTICE, MESSAGE_TO_CLIENT}, sizeof(Notice)},
        {{MSG_PLAYER_NOTICE, MESSAGE_TO_CLIENT}, sizeof(PlayerNotice)},
        {{MSG_MAP_CHANGE_NOTICE, MESSAGE_TO_CLIENT}, sizeof(MapChangeNotice)},
    };
    for (int id = 0; id < 256; id++) {
        for (int dir : {MESSAGE_TO_SERVER, MESSAGE_TO_CLIENT}) {
            auto found = routes.find({id, dir});
            size_t expected = found == routes.end() ? 0 : found->second;
            EXPECT_EQ((size_t)get_message_bound((MessageDirection)dir, id), expected) << "id " << id << " dir " << dir;
        }
        if (id < MESSAGE_COUNT) {
            // Rows are reached by indexing with the id, so a row out of place would give its
            // message another's name and flag.
            EXPECT_EQ(message_table[id].id, id);
            // Ids up to MSG_WORLD_UPDATE go unsequenced, which ENet may lose or deliver out of
            // order; the others are resent until they arrive.
            uint32_t flag = id <= MSG_WORLD_UPDATE ? ENET_PACKET_FLAG_UNSEQUENCED : ENET_PACKET_FLAG_RELIABLE;
            EXPECT_EQ(message_table[id].flag, flag) << message_table[id].name;
        } else {
            EXPECT_EQ(find_message_info(id), nullptr);
        }
    }
}

// Which sender states the server obeys: state messages only from a living
// player, the join only before joining, team and weapon changes and grenade
// throws (a dying player drops his) only after.
TEST(MessageTable, ServerHandlesEachMessageOnlyInItsStates)
{
    // A living player has joined too, but the state passed in is a single bit, so joined must list
    // both. MSG_GRENADE_THROW is thus expected for STATE_JOINED and STATE_ALIVE, MSG_HIT for
    // STATE_ALIVE alone.
    const uint8_t alive = STATE_ALIVE, joined = STATE_JOINED | STATE_ALIVE;
    const std::map<int, uint8_t> handled = {
        {MSG_POSITION_DATA, alive}, {MSG_ORIENTATION_DATA, alive}, {MSG_INPUT_DATA, alive},
        {MSG_HIT, alive},           {MSG_GRENADE_THROW, joined},   {MSG_SET_TOOL, alive},
        {MSG_BLOCK_COLOR, alive},   {MSG_EXISTING_PLAYER, STATE_NOT_JOINED},
        {MSG_BLOCK_ACTION, alive},  {MSG_CHAT_MESSAGE, STATE_CONNECTED},
        {MSG_FOG_COLOR, alive},     {MSG_WEAPON_RELOAD, alive},
        {MSG_CHANGE_TEAM, joined},  {MSG_CHANGE_WEAPON, joined},
    };
    for (int id = 0; id < 256; id++) {
        auto found = handled.find(id);
        // An id without an entry gets the empty mask, which matches no state and so expects a
        // refusal.
        uint8_t states = found == handled.end() ? 0 : found->second;
        for (uint8_t state : {STATE_NOT_JOINED, STATE_JOINED, STATE_ALIVE})
            EXPECT_EQ(is_message_handled(MESSAGE_TO_SERVER, id, state), (states & state) != 0)
                << "id " << id << " state " << (int)state;
    }
}

TEST(MessageTable, ClientHandlesItsMessagesWhileLoadingAndInGame)
{
    // Read together, the two sets say that 8, 12 and 16 are taken only while loading, 10, 15 and
    // 17 in both states, and 1, 26 and 27 in neither.
    const std::set<int> loading = {8, 10, 12, 15, 16, 17};
    const std::set<int> not_in_game = {1, 8, 12, 16, 26, 27};
    for (int id = 0; id < 256; id++) {
        EXPECT_EQ(is_message_handled(MESSAGE_TO_CLIENT, id, STATE_LOADING), loading.count(id) == 1) << id;
        bool in_game = id < MESSAGE_COUNT && not_in_game.count(id) == 0;
        EXPECT_EQ(is_message_handled(MESSAGE_TO_CLIENT, id, STATE_IN_GAME), in_game) << id;
    }
}

// A slot's alive flag alone never makes a living player: a newcomer in a
// reused slot has no team yet.
TEST(MessageTable, ConnectionStateNeedsATeamToBeAlive)
{
    EXPECT_EQ(get_connection_state(-1, 0), STATE_NOT_JOINED);
    EXPECT_EQ(get_connection_state(-1, 1), STATE_NOT_JOINED);
    // Team 2 is treated like -1 even with the alive flag set; the teams that count as joined here
    // are 0 and 1.
    EXPECT_EQ(get_connection_state(2, 1), STATE_NOT_JOINED);
    EXPECT_EQ(get_connection_state(0, 0), STATE_JOINED);
    EXPECT_EQ(get_connection_state(1, 1), STATE_ALIVE);
}
