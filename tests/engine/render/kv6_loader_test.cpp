/*
 * Checks the kv6 parser on small files built in memory. Kv6File starts out as a valid model of
 * three voxels; a test changes some of its fields, bytes() turns them into file contents, and
 * parse() hands those to parse_kv6. The tests cover the values read, the choice between the file's
 * face bits and the voxels' own neighbours, and the refusal of bad input, which shows as a null
 * result.
 */
#include "engine/map/sprite.h"
#include "engine/render/kv6_loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct FileVoxel {
    uint8_t b, g, r;
    uint16_t z;
    // One bit per face, set when the face is open; 63 leaves all six open.
    uint8_t faces;
};

// A model file built field by field, so that each field can be spoiled.
struct Kv6File {
    int32_t size[3] = {2, 1, 3};
    float pivot[3] = {1.0f, 0.5f, 3.0f};
    // Kept apart from voxels.size() so that a test can make the two disagree.
    int32_t count = 3;
    // Column (0, 0) holds z 0 and 2, column (1, 0) z 1.
    std::vector<FileVoxel> voxels = {{1, 2, 3, 0, 63}, {4, 5, 6, 2, 63}, {7, 8, 9, 1, 63}};
    // Voxels per x; the sum must equal count, here 2 + 1 = 3.
    std::vector<int32_t> slices = {2, 1};
    // Voxels per (x, y) column; the columns of one x must add up to its slice.
    std::vector<uint16_t> columns = {2, 1};
    std::vector<uint8_t> trailer;

    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> out = {'K', 'v', 'x', 'l'};
        auto put = [&](const void* p, size_t n) {
            const uint8_t* b = static_cast<const uint8_t*>(p);
            for (size_t i = 0; i < n; i++)
                out.push_back(b[i]);
        };
        put(size, 12);
        put(pivot, 12);
        put(&count, 4);
        for (const FileVoxel& v : voxels) {
            // z goes low byte first. The 0x80 is filler that must not reach the parsed colour: 1,
            // 2, 3 is expected back as 0x030201.
            const uint8_t rec[8] = {v.b, v.g, v.r, 0x80, (uint8_t)v.z, (uint8_t)(v.z >> 8), v.faces, 0};
            put(rec, 8);
        }
        put(slices.data(), slices.size() * 4);
        put(columns.data(), columns.size() * 2);
        put(trailer.data(), trailer.size());
        return out;
    }
};

std::unique_ptr<Kv6Model> parse(const std::vector<uint8_t>& b)
{
    return std::unique_ptr<Kv6Model>(parse_kv6(b.data(), b.size()));
}

TEST(Kv6Loader, ReadsSizesPivotVoxelsAndIgnoresAPalette)
{
    Kv6File file;
    file.trailer.assign(772, 0xAB);  // "SPal" and 768 bytes, or anything
    auto m = parse(file.bytes());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->size_x, 2);
    EXPECT_EQ(m->size_y, 1);
    EXPECT_EQ(m->size_z, 3);
    EXPECT_FLOAT_EQ(m->pivot_z, 3.0f);
    ASSERT_EQ(m->voxels.size(), 3u);
    EXPECT_EQ(m->voxels[0].color, 0x030201u);
    EXPECT_EQ(m->voxels[1].z, 2);
    // The file stores no x; it follows from the slice counts, which put the third voxel in the
    // second slice.
    EXPECT_EQ(m->voxels[2].x, 1);
    EXPECT_EQ(m->voxels[2].color, 0x090807u);
    // One entry more than there are columns; entry 1 is 2 because column 0 holds two voxels.
    ASSERT_EQ(m->column_start.size(), 3u);
    EXPECT_EQ(m->column_start[1], 2u);
}

