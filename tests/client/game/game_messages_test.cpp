// The seam every in-game server message passes: what it refuses, what it
// cuts or caps, and the poller around it.
#include "tests/client/game/game_fixture.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>

#include "client/game/client_events.h"
#include "client/game/client_state.h"
#include "client/game/fatal_exit.h"
#include "client/game/frame_loop.h"
#include "client/game/game_modes.h"
#include "client/game/loading_screen.h"
#include "client/game/particles.h"
#include "client/game/world_objects.h"
#include "client/presentation/message_log.h"
#include "shared/block_damage.h"
#include "shared/clock.h"
#include "shared/player.h"

namespace {

// Compares false with every number, so a check written as x < low || x > high does not catch it.
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();

using Bytes = std::vector<uint8_t>;

// The record's memory as it lies, in the form send_bytes takes. As plain bytes it can also be
// altered or lengthened to break the layout.
template <class Record> Bytes bytes_of(const Record& r)
{
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&r);
    return Bytes(b, b + sizeof r);
}

enum StartMode { SETUP_CTF, SETUP_TC };

// One message to refuse: the mode it arrives in, a function that builds its bytes, and a name that
// is printed when the check fails.
struct HostileCase {
    const char* what;
    StartMode setup;
    std::function<Bytes()> message;
};

Bytes input_from(uint8_t player)
{
    InputData m = make_record<InputData>(MSG_INPUT_DATA);
    m.player = player;
    m.flags = INPUT_FORWARD | INPUT_CROUCH;
    return bytes_of(m);
}

Bytes kill_of(uint8_t victim, uint8_t killer)
{
    Kill m = make_record<Kill>(MSG_KILL);
    m.victim = victim;
    m.killer = killer;
    return bytes_of(m);
}

// The fixed values give the finite place (10, 20, 30), so a row breaks just what it passes: the
// object, the team, or x as NaN.
Bytes move_object(uint8_t object, int8_t team, float x = 10)
{
    MoveObject m = make_record<MoveObject>(MSG_MOVE_OBJECT);
    m.object = object;
    m.team = team;
    m.x = x;
    m.y = 20;
    m.z = 30;
    return bytes_of(m);
}

Bytes territory_capture(uint8_t object, int8_t team)
{
    TerritoryCapture m = make_record<TerritoryCapture>(MSG_TERRITORY_CAPTURE);
    m.territory = object;
    m.team = team;
    return bytes_of(m);
}

Bytes capture_progress(uint8_t object, uint8_t team, float progress)
{
    CaptureProgress m = make_record<CaptureProgress>(MSG_CAPTURE_PROGRESS);
    m.territory = object;
    m.team = team;
    m.rate = 1;
    m.progress = progress;
    return bytes_of(m);
}

// The rows start from slot 9, team 0, weapon 0 and x 100.5 and change one of these at a time, so a
// refusal points at that value. z keeps the zero from make_record.
Bytes create_player(uint8_t slot, int8_t team, uint8_t weapon, float x)
{
    CreatePlayer m = make_record<CreatePlayer>(MSG_CREATE_PLAYER);
    m.player = slot;
    m.team = team;
    m.weapon = weapon;
    m.x = x;
    m.y = 200.5f;
    snprintf(m.name, sizeof m.name, "Newcomer");
    return bytes_of(m);
}

Bytes block_action(uint8_t player, uint8_t action, int32_t x, int32_t y, int32_t z)
{
    return bytes_of(BlockAction{MSG_BLOCK_ACTION, player, action, 0, x, y, z});
}

// One record layout serves both notice ids; the rows vary the id, the player and the text number
// against each other.
Bytes notice(uint8_t id, uint8_t player, uint8_t text)
{
    return bytes_of(NoticeMessage{id, player, text});
}

// snprintf cuts the text to the field and ends it with a zero. The whole record is sent, however
// short the text is.
Bytes chat(uint8_t player, uint8_t type, const char* text)
{
    ChatMessage m = make_record<ChatMessage>(MSG_CHAT_MESSAGE);
    m.player = player;
    m.type = type;
    snprintf(m.text, sizeof m.text, "%s", text);
    return bytes_of(m);
}

