// The server's messages about players, as the client applies them.
#include "tests/client/game/game_fixture.h"

#include <cstring>

#include "client/game/client_state.h"
#include "client/presentation/message_log.h"
#include "engine/map/map_query.h"
#include "shared/clock.h"
#include "shared/player.h"

namespace {

using PlayerMessagesTest = GameTest;

// Flags hold the complete key state, not a change: a key whose bit is missing counts as released.
// That is how the tests below make a player stand up, by sending flags without INPUT_CROUCH.
InputData make_input(uint8_t player, uint8_t flags)
{
    InputData m = make_record<InputData>(MSG_INPUT_DATA);
    m.player = player;
    m.flags = flags;
    return m;
}

// The z of 5 is far from the height a spawned player is expected at, so a test can tell whether
// the client used the message's height or worked out its own from the map.
CreatePlayer make_create(uint8_t slot, int8_t team, const char* name, uint8_t weapon = WEAPON_SMG)
{
    CreatePlayer m = make_record<CreatePlayer>(MSG_CREATE_PLAYER);
    m.player = slot;
    m.team = team;
    m.weapon = weapon;
    m.x = 300.5f;
    m.y = 310.5f;
    m.z = 5.0f;
    snprintf(m.name, sizeof m.name, "%s", name);
    return m;
}

// A line with empty text counts as unused, so the result is the number of lines written so far, as
// long as the log has not wrapped or dropped one.
int count_chat_lines()
{
    int n = 0;
    for (const MessageLine& line : chat_log.lines)
        n += line.text[0] != 0;
    return n;
}

} // namespace

// Crouching on the ground sinks the body by 0.9 (z grows downward), in the
// air it only changes the models; standing up raises it either way.
TEST_F(PlayerMessagesTest, CrouchMovesTheBodyOnlyOnTheGround)
{
    // dz is the expected change of position z, so a positive value is a step down: 30 becomes 30.9
    // on crouching and 29.1 on standing up. The last row repeats a crouch already in force, which
    // must not sink the body a second time.
    struct Case {
        const char* what;
        int team;
        int airborne, crouched;
        uint8_t flags;
        float dz;
        int torso, leg;
    };
    const Case cases[] = {
        {"crouch on the ground", 1, 0, 0, INPUT_CROUCH, 0.9f, MODEL_PLAYERTORSOC_G, MODEL_PLAYERLEGC_G},
        {"crouch in the air", 0, 1, 0, INPUT_CROUCH, 0.0f, MODEL_PLAYERTORSOC_B, MODEL_PLAYERLEGC_B},
        {"stand up on the ground", 1, 0, 1, 0, -0.9f, MODEL_PLAYERTORSO_G, MODEL_PLAYERLEG_G},
        {"stand up in the air", 0, 1, 1, 0, -0.9f, MODEL_PLAYERTORSO_B, MODEL_PLAYERLEG_B},
        {"stay crouched", 1, 0, 1, INPUT_CROUCH, 0.0f, MODEL_PLAYERTORSOC_G, MODEL_PLAYERLEGC_G},
    };
    for (const Case& c : cases) {
        add_player(5, c.team, "Other");
        Player& p = players[5];
        p.airborne = c.airborne;
        // The crouched start is reached through a message, so that the key and the models agree as
        // they would in play. The height is set afterwards, because this message may itself have
        // moved the body by 0.9.
        if (c.crouched)
            send(make_input(5, INPUT_CROUCH));
        p.position[2] = 30.0f;
        // Sneak is added in every row, to show that it is taken over without disturbing the
        // crouch.
        EXPECT_EQ(send(make_input(5, c.flags | INPUT_SNEAK)), GAME_MESSAGE_APPLIED);
        EXPECT_FLOAT_EQ(p.position[2], 30.0f + c.dz) << c.what;
        EXPECT_EQ(p.key_crouch, (c.flags & INPUT_CROUCH) != 0) << c.what;
        EXPECT_EQ(p.sprite_models[PLAYER_SPRITE_TORSO], c.torso) << c.what;
        EXPECT_EQ(p.sprite_models[PLAYER_SPRITE_LEG_LEFT], c.leg) << c.what;
        EXPECT_EQ(p.sprite_models[PLAYER_SPRITE_LEG_RIGHT], c.leg) << c.what;
        EXPECT_EQ(p.key_sneak, 1);
    }
}

