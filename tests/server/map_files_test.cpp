/*
 * Takes map files through their whole life in a temporary folder: staging reads and checks a file
 * without touching the running map, placing or changing puts the staged data into use, and saving
 * writes the running map to vxl/gen.vxl. The running map is global, so tests load a known one
 * first and compare its stream afterwards. Failure cases check both the result and that the
 * earlier map or file is still there.
 */
#include "server/map_files.h"

#include "engine/map/map_stream.h"
#include "engine/map/voxel_storage.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_maps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string as_text(const std::vector<uint8_t>& bytes)
{
    // Built from a range, so the zero bytes that map data contains are kept; a C string would end
    // at the first one.
    return std::string(bytes.begin(), bytes.end());
}

TEST(MapFiles, OnlyAWholeGoodMapIsStaged)
{
    TempFolder folder;
    std::vector<uint8_t> good = make_slab_map(10, 12, 0x336699);
    std::vector<uint8_t> bad_slab = good;
    bad_slab[1] = 70; // the first column's top below the map
    write_text_file("vxl/good.vxl", as_text(good));
    write_text_file("vxl/long.vxl", as_text(good) + "trailing bytes are ignored");
    // Four bytes are one colour, so only the very last column is incomplete.
    write_text_file("vxl/short.vxl", as_text(good).substr(0, good.size() - 4));
    write_text_file("vxl/badslab.vxl", as_text(bad_slab));
    write_text_file("vxl/empty.vxl", "");
    // A folder does exist under the map's name, so it counts as refused with the system's reason,
    // not as missing.
    std::filesystem::create_directories("vxl/folder.vxl");
    // The reason is compared only for refused files; the empty ones in the other rows are not
    // checked. The name of 300 characters is longer than common file systems allow, and must count
    // as missing rather than as an error.
    struct Case {
        std::string name;
        int result;
        const char* reason;
    } cases[] = {
        {"good", 0, ""},
        {"long", 0, ""},
        {"short", MAP_FILE_REFUSED, "map data ends before the last column"},
        {"badslab", MAP_FILE_REFUSED, "map data holds a malformed column"},
        {"empty", MAP_FILE_REFUSED, "the file is empty"},
        {"folder", MAP_FILE_REFUSED, "the file cannot be read (Is a directory)"},
        {"missing", MAP_FILE_MISSING, ""},
        {std::string(300, 'g'), MAP_FILE_MISSING, ""},
    };
    for (const Case& c : cases) {
        StagedMap map;
        char reason[MAP_REFUSAL_SIZE] = "";
        EXPECT_EQ(stage_map_file(c.name.c_str(), &map, reason), c.result) << c.name.substr(0, 20);
        EXPECT_EQ(map.data != nullptr, c.result == 0);
        if (c.result == MAP_FILE_REFUSED) {
            EXPECT_STREQ(reason, c.reason) << c.name;
        }
        // Runs after every outcome, including those where nothing was staged and data is null.
        free_staged_map(&map);
    }
    EXPECT_EQ(can_open_map_file("good"), 1);
    EXPECT_EQ(can_open_map_file("missing"), 0);
    EXPECT_EQ(can_open_map_file(std::string(300, 'g').c_str()), 0);
}

TEST(MapFiles, PlacingAStagedMapReplacesTheRunningOne)
{
    TempFolder folder;
    // Differs from the next map in both depth and colour, so equal bytes at the end can only come
    // from the replacement.
    load_test_map(make_slab_map(20, 20, 0x112233));
    std::vector<uint8_t> next = make_slab_map(10, 12, 0x336699);
    write_text_file("vxl/next.vxl", as_text(next));
    StagedMap map;
    ASSERT_EQ(stage_map_file("next", &map), 0);
    EXPECT_EQ(place_staged_map(&map), MAP_OK);
    // Placing takes the data out of the staged map, so there is nothing left here to free.
    EXPECT_EQ(map.data, nullptr);
    std::vector<uint8_t> placed(get_map_stream_size());
    copy_map_stream(placed.data(), placed.size());
    EXPECT_EQ(placed, next);
}