// Player 5 is the thrower prepare adds. Fields not set here stay zero, so the place and the fuse
// are what the tests vary.
Bytes grenade_at(float x, float fuse)
{
    GrenadeThrow m = make_record<GrenadeThrow>(MSG_GRENADE_THROW);
    m.player = 5;
    m.fuse = fuse;
    m.x = x;
    m.y = 100;
    m.z = 30;
    return bytes_of(m);
}

// Every row names a player, an object, a team, a weapon, a cell, a number or
// a text the client has no room for, or breaks a rule the client keeps.
const HostileCase hostile_cases[] = {
    {"input of slot 32", SETUP_TC, [] { return input_from(32); }},
    {"input of slot 255", SETUP_TC, [] { return input_from(255); }},
    {"tool of slot 32", SETUP_TC, [] { return bytes_of(SetTool{MSG_SET_TOOL, 32, TOOL_SPADE}); }},
    {"tool 4", SETUP_TC, [] { return bytes_of(SetTool{MSG_SET_TOOL, 5, 4}); }},
    {"colour of slot 255", SETUP_TC, [] { return bytes_of(ColorMessage{MSG_BLOCK_COLOR, 255, 1, 2, 3}); }},
    {"kill of slot 32", SETUP_TC, [] { return kill_of(32, 5); }},
    {"kill by slot 255", SETUP_TC, [] { return kill_of(5, 255); }},
    {"reload of slot 40", SETUP_TC, [] { return bytes_of(WeaponReload{MSG_WEAPON_RELOAD, 40, 1, 1}); }},
    {"object past the count", SETUP_TC, [] { return move_object(3, 1); }},
    {"object 16", SETUP_TC, [] { return move_object(16, 1); }},
    {"territory to team 7", SETUP_TC, [] { return move_object(0, 7); }},
    {"territory to team -1", SETUP_TC, [] { return move_object(0, -1); }},
    {"object at NaN", SETUP_TC, [] { return move_object(0, 1, NOT_A_NUMBER); }},
    {"capture by team 7", SETUP_TC, [] { return territory_capture(0, 7); }},
    {"capture by team -1", SETUP_TC, [] { return territory_capture(0, -1); }},
    {"capture of a territory past the count", SETUP_TC, [] { return territory_capture(5, 0); }},
    {"progress of team 7", SETUP_TC, [] { return capture_progress(0, 7, 0.5f); }},
    {"progress NaN", SETUP_TC, [] { return capture_progress(0, 0, NOT_A_NUMBER); }},
    {"created in team 7", SETUP_TC, [] { return create_player(9, 7, 0, 100.5f); }},
    {"created in team -1", SETUP_TC, [] { return create_player(9, -1, 0, 100.5f); }},
    {"created with weapon 3", SETUP_TC, [] { return create_player(9, 0, 3, 100.5f); }},
    {"created at x 600", SETUP_TC, [] { return create_player(9, 0, 0, 600.0f); }},
    {"created at x NaN", SETUP_TC, [] { return create_player(9, 0, 0, NOT_A_NUMBER); }},
    {"created in slot 32", SETUP_TC, [] { return create_player(32, 0, 0, 100.5f); }},
    {"intel captured by a player without a team",
     SETUP_CTF,
     [] { return bytes_of(IntelCapture{MSG_INTEL_CAPTURE, 9, 0}); }},
    {"intel picked up in territory control", SETUP_TC, [] { return bytes_of(IntelPickup{MSG_INTEL_PICKUP, 5}); }},
    {"build at x 600", SETUP_TC, [] { return block_action(5, BLOCK_BUILD, 600, 100, 39); }},
    {"dig at z -5", SETUP_TC, [] { return block_action(5, BLOCK_DESTROY, 100, 100, -5); }},
    {"edit by slot 32", SETUP_TC, [] { return block_action(32, BLOCK_DESTROY, 100, 100, 40); }},
    {"block action 4", SETUP_TC, [] { return block_action(5, 4, 100, 100, 40); }},
    {"grenade at NaN", SETUP_TC, [] { return grenade_at(NOT_A_NUMBER, 1.0f); }},
    {"grenade of slot 32",
     SETUP_TC,
     [] {
         Bytes b = grenade_at(10, 1.0f);
         // Byte 1 is the player, right after the message id; grenade_at itself puts 5 there.
         b[1] = 32;
         return b;
     }},
    {"position NaN",
     SETUP_TC,
     [] { return bytes_of(PositionData{MSG_POSITION_DATA, {}, NOT_A_NUMBER, 100, 30}); }},
    {"position beside the map", SETUP_TC, [] { return bytes_of(PositionData{MSG_POSITION_DATA, {}, 700, 100, 30}); }},
    {"damage from NaN",
     SETUP_TC,
     [] { return bytes_of(Hit{MSG_HIT, 50, 1, 0, NOT_A_NUMBER, 3, {}}); }},
    {"world update with a NaN",
     SETUP_TC,
     [] {
         WorldUpdate m = make_record<WorldUpdate>(MSG_WORLD_UPDATE);
         m.entries[5] = {120, 130, 30, 1, 0, 0};
         // Entry 5 is finite and would move a living player, while entry 6 is broken. The whole
         // update has to be checked before any entry is applied, or player 5 would already have
         // moved.
         m.entries[6].forward_y = NOT_A_NUMBER;
         return bytes_of(m);
     }},
    {"world update of zeros for a living player",
     SETUP_TC,
     [] { return bytes_of(make_record<WorldUpdate>(MSG_WORLD_UPDATE)); }},
    {"notice 250", SETUP_TC, [] { return notice(MSG_NOTICE, MESSAGE_NO_PLAYER, 250); }},
    {"player notice 250", SETUP_TC, [] { return notice(MSG_PLAYER_NOTICE, 5, 250); }},
    {"player notice of slot 32", SETUP_TC, [] { return notice(MSG_PLAYER_NOTICE, 32, 40); }},
    {"a name notice without a player", SETUP_TC, [] { return notice(MSG_NOTICE, MESSAGE_NO_PLAYER, 40); }},
    {"chat to all from the server", SETUP_TC, [] { return chat(MESSAGE_NO_PLAYER, CHAT_ALL, "hello"); }},
    {"team chat from slot 32", SETUP_TC, [] { return chat(32, CHAT_TEAM, "hello"); }},
    {"chat type 9", SETUP_TC, [] { return chat(5, 9, "hello"); }},
    {"a block action one byte too long",
     SETUP_TC,
     [] {
         Bytes b = block_action(5, BLOCK_DESTROY, 100, 100, 40);
         // The record is otherwise a dig at the ground's own z of 40, so the length is what must
         // get it refused.
         b.push_back(0);
         return b;
     }},
};