// The first step is due 0.256 s after a walking key goes down from standing still. A second
// direction added later must not push it back, or a player who keeps changing direction would walk
// silently.
TEST_F(PlayerMessagesTest, AStartingWalkSchedulesTheFirstFootstep)
{
    add_player(5, 1, "Other");
    Player& p = players[5];
    p.next_footstep_time = 7.0;
    send(make_input(5, INPUT_JUMP | INPUT_USE));
    EXPECT_EQ(p.next_footstep_time, 7.0) << "jumping is no walk";
    EXPECT_EQ(p.key_jump, 1);
    EXPECT_EQ(p.key_use, 1);
    send(make_input(5, INPUT_FORWARD));
    EXPECT_DOUBLE_EQ(p.next_footstep_time, FIXTURE_TIME + 0.256);
    // With the clock moved on, a step scheduled anew would be due at FIXTURE_TIME + 1.256, which
    // the next check would notice.
    game_time += 1.0;
    send(make_input(5, INPUT_FORWARD | INPUT_LEFT));
    EXPECT_DOUBLE_EQ(p.next_footstep_time, FIXTURE_TIME + 0.256) << "already walking";
    EXPECT_EQ(p.key_forward + p.key_left + p.key_backward + p.key_right, 2);
}

// Both messages carry a source position, but just the one with 1 in its third field counts as a
// wound from somewhere: it stores the source, shows the indicator for half a second and plays the
// sound. With 0 there the health alone changes. The health is taken as sent, with no cap at 100.
TEST_F(PlayerMessagesTest, HitsSetTheHealthAndShowWhereTheyCameFrom)
{
    send(Hit{MSG_HIT, 64, 0, 0, 10.0f, 20.0f, {}});
    EXPECT_EQ(players[FIXTURE_LOCAL].health, 64);
    EXPECT_EQ(client_state.damage_indicator_end, 0.0);
    EXPECT_TRUE(played_sounds.empty());
    send(Hit{MSG_HIT, 200, 1, 0, 10.0f, 20.0f, {}});
    EXPECT_EQ(players[FIXTURE_LOCAL].health, 200) << "as sent";
    EXPECT_EQ(client_state.damage_source[0], 10.0f);
    EXPECT_EQ(client_state.damage_source[1], 20.0f);
    EXPECT_DOUBLE_EQ(client_state.damage_indicator_end, FIXTURE_TIME + 0.5);
    ASSERT_EQ(played_sounds.size(), 1u);
    EXPECT_EQ(played_sounds[0].path, "wav/hitplayer.wav");
    EXPECT_EQ(played_sounds[0].volume, -500);
}

// A free slot joins with a line; a slot without a team takes one with a
// line; a change of team has none. The local player's first spawn after
// the map keeps his own name, the numbered default taking his slot.
TEST_F(PlayerMessagesTest, CreatePlayerJoinsSpawnsAndNamesTheLocalPlayer)
{
    send(make_create(8, 0, "Alice"));
    Player& a = players[8];
    EXPECT_TRUE(a.connected && a.alive);
    EXPECT_STREQ(a.name, "Alice");
    EXPECT_EQ(a.weapon, WEAPON_SMG);
    EXPECT_EQ(a.position[0], 300.5f);
    EXPECT_FLOAT_EQ(a.position[2], FIXTURE_GROUND_Z - 2.4f) << "on the column, not at the message's z";
    EXPECT_EQ(chat_line(), "Alice joined Blue");
    EXPECT_EQ(chat_kind(), LINE_SYSTEM);

    // The slot stays connected and loses just its team, which separates joining a team from taking
    // a free slot. The name in the message is ignored from here on, since the slot already has
    // one.
    a.team = TEAM_NONE;
    send(make_create(8, 1, "ignored"));
    EXPECT_EQ(a.team, 1);
    EXPECT_EQ(chat_line(), "Alice joined Green");
    send(make_create(8, 0, "ignored", WEAPON_SEMI));
    EXPECT_EQ(a.team, 0);
    EXPECT_EQ(a.sprite_models[PLAYER_SPRITE_HEAD], MODEL_PLAYERHEAD_B);
    EXPECT_EQ(a.weapon, WEAPON_SEMI);
    EXPECT_EQ(count_chat_lines(), 2) << "a change of team has no line";
    EXPECT_TRUE(played_sounds.empty());

    // Moves the local player into slot 12 as he stands before his first spawn: named, without a
    // team and flagged not_joined. The message then has to yield his own name plus the slot
    // number, Doriz12, and not the name it carries.
    snprintf(players[FIXTURE_LOCAL].name, PLAYER_NAME_SIZE, "Doriz");
    players[FIXTURE_LOCAL].team = TEAM_NONE;
    client_state.local_player = 12;
    players[12] = players[FIXTURE_LOCAL];
    client_state.not_joined = 1;
    send(make_create(12, 1, "FromServer"));
    EXPECT_STREQ(players[12].name, "Doriz12");
    EXPECT_EQ(players[12].team, 1);
    EXPECT_EQ(client_state.not_joined, 0);
    EXPECT_EQ(count_chat_lines(), 2);
    ASSERT_EQ(sound_paths(), std::vector<std::string>{"wav/switch.wav"});
    EXPECT_EQ(played_sounds[0].volume, -300);
    // A second spawn, now with not_joined cleared. The name must stay Doriz12 and not gain another
    // number, and no chat line may appear.
    players[12].alive = 0;
    send(make_create(12, 1, "FromServer"));
    EXPECT_STREQ(players[12].name, "Doriz12");
    EXPECT_EQ(players[12].alive, 1);
    EXPECT_EQ(count_chat_lines(), 2);
}