TEST(MapFiles, GeneratedMapIsWrittenWholeOrNotAtAll)
{
    TempFolder folder;
    std::vector<uint8_t> map = make_slab_map(10, 12, 0x336699);
    load_test_map(map);
    std::filesystem::create_directories("vxl");
    ASSERT_EQ(save_generated_map(), 0);
    std::vector<uint8_t> saved(get_map_stream_size());
    copy_map_stream(saved.data(), saved.size());
    EXPECT_EQ(read_text_file("vxl/gen.vxl"), as_text(saved));
    // The name with .part is used only while writing; a finished save leaves nothing under it.
    EXPECT_FALSE(std::filesystem::exists("vxl/gen.vxl.part"));

    // A write that cannot happen is reported and leaves the earlier file.
    std::filesystem::create_directories("vxl/gen.vxl.part");
    // The folder just made occupies the .part name, so the save fails before it gets to gen.vxl.
    // The new map differs from the saved one, so an overwritten file would be noticed.
    load_test_map(make_slab_map(30, 30, 0x445566));
    testing::internal::CaptureStderr();
    EXPECT_EQ(save_generated_map(), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("vxl/gen.vxl cannot be written"), std::string::npos);
    EXPECT_EQ(read_text_file("vxl/gen.vxl"), as_text(saved));
}

// A gen.vxl that was there may be somebody's map: the next landscape keeps
// it as gen.vxl.old, one backup that the one after replaces.
TEST(MapFiles, AGeneratedMapKeepsTheGenVxlItReplaces)
{
    TempFolder folder;
    write_text_file("vxl/gen.vxl", "somebody's map");
    load_test_map(make_slab_map(10, 12, 0x336699));
    testing::internal::CaptureStderr();
    ASSERT_EQ(save_generated_map(), 0);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "vxl/gen.vxl is kept as vxl/gen.vxl.old; the new landscape is saved as vxl/gen.vxl\n");
    EXPECT_EQ(read_text_file("vxl/gen.vxl.old"), "somebody's map");
    std::string first = read_text_file("vxl/gen.vxl");
    load_test_map(make_slab_map(20, 22, 0x445566));
    testing::internal::CaptureStderr();
    ASSERT_EQ(save_generated_map(), 0);
    // The text is not needed, but the capture must be ended: googletest allows only one stderr
    // capture at a time.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_text_file("vxl/gen.vxl.old"), first);

    // When the old file cannot be kept, it is not replaced either.
    std::filesystem::remove("vxl/gen.vxl.old");
    // A folder with something in it can be neither replaced by renaming a file onto it nor removed
    // as an empty one could be, so the backup step must fail.
    std::filesystem::create_directories("vxl/gen.vxl.old/full");
    std::string second = read_text_file("vxl/gen.vxl");
    load_test_map(make_slab_map(30, 32, 0x445566));
    testing::internal::CaptureStderr();
    EXPECT_EQ(save_generated_map(), -1);
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("vxl/gen.vxl cannot be kept as vxl/gen.vxl.old"), std::string::npos) << said;
    EXPECT_EQ(read_text_file("vxl/gen.vxl"), second);
}

// Every column 64 bytes: exactly the 16 MiB a client takes, until sealing
// the border columns adds their side walls' colours.
std::vector<uint8_t> make_full_map()
{
    // Layers 10 to 24 are 15 colours; with the 4-byte header that makes 64 bytes a column, and 512
    // * 512 * 64 = 16777216.
    std::vector<uint8_t> map = make_slab_map(10, 24, 0x336699);
    EXPECT_EQ(map.size(), CLIENT_MAP_STREAM_LIMIT);
    return map;
}

TEST(MapFiles, AMapThatOutgrowsWhatAClientTakesIsRefusedAndTheRunningOneKept)
{
    TempFolder folder;
    std::vector<uint8_t> running = make_slab_map(20, 22, 0x112233);
    load_test_map(running);
    std::vector<uint8_t> before(get_map_stream_size());
    copy_map_stream(before.data(), before.size());
    write_text_file("vxl/full.vxl", as_text(make_full_map()));
    StagedMap map;
    char reason[MAP_REFUSAL_SIZE] = "";
    // Staging accepts the file because it is exactly at the limit. Only the change to it, which
    // seals the border, makes the stream too long.
    ASSERT_EQ(stage_map_file("full", &map, reason), 0) << "a valid map file";
    EXPECT_EQ(change_running_map(&map, reason), MAP_FILE_REFUSED);
    EXPECT_NE(std::string(reason).find("more than the 16777216 a client accepts"), std::string::npos) << reason;
    std::vector<uint8_t> after(get_map_stream_size());
    copy_map_stream(after.data(), after.size());
    // Compared with the stream copied before the attempt, so a change that was refused halfway
    // must have put everything back.
    EXPECT_EQ(after, before);

    write_text_file("vxl/small.vxl", as_text(make_slab_map(10, 12, 0x336699)));
    ASSERT_EQ(stage_map_file("small", &map, reason), 0);
    EXPECT_EQ(change_running_map(&map, reason), 0);
    // Layers 20 to 22 and 10 to 12 both take 16 bytes a column as files, so the sizes differ only
    // through the border walls, which are longer from a top at 10.
    EXPECT_NE(get_map_stream_size(), before.size());
}

} // namespace
