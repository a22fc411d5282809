/*
 * Runs the grenade step, the release step and the local death and respawn code at set times and
 * checks what they leave behind. The helpers set the clock and the use key before they run a step,
 * so a test reads as pulls and releases at given seconds. A pull stores the end of the fuse in
 * tool_timer, and a throw or a death works out the remaining fuse from it; 0 means that no pin is
 * pulled. Reading the packets or sounds also empties their lists, so a check sees what came since
 * the last reading.
 */
#include "client/game/block_palette.h"
#include "client/game/client_state.h"
#include "client/game/grenade_step.h"
#include "client/game/local_death.h"
#include "client/game/tool_selection.h"
#include "client/game/world_objects.h"
#include "shared/clock.h"
#include "shared/messages.h"

#include <string>
#include <vector>

#include "tests/client/game/local_player_fixture.h"

namespace {

class GrenadeTest : public LocalPlayerTest {
protected:
    void SetUp() override
    {
        LocalPlayerTest::SetUp();
        client_state.selected_tool = TOOL_GRENADE;
        Player& p = local();
        // A player in motion shows whether his own velocity goes into the throw. Both values are
        // exact in binary.
        p.velocity[0] = 0.25f;
        p.velocity[2] = -0.125f;
    }

    void pull_at(double t)
    {
        set_time(t);
        local().key_use = 1;
        run_grenade_step(LOCAL_SLOT);
    }

    // Passes the tool selected now, not the one in hand at the pull, so a test can change tools in
    // between.
    void release_at(double t)
    {
        set_time(t);
        local().key_use = 0;
        run_release_step(LOCAL_SLOT, client_state.selected_tool);
    }

    // The GrenadeThrow the local player sends: fuse, his eye, velocity.
    Packet throw_bytes(float fuse, const float velocity[3])
    {
        const Player& p = local();
        GrenadeThrow m = {};
        m.id = MSG_GRENADE_THROW;
        m.player = LOCAL_SLOT;
        m.fuse = fuse;
        m.x = p.eye[0];
        m.y = p.eye[1];
        m.z = p.eye[2];
        m.velocity_x = velocity[0];
        m.velocity_y = velocity[1];
        m.velocity_z = velocity[2];
        return bytes_of(m);
    }

    // The throw velocity is the view direction plus the player's own velocity: a forward x of 1
    // with a velocity of 0.25 gives 1.25. It is read from the player as he is now, so nothing may
    // move or turn him between the throw and this call.
    Packet thrown_bytes(float fuse)
    {
        const Player& p = local();
        const float v[3] = {p.forward[0] + p.velocity[0], p.forward[1] + p.velocity[1], p.forward[2] + p.velocity[2]};
        return throw_bytes(fuse, v);
    }
};

} // namespace

TEST_F(GrenadeTest, PulledAt10AndThrownAt11_2)
{
    pull_at(10.0);
    Player& p = local();
    EXPECT_DOUBLE_EQ(p.tool_timer, 13.0);
    const std::vector<PlayedSound> pin = sounds();
    ASSERT_EQ(pin.size(), 1u);
    EXPECT_EQ(pin[0].path, "wav/pin.wav");
    EXPECT_FALSE(pin[0].positioned);
    pull_at(10.5);
    EXPECT_DOUBLE_EQ(p.tool_timer, 13.0) << "the pin stays pulled while held";

    release_at(11.2);
    std::vector<Packet> got = sent();
    ASSERT_EQ(got.size(), 1u);
    // The pull at 10.0 set the end to 13.0, so 13.0 - 11.2 leaves 1.8 seconds of fuse.
    EXPECT_EQ(got[0], thrown_bytes(1.8f));
    EXPECT_EQ(p.grenades, 2);
    EXPECT_EQ(p.tool_timer, 0.0);
    // A throw holds back the next use for half a second: 11.2 + 0.5.
    EXPECT_DOUBLE_EQ(p.next_use_time, 11.7);
    EXPECT_EQ(sound_paths(), std::vector<std::string>{"wav/woosh.wav"});

    pull_at(11.65);
    EXPECT_EQ(p.tool_timer, 0.0) << "too soon for the next pin";
    pull_at(11.71);
    EXPECT_DOUBLE_EQ(p.tool_timer, 14.71);
}

TEST_F(GrenadeTest, HeldTooLongItGoesOffInTheHand)
{
    pull_at(10.0);
    // At exactly 13.0 the grenade is still in the hand; the end must be passed, as at 13.01 below.
    pull_at(13.0);
    EXPECT_TRUE(sent().empty()) << "not before the fuse has passed";
    // Drops the pin's sound, so that the check below finds the explosion alone.
    sounds();
    pull_at(13.01);
    Player& p = local();
    const float still[3] = {0.0f, 0.0f, 0.0f};
    std::vector<Packet> got = sent();
    ASSERT_EQ(got.size(), 1u);
    // It goes off on the spot, with no fuse left and without the player's own velocity.
    EXPECT_EQ(got[0], throw_bytes(0.0f, still));
    EXPECT_EQ(p.grenades, 2);
    EXPECT_EQ(p.tool_timer, 0.0);
    EXPECT_DOUBLE_EQ(p.next_use_time, 13.51);
    EXPECT_EQ(sound_paths(), std::vector<std::string>{"wav/explode.wav"});
    EXPECT_EQ(object_count, 0) << "no grenade object on the client";
}