TEST_F(PlayerMessagesTest, ToolsColoursAndDepartures)
{
    add_player(5, 1, "Other", WEAPON_SHOTGUN);
    Player& p = players[5];
    // Values other than 0, so that clearing them shows: a new tool must not inherit the old one's
    // waiting time.
    p.next_use_time = p.tool_timer = 9.0;
    const std::pair<int, int> held[] = {{TOOL_SPADE, MODEL_SPADE_3},
                                        {TOOL_BLOCK, MODEL_BLOCK_3},
                                        {TOOL_WEAPON, MODEL_SHOTGUN_3},
                                        {TOOL_GRENADE, MODEL_GRENADE_3}};
    for (auto [tool, model] : held) {
        send(SetTool{MSG_SET_TOOL, 5, (uint8_t)tool});
        EXPECT_EQ(p.tool, tool);
        EXPECT_EQ(p.sprite_models[PLAYER_SPRITE_TOOL], model);
        EXPECT_EQ(p.next_use_time, 0.0);
        EXPECT_EQ(p.tool_timer, 0.0);
    }
    // The first colour byte of the message ends up lowest in the packed value: 0x11, 0x22, 0x33
    // become 0x332211.
    send(ColorMessage{MSG_BLOCK_COLOR, 5, 0x11, 0x22, 0x33});
    EXPECT_EQ(p.block_color, 0x332211u);
    send(PlayerLeft{MSG_PLAYER_LEFT, 5});
    EXPECT_EQ(p.connected, 0);
    EXPECT_EQ(chat_line(), "Other left the game.");
}

// The local player whatever the player byte says.
TEST_F(PlayerMessagesTest, RestockRefillsTheLocalPlayer)
{
    Player& me = players[FIXTURE_LOCAL];
    me.blocks = me.grenades = me.clip = 0;
    me.health = 10;
    send(Restock{MSG_RESTOCK, 77});
    EXPECT_EQ(me.blocks, 50);
    EXPECT_EQ(me.grenades, 3);
    EXPECT_EQ(me.health, 100);
    EXPECT_GT(me.clip, 0);
    EXPECT_EQ(sound_paths(), std::vector<std::string>{"wav/switch.wav"});
}

