/*
 * Checks how voxel models get from kv6 files into model_table: which file and team belong to a
 * model id, how black voxels take the team colour, and which files stop the client. The loading
 * tests work in a folder of generated models, where a test may replace or delete a file before it
 * calls load_models. Failures end the process, so they are checked by exit code and error text.
 */
#include "client/game/fatal_exit.h"
#include "client/game/game_modes.h"
#include "client/game/voxel_models.h"
#include "client/game/world_objects.h"
#include "shared/language.h"
#include "shared/model_sizes.h"

#include <regex>

#include "tests/client/game/folder_fixture.h"
#include "tests/client/game/kv6_fixture.h"

namespace {

// Puts a backslash before each character with a meaning in a regex, so a text can be matched
// literally: $& in the replacement stands for the match, and "a.b" becomes "a\.b".
std::string escape_regex(const std::string& text)
{
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

const Kv6Voxel& voxel_at(const Kv6Model* model, int x, int y, int z)
{
    for (const Kv6Voxel& v : model->voxels)
        if (v.x == x && v.y == y && v.z == z)
            return v;
    // Static because a reference to it is returned. Its colour is none of those the tests expect,
    // so a voxel missing from the model fails the comparison instead of crashing.
    static const Kv6Voxel none = {0xDEADBEEF, 0, 0, 0};
    return none;
}

TEST(ModelNames, FileAndColouringFollowFromTheName)
{
    struct Case {
        int id;
        const char* file;
        // 0 and 1 are the team whose colour is painted in, -1 leaves the file's colours. Two ids
        // can share a file and differ here, as MODEL_SPADE_3 and MODEL_SPADE do.
        int team;
    } cases[] = {
        {MODEL_SPADE_3, "kv6/SPADE.kv6", 0},        {MODEL_GRENADE_3, "kv6/GRENADE.kv6", 0},
        {MODEL_SPADE, "kv6/SPADE.kv6", -1},         {MODEL_PLAYERHEAD_B, "kv6/PLAYERHEAD.kv6", 0},
        {MODEL_PLAYERLEGC_G, "kv6/PLAYERLEGC.kv6", 1}, {MODEL_PLAYERDEAD_G, "kv6/PLAYERDEAD.kv6", 1},
        {MODEL_CP_N, "kv6/CP.kv6", -1},             {MODEL_TEAM_G, "kv6/TEAM.kv6", 1},
        {MODEL_TRACER, "kv6/TRACER.kv6", -1},
    };
    for (const Case& c : cases) {
        char file[64];
        ASSERT_EQ(get_model_file_name(c.id, file, sizeof file), 1);
        EXPECT_STREQ(file, c.file);
        EXPECT_EQ(get_model_team(c.id), c.team) << c.file;
    }
    char file[64];
    // MODEL_COUNT is one past the last id, so both ends of the range are refused.
    EXPECT_EQ(get_model_file_name(MODEL_COUNT, file, sizeof file), 0);
    EXPECT_EQ(get_model_file_name(-1, file, sizeof file), 0);
}

TEST(ModelColours, OnlyPureBlackTakesTheHalvedTeamColour)
{
    Kv6Model model;
    model.voxels = {{0x000000, 0, 0, 0}, {0x010000, 1, 0, 0}, {0xFF000000, 2, 0, 0}, {0x7F7F7F, 3, 0, 0}};
    // Each colour byte is halved and the top byte dropped: 0xC4 becomes 0x62, giving 0x000062.
    recolor_model(&model, 0xFF0000C4);
    EXPECT_EQ(model.voxels[0].color, 0x000062u);
    EXPECT_EQ(model.voxels[1].color, 0x010000u);
    EXPECT_EQ(model.voxels[2].color, 0x000062u) << "the top byte is not part of the colour";
    EXPECT_EQ(model.voxels[3].color, 0x7F7F7Fu);
    // The first pass left no black voxel, so a second colour finds nothing to paint; new team
    // colours need models read afresh from their files.
    recolor_model(&model, 0xFFFFFFFF);
    EXPECT_EQ(model.voxels[3].color, 0x7F7F7Fu);
}

class ModelLoadTest : public FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        write_kv6_models(folder);
        // load_language comes after the link, as it needs the language files; the error texts
        // checked below come from them.
        ASSERT_EQ(symlink((std::string(KMR_BIN_DIR) + "/languages").c_str(), "languages"), 0);
        load_language(0);
        // Set before any load, since load_models paints with the colours it finds at that moment.
        set_team_info("Blue", 0, 0xFF0000C4);
        set_team_info("Green", 1, 0xFF00C800);
    }
    void TearDown() override
    {
        free_models();
        free_language();
        FolderTest::TearDown();
    }
};