class GameMessagesTest : public GameTest {
protected:
    void prepare(StartMode setup)
    {
        // The framework has already run SetUp for the test, and earlier rows have used the state
        // since. Tearing down and setting up again gives every row the same start.
        TearDown();
        SetUp();
        add_player(5, 1, "Enemy", WEAPON_SHOTGUN);
        add_player(6, 0, "Mate");
        // Slot 9 holds a player in no team, whom the intel capture row names. The create rows aim
        // at the same slot, so one that got through would overwrite him.
        init_player_slot(&players[9], TOOL_WEAPON, 0, 9, TEAM_NONE, 0, 0x7F7F7F, "Lurker");
        // Territory control gets indexes 0 to 2, owned by team 0, team 1 and nobody, which is why
        // objects 3 and 5 count as past the end. Capture the flag has four objects.
        if (setup == SETUP_CTF)
            start_ctf();
        else
            start_tc({0, 1, 2});
    }
};

} // namespace

TEST_F(GameMessagesTest, HostileMessagesChangeNothing)
{
    for (const HostileCase& c : hostile_cases) {
        prepare(c.setup);
        Bytes bytes = c.message();
        // Taken after prepare and after the message is built, so a difference can come from
        // send_bytes alone. The comparison covers the map and the number of sounds too, so a
        // refused message must also be silent.
        ClientSnapshot before = take_client_snapshot();
        send_bytes(bytes.data(), bytes.size());
        EXPECT_TRUE(take_client_snapshot() == before) << c.what;
    }
}

