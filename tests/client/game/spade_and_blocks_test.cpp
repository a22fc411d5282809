/*
 * Covers the two tools that change the map, the spade and the block, together with the rule for
 * where a block may go. The tests aim the local player at a wall, the ground or another player,
 * hold the use key and run frames. They then compare the packets sent byte for byte, along with
 * the sounds, the block count and the next use time. Taking packets or sounds empties their lists.
 * Maps and the damage ring are shared state, so tests that wear down a block load a new map and
 * reset the ring's count first.
 */
#include "client/game/block_building.h"
#include "client/game/client_state.h"
#include "client/game/hit_detection.h"
#include "client/game/spade_step.h"
#include "shared/block_damage.h"
#include "shared/clock.h"
#include "shared/map_edits.h"
#include "shared/messages.h"
#include "shared/player_movement.h"
#include "tests/support/test_maps.h"

#include <string>
#include <vector>

#include "tests/client/game/local_player_fixture.h"

namespace {

constexpr int WALL_X = 262;
constexpr float LINE_Y = 256.5f;

class SpadeAndBlocksTest : public LocalPlayerTest {
protected:
    // The selection and the player's own tool are stored apart, and a test that set just one would
    // leave them contradicting each other.
    void hold_tool(int32_t tool)
    {
        client_state.selected_tool = tool;
        local().tool = tool;
    }

    void look(float x, float y, float z)
    {
        const float forward[3] = {x, y, z};
        set_player_orientation(&local(), forward);
    }

    // One cell wide and one deep, from z 30 down to the ground, so a level look from the eye meets
    // it.
    static void build_wall(int x)
    {
        for (int z = 30; z < FIXTURE_GROUND_Z; z++)
            build_block(x, (int)LINE_Y, z, 0x00808080);
    }

    static Packet block_action(int action, int x, int y, int z)
    {
        return bytes_of(BlockAction{MSG_BLOCK_ACTION, LOCAL_SLOT, (uint8_t)action, 0, x, y, z});
    }
};

// All fields but the eye and the crouch key are zero, as the placement rule is tested on these
// alone.
Player make_record(float x, float y, float z, int crouch)
{
    Player p = {};
    p.eye[0] = x;
    p.eye[1] = y;
    p.eye[2] = z;
    p.key_crouch = crouch;
    return p;
}

} // namespace