TEST_F(ModelLoadTest, HeldToolsAreMovedAndColouredTheRestKeepsItsFile)
{
    // A nonzero count shows that loading also empties the list of world objects.
    object_count = 3;
    load_models();
    EXPECT_EQ(object_count, 0);
    const Kv6Model* held = model_table[MODEL_SPADE_3];
    const Kv6Model* view = model_table[MODEL_SPADE];
    ASSERT_TRUE(held && view);
    // Tools held in a player's hand get their pivot shifted by an offset of their own, here +6,
    // -12, +2; the view model from the same file keeps its pivot.
    EXPECT_FLOAT_EQ(held->pivot_x, KV6_FIXTURE_PIVOT + 6);
    EXPECT_FLOAT_EQ(held->pivot_y, KV6_FIXTURE_PIVOT - 12);
    EXPECT_FLOAT_EQ(held->pivot_z, KV6_FIXTURE_PIVOT + 2);
    EXPECT_EQ(voxel_at(held, 0, 0, 0).color, 0x000062u);
    EXPECT_EQ(voxel_at(held, 1, 0, 0).color, KV6_FIXTURE_ALMOST_BLACK);
    EXPECT_FLOAT_EQ(view->pivot_x, KV6_FIXTURE_PIVOT);
    EXPECT_EQ(voxel_at(view, 0, 0, 0).color, 0u);
    const Kv6Model* grenade = model_table[MODEL_GRENADE_3];
    EXPECT_FLOAT_EQ(grenade->pivot_x, KV6_FIXTURE_PIVOT + 5);
    EXPECT_FLOAT_EQ(grenade->pivot_y, KV6_FIXTURE_PIVOT - 13);
    EXPECT_FLOAT_EQ(grenade->pivot_z, KV6_FIXTURE_PIVOT);
    EXPECT_EQ(voxel_at(grenade, 0, 0, 0).color, 0x000062u) << "every hand holds team 0's grenade";
    EXPECT_FLOAT_EQ(model_table[MODEL_SHOTGUN_3]->pivot_y, KV6_FIXTURE_PIVOT - 18);
    EXPECT_EQ(voxel_at(model_table[MODEL_PLAYERHEAD_G], 0, 0, 0).color, 0x006400u);
    EXPECT_EQ(voxel_at(model_table[MODEL_CP_N], 0, 0, 0).color, 0u);
    EXPECT_EQ(voxel_at(model_table[MODEL_INTEL_B], 0, 0, 0).color, 0x000062u);
    for (const Kv6Model* m : model_table)
        EXPECT_NE(m, nullptr);
}

TEST_F(ModelLoadTest, AReloadPaintsTheNewColoursAndKeepsTheOldModels)
{
    load_models();
    // Kept across the second load, which must put a new model in the table and leave this one
    // readable.
    const Kv6Model* first = model_table[MODEL_PLAYERTORSO_B];
    set_team_info("Red", 0, 0xFFC80000);
    load_models();
    EXPECT_EQ(voxel_at(model_table[MODEL_PLAYERTORSO_B], 0, 0, 0).color, 0x640000u);
    EXPECT_EQ(first->size_x, body_part_sizes[BODY_TORSO].size_x) << "a sprite may still point at it";
}

TEST_F(ModelLoadTest, AChangedDeadBodyPasses)
{
    // The dead body is not held to a fixed size, unlike the head in the last test.
    write("kv6/PLAYERDEAD.kv6", make_kv6_box(9, 2, 5));
    load_models();
    EXPECT_EQ(model_table[MODEL_PLAYERDEAD_B]->size_x, 9);
}

TEST_F(ModelLoadTest, AMissingOrDamagedFileEndsTheClient)
{
    // The box keeps its text; a line before it names the file.
    ASSERT_EQ(unlink("kv6/CP.kv6"), 0);
    // EXPECT_EXIT runs the load in a child process, so the test goes on after the exit. The
    // pattern is a regex, hence the escaped brackets.
    EXPECT_EXIT(load_models(), testing::ExitedWithCode(EXIT_FATAL),
                "kv6/CP.kv6: the model file cannot be read \\(No such file or directory\\)\nERROR: could not load kv6 file");
    std::string box = make_kv6_box(3, 3, 3);
    // Cuts the file at several depths, down to a single missing byte at the end; each must be
    // reported as damaged, not as unreadable.
    for (size_t cut : {size_t(3), size_t(20), size_t(40), box.size() - 1}) {
        write("kv6/CP.kv6", box.substr(0, cut));
        EXPECT_EXIT(load_models(), testing::ExitedWithCode(EXIT_FATAL),
                    "kv6/CP.kv6: the model file is damaged\nERROR: could not load kv6 file") << cut;
    }
}

TEST_F(ModelLoadTest, ABodyPartOfAnotherSizeEndsTheClient)
{
    const BodyPartSize& head = body_part_sizes[BODY_HEAD];
    // One voxel too wide is enough to be refused.
    write("kv6/PLAYERHEAD.kv6", make_kv6_box(head.size_x + 1, head.size_y, head.size_z));
    std::string text = get_language_string(TEXT_BAD_PLAYER_MODEL);
    // With an empty text the pattern would shrink to "ERROR: " and match other failures too.
    ASSERT_FALSE(text.empty());
    EXPECT_EXIT(load_models(), testing::ExitedWithCode(EXIT_FATAL), "ERROR: " + escape_regex(text));
}

} // namespace