TEST_F(GrenadeTest, NoPinWithoutGrenades)
{
    local().grenades = 0;
    pull_at(10.0);
    EXPECT_EQ(local().tool_timer, 0.0);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(GrenadeTest, WithTheWorldObjectsFullThePinGoesBackIn)
{
    pull_at(10.0);
    // The table fills up after the pull, so it is the release that finds no room; the grenade is
    // not used up.
    object_count = WORLD_OBJECT_SLOTS;
    release_at(11.0);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(local().tool_timer, 0.0);
    EXPECT_EQ(local().grenades, 3);
}

TEST_F(GrenadeTest, ASwitchAwayKeepsTheGrenade)
{
    pull_at(10.0);
    // The selection changes before switch_tool runs, and the release step then gets the spade, so
    // no throw may follow.
    client_state.selected_tool = TOOL_SPADE;
    switch_tool();
    EXPECT_EQ(local().key_use, 0) << "the switch lets go of the button";
    release_at(10.5);
    std::vector<Packet> got = sent();
    ASSERT_EQ(got.size(), 1u) << "only the released button";
    EXPECT_EQ(got[0], (Packet{MSG_INPUT_DATA, LOCAL_SLOT, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(local().grenades, 3);
    EXPECT_EQ(local().tool_timer, 0.0);
}

TEST_F(GrenadeTest, AnotherPlayersPinIsHeardAtHisEyeAndHisThrowComesFromTheServer)
{
    Player& other = add_player(6, 1, 240.5f, 250.5f);
    set_time(10.0);
    other.key_use = 1;
    run_grenade_step(6);
    EXPECT_DOUBLE_EQ(other.tool_timer, 13.0);
    const std::vector<PlayedSound> heard = sounds();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].positioned);
    EXPECT_FLOAT_EQ(heard[0].position[0], other.eye[0]);
    // One second past the end of his fuse, where the local player's grenade would have gone off.
    set_time(14.0);
    run_grenade_step(6);
    EXPECT_DOUBLE_EQ(other.tool_timer, 13.0) << "only the local grenade goes off in the hand";
    other.key_use = 0;
    run_release_step(6, TOOL_GRENADE);
    EXPECT_EQ(other.tool_timer, 0.0);
    EXPECT_EQ(other.grenades, 3);
    EXPECT_TRUE(sent().empty());
}

TEST_F(GrenadeTest, DeathDropsAPulledGrenadeWithTheFuseLeft)
{
    // The first pass has room for a grenade object, the second finds the table full.
    for (int full : {0, 1}) {
        Player& p = local();
        p.alive = 1;
        pull_at(10.0);
        sounds();
        object_count = full ? WORLD_OBJECT_SLOTS : 0;
        client_state.scoped = client_state.big_map_open = 1;
        set_time(11.0);
        handle_local_death();
        std::vector<Packet> got = sent();
        ASSERT_EQ(got.size(), 1u) << "sent with or without room to show it";
        // Death at 11.0 leaves 13.0 - 11.0 = 2 seconds, and the velocity is that of a normal
        // throw.
        EXPECT_EQ(got[0], thrown_bytes(2.0f));
        EXPECT_EQ(p.alive, 0);
        EXPECT_EQ(p.grenades, 3) << "the respawn resets the count";
        EXPECT_DOUBLE_EQ(p.tool_timer, 13.0);
        EXPECT_EQ(client_state.death_camera, 1);
        EXPECT_EQ(client_state.scoped, 0);
        EXPECT_EQ(client_state.big_map_open, 0);
        EXPECT_EQ(sound_paths(), std::vector<std::string>{"wav/death.wav"});
        // Death leaves the timer set, so it is cleared here to let the second pass begin with a
        // fresh pull.
        p.tool_timer = 0.0;
    }
}

TEST_F(GrenadeTest, DeathWithoutAPulledPin)
{
    client_state.selected_tool = TOOL_WEAPON;
    handle_local_death();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(local().alive, 0);
    EXPECT_EQ(client_state.death_camera, 1);
}

TEST_F(GrenadeTest, TheRespawnPutsTheSelectionBack)
{
    ClientState& s = client_state;
    // These fields start at values other than the expected ones, so one that is not reset shows
    // up.
    s.selected_tool = TOOL_BLOCK;
    s.previous_tool = TOOL_SPADE;
    s.palette_index = -1;
    s.block_color = 0x123456;
    s.damage_indicator_end = 50.0;
    s.damage_source[0] = 3.0f;
    s.scoped = s.death_camera = s.big_map_open = 1;
    set_time(20.0);
    prepare_local_respawn();
    EXPECT_EQ(s.selected_tool, TOOL_WEAPON);
    EXPECT_EQ(s.previous_tool, TOOL_WEAPON);
    EXPECT_DOUBLE_EQ(s.tool_switch_end, 20.5);
    EXPECT_EQ(s.palette_index, 3);
    EXPECT_EQ(s.block_color, 0x6F6F6Fu);
    EXPECT_EQ(s.damage_indicator_end, 0.0);
    EXPECT_EQ(s.damage_source[0], 0.0f);
    EXPECT_EQ(s.scoped + s.death_camera + s.big_map_open, 0);
}