// Three rules decide: the cell must lie in the map above layer 62, its centre must be closer than
// 3 to the eye, and it must not overlap the body.
TEST(CanPlaceBlock, TheMapTheReachAndTheBody)
{
    // x = 1.5 - 0.95 puts the cell (1, y, z)'s centre exactly 0.95 to the side.
    const float edge_x = 1.5f - 0.95f;
    // Distances run from the eye to the cell's centre: from 100.5, cell 102 is 2 away and fits,
    // cell 103 is 3 away and does not. The map edge rows stay well within reach, so it is the edge
    // that refuses them. The body leaves room from 1 above the eye. Below it, a cell 2 away is
    // blocked for a standing player and free for a crouched one, who still blocks it at 1.5.
    const struct {
        const char* name;
        Player record;
        int x, y, z;
        int allowed;
    } cases[] = {
        {"in reach beside him", make_record(100.5f, 100.5f, 37.5f, 0), 102, 100, 37, 1},
        {"layer 61", make_record(100.5f, 100.5f, 59.5f, 0), 102, 100, 61, 1},
        {"layer 62 is water", make_record(100.5f, 100.5f, 59.5f, 0), 102, 100, 62, 0},
        {"above the map", make_record(100.5f, 100.5f, 1.5f, 0), 102, 100, -1, 0},
        {"x -1", make_record(0.5f, 100.5f, 37.5f, 0), -1, 100, 37, 0},
        {"x 512", make_record(511.5f, 100.5f, 37.5f, 0), 512, 100, 37, 0},
        {"y 512", make_record(100.5f, 511.5f, 37.5f, 0), 100, 512, 37, 0},
        {"3 away is out of reach", make_record(100.5f, 100.5f, 37.5f, 0), 103, 100, 37, 0},
        {"3 above is out of reach", make_record(100.5f, 100.5f, 37.5f, 0), 102, 100, 34, 0},
        {"inside the body", make_record(100.5f, 100.5f, 37.5f, 0), 100, 100, 38, 0},
        {"exactly 0.95 to the side", make_record(edge_x, 100.5f, 37.5f, 0), 1, 100, 38, 1},
        {"1 above the eye", make_record(100.5f, 100.5f, 37.5f, 0), 100, 100, 36, 1},
        {"0.9 above the eye", make_record(100.5f, 100.5f, 37.4f, 0), 100, 100, 36, 0},
        {"2 below, standing", make_record(100.5f, 100.5f, 36.5f, 0), 100, 100, 38, 0},
        {"2 below, crouched", make_record(100.5f, 100.5f, 36.5f, 1), 100, 100, 38, 1},
        {"1.5 below, crouched", make_record(100.5f, 100.5f, 37.0f, 1), 100, 100, 38, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(can_place_block(c.x, c.y, c.z, c.record), c.allowed) << c.name;
}

TEST_F(SpadeAndBlocksTest, ASwingReachesAFacePointCloserThan3)
{
    // A hit filled in by hand, to learn where the wall's face point lies; the eye is then set back
    // from it by the row's distance.
    RayHit wall = {};
    wall.hit = 1;
    wall.cell[0] = WALL_X;
    wall.face = 0;
    float face[3];
    get_face_point(wall, face);
    const struct {
        float distance;
        bool reaches;
    } cases[] = {{3.0f, false}, {2.95f, true}};
    for (const auto& c : cases) {
        load_test_map(make_slab_map(FIXTURE_GROUND_Z, FIXTURE_GROUND_Z + 1, FIXTURE_GROUND_COLOR));
        build_wall(WALL_X);
        block_damage_ring.count = 0;
        hold_tool(TOOL_SPADE);
        Player& p = local();
        look(1.0f, 0.0f, 0.0f);
        p.eye[0] = face[0] - c.distance;
        p.eye[1] = LINE_Y;
        p.eye[2] = 37.5f;
        p.key_use = 1;
        p.next_use_time = 0.0;
        // The spade step is called alone, because a whole simulated frame could move the eye away
        // from the distance under test.
        run_spade_step(LOCAL_SLOT);
        const std::vector<std::string> heard = sound_paths();
        if (c.reaches) {
            EXPECT_EQ(heard, (std::vector<std::string>{"wav/woosh.wav", "wav/hitground.wav"}));
            EXPECT_EQ(block_damage_ring.count, 1) << "the block takes damage";
        } else {
            EXPECT_EQ(heard, std::vector<std::string>{"wav/woosh.wav"}) << "out of reach, silently";
            EXPECT_EQ(block_damage_ring.count, 0);
        }
        // A swing that reaches nothing costs the same 0.2 s.
        EXPECT_DOUBLE_EQ(p.next_use_time, game_time + 0.2);
    }
}

// Two swings send nothing and the third sends a single destroy packet. The block goes back to the
// player, taking 49 to 50 but leaving 50 where it is.
TEST_F(SpadeAndBlocksTest, TheThirdSwingDestroysTheBlockAndGivesItBackUpTo50)
{
    for (int start : {49, 50}) {
        load_test_map(make_slab_map(FIXTURE_GROUND_Z, FIXTURE_GROUND_Z + 1, FIXTURE_GROUND_COLOR));
        build_wall(258);
        block_damage_ring.count = 0;
        hold_tool(TOOL_SPADE);
        Player& p = local();
        look(1.0f, 0.0f, 0.0f);
        p.blocks = start;
        p.key_use = 1;
        p.digging = 0;
        for (int swing = 1; swing <= 3; swing++) {
            // Skips the wait between swings, so three frames make three swings.
            p.next_use_time = 0.0;
            simulate();
        }
        const std::vector<Packet> got = sent();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], block_action(BLOCK_DESTROY, 258, 256, (int)p.eye[2]));
        EXPECT_EQ(p.blocks, 50);
        p.key_use = 0;
    }
}

// Against players the limit itself still hits, whereas a wall at exactly 3 is out of reach. The
// target has in_range 0 and is hit all the same.
TEST_F(SpadeAndBlocksTest, ASpadeBlowReachesAPlayer3AwayButNot301)
{
    const struct {
        float distance;
        bool hits;
    } cases[] = {{3.0f, true}, {3.01f, false}};
    for (const auto& c : cases) {
        hold_tool(TOOL_SPADE);
        Player& p = local();
        look(1.0f, 0.0f, 0.0f);
        Player& target = add_player(3, 1, 256.5f + c.distance, LINE_Y);
        target.in_range = 0;
        target.eye[0] = p.eye[0] + c.distance;
        target.eye[2] = p.eye[2];
        p.key_use = 1;
        p.digging = 0;
        p.next_use_time = 0.0;
        run_spade_step(LOCAL_SLOT);
        const std::vector<Packet> got = sent();
        if (c.hits) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0], (Packet{MSG_HIT, 3, HIT_MELEE}));
            EXPECT_EQ(sound_paths(), (std::vector<std::string>{"wav/woosh.wav", "wav/whack.wav"}));
        } else {
            EXPECT_TRUE(got.empty());
            EXPECT_EQ(sound_paths(), std::vector<std::string>{"wav/woosh.wav"});
        }
    }
}

