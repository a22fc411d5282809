/*
 * Loads finished model files from the kv6 folder under KMR_BIN_DIR through the real loader and
 * checks properties that other code relies on. One test compares sizes and pivots with
 * body_part_sizes, one looks for pure black voxels, and one checks a few fixed colours and pivots.
 * The tests share only the two helpers, and they need the model files to exist before they run.
 */
#include "engine/map/sprite.h"
#include "engine/render/kv6_loader.h"
#include "shared/model_sizes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::unique_ptr<Kv6Model> load_model(const std::string& stem)
{
    std::string path = std::string(KMR_BIN_DIR) + "/kv6/" + stem + ".kv6";
    return std::unique_ptr<Kv6Model>(loadkv6(path.c_str()));
}

// Masks off the top byte, so only an exact 0x000000 counts; a near black such as 0x010101 does
// not.
int count_black(const Kv6Model& m)
{
    int n = 0;
    for (const Kv6Voxel& v : m.voxels)
        n += (v.color & 0xFFFFFF) == 0;
    return n;
}

TEST(GeneratedModels, BodyPartsHaveTheSizesAndPivotsOfTheSharedTable)
{
    for (const BodyPartSize& part : body_part_sizes) {
        SCOPED_TRACE(part.name);
        auto m = load_model(part.name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->size_x, part.size_x);
        EXPECT_EQ(m->size_y, part.size_y);
        EXPECT_EQ(m->size_z, part.size_z);
        EXPECT_FLOAT_EQ(m->pivot_x, part.pivot_x);
        EXPECT_FLOAT_EQ(m->pivot_y, part.pivot_y);
        EXPECT_FLOAT_EQ(m->pivot_z, part.pivot_z);
    }
}

TEST(GeneratedModels, TeamColourIsPureBlackOnlyWhereTeamsShow)
{
    const struct {
        const char* stem;
        bool team_coloured;
    } files[] = {
        {"SPADE", false},      {"BLOCK", false},     {"SEMI", false},         {"SMG", false},
        {"SHOTGUN", false},    {"GRENADE", false},   {"TRACER", false},       {"PLAYERHEAD", true},
        {"PLAYERTORSO", true}, {"PLAYERTORSOC", true}, {"PLAYERARMS", true},  {"PLAYERLEG", true},
        {"PLAYERLEGC", true},  {"PLAYERDEAD", true}, {"INTEL", true},         {"CP", true},
        {"TEAM", true},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.stem);
        auto m = load_model(f.stem);
        ASSERT_NE(m, nullptr);
        // Without this an empty model would pass the zero count expected of the files without team
        // colour.
        EXPECT_FALSE(m->voxels.empty());
        if (f.team_coloured)
            EXPECT_GT(count_black(*m), 0);
        else
            EXPECT_EQ(count_black(*m), 0);
    }
}

TEST(GeneratedModels, BlockIsMidGreyAndObjectsSitOnTheirPivots)
{
    auto block = load_model("BLOCK");
    ASSERT_NE(block, nullptr);
    // Compares the whole word, so the top byte must be zero as well.
    for (const Kv6Voxel& v : block->voxels)
        ASSERT_EQ(v.color, 0x7F7F7Fu);
    // Objects standing on the ground: pivot at the bottom centre.
    for (const char* stem : {"INTEL", "CP"}) {
        auto m = load_model(stem);
        ASSERT_NE(m, nullptr) << stem;
        EXPECT_FLOAT_EQ(m->pivot_x, m->size_x / 2.0f) << stem;
        EXPECT_FLOAT_EQ(m->pivot_y, m->size_y / 2.0f) << stem;
        // z grows downwards, so the bottom of the model is at size_z, not at 0.
        EXPECT_FLOAT_EQ(m->pivot_z, (float)m->size_z) << stem;
    }
    // The grenade flies centred on its position.
    auto grenade = load_model("GRENADE");
    ASSERT_NE(grenade, nullptr);
    EXPECT_FLOAT_EQ(grenade->pivot_x, grenade->size_x / 2.0f);
    EXPECT_FLOAT_EQ(grenade->pivot_z, grenade->size_z / 2.0f);
}

}  // namespace