// For the local player the message carries the new counts, and the client derives from them
// whether the reload goes on. A shotgun loads in steps: with the clip one short and shells in
// reserve it continues, while a full clip ends it with the cocking sound. An empty reserve ends it
// too, even at 2 in the clip, but with the ordinary loading sound. The rifle is done after one
// message and makes no sound here.
TEST_F(PlayerMessagesTest, ReloadStepsOfTheLocalGunAndOthersReloadsHeard)
{
    struct Case {
        int weapon;
        uint8_t clip, reserve;
        std::vector<std::string> sounds;
        bool still_reloading;
    };
    const WeaponInfo& shotgun = weapon_table[WEAPON_SHOTGUN];
    const WeaponInfo& rifle = weapon_table[WEAPON_SEMI];
    const Case cases[] = {
        {WEAPON_SHOTGUN, (uint8_t)(shotgun.clip_size - 1), 10, {shotgun.reload_sound}, true},
        {WEAPON_SHOTGUN, (uint8_t)shotgun.clip_size, 10, {"wav/cock.wav"}, false},
        {WEAPON_SHOTGUN, 2, 0, {shotgun.reload_sound}, false},
        {WEAPON_SEMI, (uint8_t)rifle.clip_size, 10, {}, false},
    };
    for (const Case& c : cases) {
        add_player(FIXTURE_LOCAL, 0, "Me", c.weapon);
        Player& me = players[FIXTURE_LOCAL];
        // Any time other than 0 marks a reload under way; 0.0 afterwards means that it has ended.
        me.reload_end_time = 50.0;
        played_sounds.clear();
        send(WeaponReload{MSG_WEAPON_RELOAD, FIXTURE_LOCAL, c.clip, c.reserve});
        EXPECT_EQ(me.clip, c.clip);
        EXPECT_EQ(me.reserve, c.reserve);
        EXPECT_EQ(sound_paths(), c.sounds) << c.weapon << " " << (int)c.clip;
        EXPECT_EQ(me.reload_end_time != 0.0, c.still_reloading) << c.weapon << " " << (int)c.clip;
    }
    // Someone else's reload is just something to hear: the sound of his weapon placed at his eye.
    // The 1 and 1 in the message are not stored, so his clip stays full.
    add_player(5, 1, "Other", WEAPON_SMG);
    played_sounds.clear();
    send(WeaponReload{MSG_WEAPON_RELOAD, 5, 1, 1});
    ASSERT_EQ(played_sounds.size(), 1u);
    EXPECT_EQ(played_sounds[0].path, weapon_table[WEAPON_SMG].reload_sound);
    EXPECT_TRUE(played_sounds[0].placed);
    EXPECT_EQ(played_sounds[0].position[0], players[5].eye[0]);
    EXPECT_EQ(players[5].clip, weapon_table[WEAPON_SMG].clip_size) << "not kept for others";
}

// Only the other living players move; an empty entry and a forward without
// a horizontal part leave what the client has.
TEST_F(PlayerMessagesTest, WorldUpdateMovesTheOtherLivingPlayers)
{
    add_player(5, 1, "Moving");
    add_player(6, 0, "Empty entry");
    add_player(7, 0, "Dead");
    players[7].alive = 0;
    add_player(8, 1, "Upright");
    add_player(9, 1, "Beside the map");
    float kept6[3], kept9[3];
    memcpy(kept6, players[6].position, sizeof kept6);
    memcpy(kept9, players[9].position, sizeof kept9);
    // Entries are indexed by slot and hold a position followed by a forward vector. Slot 6 gets
    // none. The local player, the dead one and the free slot 12 get an obvious 1, 2, 3 that must
    // not show up in their records.
    WorldUpdate m = make_record<WorldUpdate>(MSG_WORLD_UPDATE);
    m.entries[FIXTURE_LOCAL] = {1, 2, 3, 1, 0, 0};
    m.entries[5] = {120, 130, 30, 0, 1, 0};
    m.entries[7] = {1, 2, 3, 1, 0, 0};
    m.entries[8] = {200, 210, 30, 0, 0, 1};
    // x 520 lies beyond the map, whose cells end at 511. Position and forward are judged
    // separately, so refusing one does not discard the other.
    m.entries[9] = {520, 10, 30, 1, 0, 0};
    m.entries[12] = {1, 2, 3, 1, 0, 0};
    send(m);
    EXPECT_EQ(players[5].position[0], 120.0f);
    EXPECT_EQ(players[5].forward[1], 1.0f);
    EXPECT_EQ(0, memcmp(players[6].position, kept6, sizeof kept6));
    EXPECT_NE(players[7].position[0], 1.0f);
    EXPECT_NE(players[FIXTURE_LOCAL].position[0], 1.0f);
    EXPECT_EQ(players[8].position[0], 200.0f);
    EXPECT_EQ(players[8].forward[1], -1.0f) << "a vertical forward keeps the old one";
    EXPECT_EQ(0, memcmp(players[9].position, kept9, sizeof kept9)) << "a position beside the map is refused";
    EXPECT_EQ(players[9].forward[0], 1.0f) << "while its forward is taken";
    EXPECT_EQ(players[12].connected, 0);
}

// Unlike the world update, which skips the local player, this message does move him. No slot is
// filled in, as it can mean nobody else.
TEST_F(PlayerMessagesTest, PositionDataCorrectsTheLocalPlayer)
{
    send(PositionData{MSG_POSITION_DATA, {}, 250.0f, 260.0f, 30.0f});
    EXPECT_EQ(players[FIXTURE_LOCAL].position[0], 250.0f);
    EXPECT_EQ(players[FIXTURE_LOCAL].position[2], 30.0f);
}