// The column goes after more than a second of holding, and letting go sets the timer back to 0, so
// 0.9 s of digging counts for nothing later.
TEST_F(SpadeAndBlocksTest, DiggingRemovesAColumnAfterASecondHeld)
{
    hold_tool(TOOL_SPADE);
    Player& p = local();
    look(0.6f, 0.0f, 0.8f);
    p.key_use = 1;
    p.digging = 1;
    const double start = game_time;
    // Let go after 0.9 s: the dig is lost.
    while (game_time < start + 0.9)
        simulate();
    p.key_use = 0;
    simulate();
    EXPECT_EQ(p.tool_timer, 0.0);
    EXPECT_TRUE(sent().empty());
    sounds();

    p.key_use = 1;
    const double pressed = game_time;
    std::vector<double> digs;
    // 2.1 s leaves room for two digs of at most 1 s and two frames each, but not for a third.
    while (game_time < pressed + 2.1) {
        simulate();
        for (const Packet& packet : sent()) {
            EXPECT_EQ(packet, block_action(BLOCK_DESTROY_COLUMN, 258, 256, 40));
            digs.push_back(game_time - pressed);
        }
    }
    ASSERT_EQ(digs.size(), 2u);
    EXPECT_GT(digs[0], 1.0);
    EXPECT_LT(digs[0], 1.0 + 2.0 / 60.0 + 1e-9);
    EXPECT_GT(digs[1] - digs[0], 1.0) << "then every second and a frame";
    EXPECT_LT(digs[1] - digs[0], 1.0 + 2.0 / 60.0 + 1e-9);
    EXPECT_EQ(sound_paths(), (std::vector<std::string>{"wav/woosh.wav", "wav/woosh.wav"}));
}

// The first block comes at once and further ones after more than half a second, so 1.2 s yields
// three. They all name the same cell: the packet alone does not put the block into the map here,
// and the ray keeps falling on the ground.
TEST_F(SpadeAndBlocksTest, BuildingEveryHalfSecondWhileHeld)
{
    hold_tool(TOOL_BLOCK);
    Player& p = local();
    // Down at the ground two cells ahead.
    look(0.6f, 0.0f, 0.8f);
    p.key_use = 1;
    const double pressed = game_time;
    std::vector<double> builds;
    while (game_time < pressed + 1.2) {
        simulate();
        for (const Packet& packet : sent()) {
            EXPECT_EQ(packet, block_action(BLOCK_BUILD, 258, 256, 39));
            builds.push_back(game_time - pressed);
        }
    }
    ASSERT_EQ(builds.size(), 3u);
    EXPECT_LT(builds[0], 1.0 / 60.0 + 1e-9) << "the first at once";
    EXPECT_GT(builds[1] - builds[0], 0.5);
    EXPECT_LT(builds[1] - builds[0], 0.5 + 1.0 / 60.0 + 1e-9);
    EXPECT_EQ(p.blocks, FULL_BLOCKS - 3);
    EXPECT_EQ(sound_paths(), (std::vector<std::string>{"wav/switch.wav", "wav/switch.wav", "wav/switch.wav"}));
    EXPECT_EQ(client_state.build_target.front[0], 258);
    EXPECT_EQ(client_state.build_target.front[2], 39);
}

// Looking down, the free cell above the ground lies inside his own body, so nothing is sent and
// the target is reset to -1.
TEST_F(SpadeAndBlocksTest, NoBlockInsideTheBodyAndNoneWithoutBlocks)
{
    hold_tool(TOOL_BLOCK);
    Player& p = local();
    look(0.001f, 0.0f, 1.0f); // straight down at his feet
    p.key_use = 1;
    simulate();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(client_state.build_target.front[0], -1) << "no outline";

    look(0.6f, 0.0f, 0.8f);
    p.blocks = 0;
    p.next_use_time = 0.0;
    simulate();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(p.blocks, 0) << "the count does not go negative";
}

// front is the empty cell a block would fill, hit is the ground cell behind it: 39 and 40 here.
// When the ray meets nothing, front must go back to -1, or the old outline would linger.
TEST_F(SpadeAndBlocksTest, TheOutlineFollowsTheViewWhileTheButtonIsUp)
{
    hold_tool(TOOL_BLOCK);
    look(0.6f, 0.0f, 0.8f);
    simulate();
    EXPECT_EQ(client_state.build_target.front[0], 258);
    EXPECT_EQ(client_state.build_target.front[1], 256);
    EXPECT_EQ(client_state.build_target.front[2], 39);
    EXPECT_EQ(client_state.build_target.hit[2], 40);
    look(1.0f, 0.0f, -0.2f); // at the sky
    simulate();
    EXPECT_EQ(client_state.build_target.front[0], -1);
}