TEST(Kv6Loader, HiddenFacesComeFromNeighboursAndConsistentFileBits)
{
    // A 2 x 1 x 1 bar: the two inner faces touch.
    Kv6File file;
    file.size[2] = 1;
    file.count = 2;
    file.voxels = {{1, 1, 1, 0, 63 & ~2}, {2, 2, 2, 0, 63 & ~1}};
    file.slices = {1, 1};
    file.columns = {1, 1};
    auto m = parse(file.bytes());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->voxels[0].hidden_faces, 2);
    EXPECT_EQ(m->voxels[1].hidden_faces, 1);
    // Bits that also hide the tops are used when they agree with the voxels...
    file.voxels = {{1, 1, 1, 0, 63 & ~2 & ~16}, {2, 2, 2, 0, 63 & ~1}};
    m = parse(file.bytes());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->voxels[0].hidden_faces, 2 | 16);
    // ...and ignored when they call a covered face open.
    file.voxels = {{1, 1, 1, 0, 63}, {2, 2, 2, 0, 0}};
    // Voxel 0 calls its covered face 2 open, which discards the bits of the whole file: voxel 1
    // claims all faces hidden, yet gets only 1, the face its neighbour covers.
    m = parse(file.bytes());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->voxels[0].hidden_faces, 2);
    EXPECT_EQ(m->voxels[1].hidden_faces, 1);
}

TEST(Kv6Loader, RefusesMalformedFiles)
{
    struct Case {
        const char* what;
        // Mostly one field changes, so the rest stays plausible: slices {-1, 4} still add up to 3,
        // and columns {3, 0} match the total but not the first slice. A count of 0x10000000 at 8
        // bytes each makes 2^31, too large for a signed 32-bit size.
        std::function<void(Kv6File&)> spoil;
    } cases[] = {
        {"zero x size", [](Kv6File& f) { f.size[0] = 0; }},
        {"negative y size", [](Kv6File& f) { f.size[1] = -1; }},
        {"huge z size", [](Kv6File& f) { f.size[2] = 1 << 30; }},
        {"too large a model", [](Kv6File& f) { f.size[0] = 1025; }},
        {"pivot not a number", [](Kv6File& f) { f.pivot[1] = NAN; }},
        {"infinite pivot", [](Kv6File& f) { f.pivot[0] = INFINITY; }},
        {"negative voxel count", [](Kv6File& f) { f.count = -1; }},
        {"count beyond the file", [](Kv6File& f) { f.count = 0x10000000; }},
        {"count larger than the voxels", [](Kv6File& f) { f.count = 4; }},
        {"slice counts too small", [](Kv6File& f) { f.slices = {1, 1}; }},
        {"slice count negative", [](Kv6File& f) { f.slices = {-1, 4}; }},
        {"slice counts too large", [](Kv6File& f) { f.slices = {2, 2}; }},
        {"column count beyond its slice", [](Kv6File& f) { f.columns = {3, 0}; }},
        {"columns short of their slice", [](Kv6File& f) { f.columns = {1, 1}; }},
        {"z beyond the size", [](Kv6File& f) { f.voxels[1].z = 3; }},
        {"z out of order", [](Kv6File& f) { std::swap(f.voxels[0], f.voxels[1]); }},
        {"z twice in a column", [](Kv6File& f) { f.voxels[1].z = 0; }},
        {"more voxels than cells", [](Kv6File& f) { f.size[2] = 1; }},
    };
    for (const Case& c : cases) {
        // A fresh file for each case, so that earlier damage does not carry over.
        Kv6File file;
        c.spoil(file);
        EXPECT_EQ(parse(file.bytes()), nullptr) << c.what;
    }
    std::vector<uint8_t> good = Kv6File().bytes();
    std::vector<uint8_t> bad = good;
    bad[0] = 'k';
    EXPECT_EQ(parse(bad), nullptr) << "magic";
    // Every truncation is refused.
    for (size_t n = 0; n < good.size(); n++) {
        // The copy holds exactly n bytes, with nothing valid behind them. The whole file is 32 +
        // 24 + 8 + 4 = 68 bytes and has no trailer, so even a cut of one byte loses part of a
        // column count.
        std::vector<uint8_t> cut(good.begin(), good.begin() + (ptrdiff_t)n);
        EXPECT_EQ(parse(cut), nullptr) << n << " bytes";
    }
    EXPECT_EQ(parse_kv6(nullptr, 100), nullptr);
    EXPECT_EQ(loadkv6(nullptr), nullptr);
    EXPECT_EQ(loadkv6("no such folder/none.kv6"), nullptr);
}

}  // namespace