TEST_F(GameMessagesTest, MessagesWithoutAnEffectInGameChangeNothing)
{
    prepare(SETUP_CTF);
    ClientSnapshot before = take_client_snapshot();
    for (int id : {1, 8, 12, 16, 26, 27, 31, 200, 255}) {
        // The id is followed by 39 zeros, so these are not dropped merely for being a bare id. The
        // mode is capture the flag here.
        Bytes bytes(40, 0);
        bytes[0] = (uint8_t)id;
        EXPECT_EQ(send_bytes(bytes.data(), bytes.size()), GAME_MESSAGE_DROPPED) << id;
    }
    const uint8_t one_byte = MSG_CHAT_MESSAGE;
    // A known id with nothing behind it: the length has to be checked before the player or the
    // type is read.
    EXPECT_EQ(send_bytes(&one_byte, 1), GAME_MESSAGE_DROPPED);
    // A null pointer is refused even though the length claims five bytes.
    EXPECT_EQ(apply_game_message(nullptr, 5), GAME_MESSAGE_DROPPED);
    EXPECT_TRUE(take_client_snapshot() == before);
}

// Texts end at their field, numbers are capped: the message still counts.
TEST_F(GameMessagesTest, TextsAreCutAndFusesCapped)
{
    prepare(SETUP_TC);
    ChatMessage full = make_record<ChatMessage>(MSG_CHAT_MESSAGE);
    full.player = MESSAGE_NO_PLAYER;
    full.type = CHAT_SYSTEM;
    // Fills the field to its last byte and leaves no closing zero. The client has to end the text
    // itself, which costs the last character: hence sizeof - 1 in the expected line.
    memset(full.text, 'x', sizeof full.text);
    EXPECT_EQ(send(full), GAME_MESSAGE_APPLIED);
    EXPECT_EQ(chat_line(), std::string(sizeof full.text - 1, 'x'));

    const std::pair<float, double> fuses[] = {
        {NOT_A_NUMBER, 3.0}, {1e30f, 3.0}, {-5.0f, 0.0}, {1.5f, 1.5}, {std::numeric_limits<float>::infinity(), 3.0}};
    // NaN, infinity and 1e30 all become 3 seconds and -5 becomes 0, while 1.5 passes unchanged and
    // gives a time of 100 + 1.5 = 101.5.
    for (auto [fuse, seconds] : fuses) {
        // A new grenade goes at the end of the table, so the old count is its index. After three
        // territories the first one lands at index 3.
        int32_t count = object_count;
        Bytes b = grenade_at(10, fuse);
        EXPECT_EQ(send_bytes(b.data(), b.size()), GAME_MESSAGE_APPLIED);
        ASSERT_EQ(object_count, count + 1);
        EXPECT_DOUBLE_EQ(world_objects[count].time, FIXTURE_TIME + seconds) << fuse;
        EXPECT_EQ(world_objects[count].kind, 5);
    }
}

namespace {

// Counts releases by packet address, so a second release shows as 2 instead of passing unnoticed.
// The address is just a key and is not followed after the packet is gone.
std::map<const ENetPacket*, int> destroyed;

void count_destroy(ENetPacket* packet)
{
    destroyed[packet]++;
}

ENetPacket* queue_packet(const Bytes& bytes)
{
    // With flags 0 ENet copies the bytes into the packet, so a temporary vector may be passed in.
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), 0);
    // ENet calls this when the packet is destroyed, which is how a release becomes visible to the
    // test. The returned pointer is good for comparing only once the queue has been polled.
    packet->freeCallback = count_destroy;
    ENetEvent event{};
    event.type = ENET_EVENT_TYPE_RECEIVE;
    event.packet = packet;
    queue_client_event(&event);
    return packet;
}

} // namespace

