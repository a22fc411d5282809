// Map edits, grenades and the fog from the server, as the client applies
// them: its map changes only through the server's BlockAction, by the same
// shared edits the server runs.
#include "tests/client/game/game_fixture.h"

#include <cstring>

#include "client/game/particles.h"
#include "client/game/world_objects.h"
#include "engine/map/map_query.h"
#include "engine/map/map_stream.h"
#include "engine/render/render_target.h"
#include "shared/player.h"

namespace {

using WorldMessagesTest = GameTest;

constexpr int G = FIXTURE_GROUND_Z;

std::vector<uint8_t> copy_map()
{
    std::vector<uint8_t> map(get_map_stream_size());
    copy_map_stream(map.data(), map.size());
    return map;
}

BlockAction edit(uint8_t player, int action, int x, int y, int z)
{
    return BlockAction{MSG_BLOCK_ACTION, player, (uint8_t)action, 0, x, y, z};
}

} // namespace

TEST_F(WorldMessagesTest, BuildsInThePlayersColourWithASound)
{
    add_player(5, 1, "Builder");
    players[5].block_color = 0x102030;
    EXPECT_EQ(send(edit(5, BLOCK_BUILD, 200, 201, G - 1)), GAME_MESSAGE_APPLIED);
    uint32_t color = 0;
    ASSERT_TRUE(get_stored_color(200, 201, G - 1, &color));
    EXPECT_EQ(color & 0xF8F8F8, 0x102030u);
    EXPECT_EQ(color >> 24, 0x7Fu);
    ASSERT_EQ(played_sounds.size(), 1u);
    EXPECT_EQ(played_sounds[0].path, "wav/build.wav");
    EXPECT_EQ(played_sounds[0].volume, -700);
    EXPECT_EQ(played_sounds[0].position[0], 200.5f);
    EXPECT_EQ(played_sounds[0].position[2], G - 0.5f);
}

// Another player's spade shows a swing for a block and a dig for a column;
// the local player's own animation is his own.
TEST_F(WorldMessagesTest, DigsShowTheSpadeAndThrowDirt)
{
    add_player(5, 1, "Digger");
    players[5].tool = TOOL_SPADE;
    players[FIXTURE_LOCAL].tool = TOOL_SPADE;
    send(edit(5, BLOCK_DESTROY_COLUMN, 200, 200, G + 1));
    EXPECT_EQ(players[5].digging, 1);
    for (int z = G; z <= G + 2; z++)
        EXPECT_EQ(get_voxel_kind(200, 200, z), VOXEL_AIR) << z;
    EXPECT_EQ(particle_count, 6);
    EXPECT_EQ(particles[0].color & 0xFFFFFF, 0x336699u) << "the colour of the dug voxel";
    EXPECT_EQ(sound_paths(), std::vector<std::string>{"wav/hitground.wav"});

    send(edit(5, BLOCK_DESTROY, 210, 200, G));
    EXPECT_EQ(players[5].digging, 0);
    EXPECT_EQ(get_voxel_kind(210, 200, G), VOXEL_AIR);
    send(edit(FIXTURE_LOCAL, BLOCK_DESTROY_COLUMN, 220, 200, G));
    EXPECT_EQ(players[FIXTURE_LOCAL].digging, 0);
    players[5].tool = TOOL_BLOCK;
    send(edit(5, BLOCK_DESTROY_COLUMN, 230, 200, G));
    EXPECT_EQ(players[5].digging, 0) << "only a spade digs";
}

// A dig at air, or at a voxel hidden inside the ground, changes nothing at
// all: no voxel, no particle, no sound.
TEST_F(WorldMessagesTest, AColumnDigWithoutAColouredVoxelChangesNothing)
{
    add_player(5, 1, "Digger");
    std::vector<uint8_t> before = copy_map();
    send(edit(5, BLOCK_DESTROY_COLUMN, 200, 200, G - 5));
    send(edit(5, BLOCK_DESTROY_COLUMN, 200, 200, G + 10));
    EXPECT_EQ(copy_map(), before);
    EXPECT_EQ(particle_count, 0);
    EXPECT_TRUE(played_sounds.empty());
}

TEST_F(WorldMessagesTest, AGrenadeBlastCutsACube)
{
    add_player(5, 1, "Thrower");
    send(edit(5, BLOCK_DESTROY_CUBE, 200, 200, G));
    for (int x = 199; x <= 201; x++)
        for (int z = G; z <= G + 1; z++)
            EXPECT_EQ(get_voxel_kind(x, 200, z), VOXEL_AIR);
    EXPECT_NE(get_voxel_kind(198, 200, G), VOXEL_AIR);
    // Just above the map it still cuts the top layer.
    send(edit(5, BLOCK_DESTROY_CUBE, 300, 300, -1));
    EXPECT_EQ(get_voxel_kind(300, 300, 0), VOXEL_AIR);
}

TEST_F(WorldMessagesTest, AThrowAddsAGrenadeOfItsThrower)
{
    GrenadeThrow m{MSG_GRENADE_THROW, 7, {}, 2.0f, 10, 20, 30, 0.5f, 0.25f, -1};
    send(m);
    ASSERT_EQ(object_count, 1);
    const Sprite& g = world_objects[0];
    EXPECT_EQ(g.kind, 7);
    EXPECT_DOUBLE_EQ(g.time, FIXTURE_TIME + 2.0);
    EXPECT_EQ(g.position[1], 20.0f);
    EXPECT_EQ(g.velocity[2], -1.0f);
    EXPECT_EQ(g.axis_x[0], 0.05f);
    EXPECT_EQ(g.axis_z[2], 0.05f);
    EXPECT_EQ(g.model, model(MODEL_GRENADE));
}

TEST_F(WorldMessagesTest, FogColourFromItsBytes)
{
    send(ColorMessage{MSG_FOG_COLOR, 0, 0x10, 0x20, 0x30});
    EXPECT_EQ(fog_color[0], 0x10);
    EXPECT_EQ(fog_color[1], 0x20);
    EXPECT_EQ(fog_color[2], 0x30);
}
