/*
 * Builds solid voxel boxes byte by byte in memory and saves them under the model names the client
 * loads. make_kv6_box writes a header, one record per voxel and then two tables of voxel counts;
 * write_kv6_models stores one such box per file. Numbers go out in the byte order of the machine,
 * because put copies them as they lie in memory.
 */
#include "tests/support/kv6_fixture.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace {

template <typename T> void put(std::vector<uint8_t>& out, T value)
{
    size_t at = out.size();
    out.resize(at + sizeof value);
    memcpy(out.data() + at, &value, sizeof value);
}

uint32_t fixture_color(int x, int y, int z)
{
    if (y == 0 && z == 0 && x == 0)
        return 0;
    if (y == 0 && z == 0 && x == 1)
        return KV6_FIXTURE_ALMOST_BLACK;
    return KV6_FIXTURE_GREY;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

} // namespace

// A voxel record carries its z but no x or y, so the loops must run x, y, z in this nesting to
// agree with the count tables. A 3 x 3 x 3 box takes 32 header bytes, 27 records of 8, 3 counts of
// 4 and 9 counts of 2: 278 bytes.
std::vector<uint8_t> make_kv6_box(int size_x, int size_y, int size_z)
{
    std::vector<uint8_t> out = {'K', 'v', 'x', 'l'};
    put<int32_t>(out, size_x);
    put<int32_t>(out, size_y);
    put<int32_t>(out, size_z);
    put<float>(out, KV6_FIXTURE_PIVOT);
    put<float>(out, KV6_FIXTURE_PIVOT);
    put<float>(out, KV6_FIXTURE_PIVOT);
    put<int32_t>(out, size_x * size_y * size_z);
    for (int x = 0; x < size_x; x++)
        for (int y = 0; y < size_y; y++)
            for (int z = 0; z < size_z; z++) {
                uint32_t c = fixture_color(x, y, z);
                out.push_back(c & 0xFF);
                out.push_back(c >> 8 & 0xFF);
                out.push_back(c >> 16 & 0xFF);
                out.push_back(0);
                put<uint16_t>(out, (uint16_t)z);
                out.push_back(0);
                out.push_back(0);
            }
    // Voxels per x slab, then per column; each table must add up to the voxel count in the header.
    for (int x = 0; x < size_x; x++)
        put<int32_t>(out, size_y * size_z);
    for (int c = 0; c < size_x * size_y; c++)
        put<uint16_t>(out, (uint16_t)size_z);
    return out;
}

void write_kv6_models(const std::string& folder, const int32_t body_sizes[6][3])
{
    static const char* const BODY[6] = {"PLAYERHEAD", "PLAYERTORSO", "PLAYERTORSOC", "PLAYERARMS", "PLAYERLEG",
                                        "PLAYERLEGC"};
    static const char* const OTHERS[] = {"SPADE", "BLOCK", "SEMI", "SMG", "SHOTGUN", "GRENADE",
                                         "PLAYERDEAD", "INTEL", "CP", "TEAM", "TRACER"};
    std::string dir = folder + "/kv6";
    mkdir(dir.c_str(), 0755);
    for (int i = 0; i < 6; i++)
        write_file(dir + "/" + BODY[i] + ".kv6", make_kv6_box(body_sizes[i][0], body_sizes[i][1], body_sizes[i][2]));
    for (const char* name : OTHERS)
        write_file(dir + "/" + name + ".kv6", make_kv6_box(3, 3, 3));
}