// Each packet is released once, whatever it holds; after a MapStart the
// loading poller takes the rest.
TEST_F(GameMessagesTest, EveryPacketIsReleasedOnceAndAMapStartEndsThePass)
{
    prepare(SETUP_CTF);
    destroyed.clear();
    std::vector<ENetPacket*> packets;
    packets.push_back(queue_packet(chat(MESSAGE_NO_PLAYER, CHAT_SYSTEM, "first")));
    // A message too short to apply and, next, one with an id the client drops: both packets must
    // still be released.
    packets.push_back(queue_packet(Bytes{MSG_CHAT_MESSAGE}));
    packets.push_back(queue_packet(Bytes(20, 200)));
    // An event without a packet, in the middle of the queue: polling must go on past it to the
    // messages behind.
    ENetEvent connect{};
    connect.type = ENET_EVENT_TYPE_CONNECT;
    queue_client_event(&connect);
    packets.push_back(queue_packet(bytes_of(ColorMessage{MSG_BLOCK_COLOR, 5, 1, 2, 3})));
    packets.push_back(queue_packet(bytes_of(MapStart{MSG_MAP_START, {}, 5000})));
    // Queued behind the MapStart, so it must be released without being applied as a game message.
    packets.push_back(queue_packet(bytes_of(ColorMessage{MSG_BLOCK_COLOR, 5, 7, 8, 9})));

    poll_game_messages();
    for (ENetPacket* p : packets)
        EXPECT_EQ(destroyed[p], 1);
    // Looking up a missing packet above would have added it with a count of 0, so this check is
    // for the opposite case: a release of a packet the test did not queue.
    EXPECT_EQ(destroyed.size(), packets.size());
    // The bytes 1, 2, 3 fill the colour from the lowest byte up. Had the last packet been applied,
    // this would read 0x090807.
    EXPECT_EQ(players[5].block_color, 0x030201u);
    EXPECT_EQ(screen_state, SCREEN_LOADING);
    EXPECT_EQ(client_state.map_download.entry_size, 5000u);
    EXPECT_EQ(object_count, 0) << "the old map's objects are gone";
    // The MapStart began a download that no map data will finish here, so the test releases it.
    free_map_download();
}

TEST_F(GameMessagesTest, ADisconnectEndsTheClient)
{
    prepare(SETUP_CTF);
    ENetEvent gone{};
    gone.type = ENET_EVENT_TYPE_DISCONNECT;
    queue_client_event(&gone);
    // EXPECT_EXIT runs the call in a child process and matches its error output, so the exit does
    // not end the test program.
    EXPECT_EXIT(poll_game_messages(), testing::ExitedWithCode(EXIT_FATAL),
                "ERROR: The connection to the server was lost.");
    // The child polled its own copy of the queue. The disconnect is still waiting in this process
    // and would end the next test that polls.
    clear_client_events();
}

// A map change leaves nothing of the old map: debris models are freed and
// damaged blocks are forgotten without their colours going back.
TEST_F(GameMessagesTest, AMapStartLeavesNothingOfTheOldMap)
{
    prepare(SETUP_TC);
    // Allocated with new because the debris owns its model: the map change frees it, and the test
    // must not delete it as well.
    Kv6Model* piece = new Kv6Model{};
    Sprite& debris = world_objects[object_count++];
    debris.kind = OBJECT_DEBRIS;
    debris.model = piece;
    // Raises the count alone, over entries that SetUp left blank; the map change must forget them
    // and bring the count back to 0.
    block_damage_ring.count = 2;
    mode_objects[0].progress = 0.5f;
    Bytes start = bytes_of(MapStart{MSG_MAP_START, {}, 100});
    // The separate result lets the caller tell a map change from an applied message and stop its
    // pass there.
    EXPECT_EQ(send_bytes(start.data(), start.size()), GAME_MESSAGE_NEW_MAP);
    EXPECT_EQ(object_count, 0);
    EXPECT_EQ(block_damage_ring.count, 0);
    EXPECT_EQ(particle_count, 0);
    free_map_download();
    // The territories' capture state goes with the next map's state.
    start_tc({0});
    EXPECT_EQ(mode_objects[0].progress, 0.0f);
}
