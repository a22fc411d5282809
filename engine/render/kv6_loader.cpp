/*
 * Reads a voxel model from disk or memory, checks its tables and works out which voxel faces are
 * covered. loadkv6 gathers the file's bytes and passes them to parse_kv6, which fills voxels and
 * column_start together, then calls find_hidden_faces. That step looks up neighbours with
 * has_voxel, which needs the finished column table and z rising within each column. Any failure
 * returns null, and a returned model belongs to the caller.
 */
#include "engine/render/kv6_loader.h"

#include "engine/map/sprite.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr size_t KV6_HEADER_BYTES = 32;
constexpr size_t KV6_VOXEL_BYTES = 8;

// Builds the value from bytes, lowest first, so neither the pointer's alignment nor the host's
// byte order matters.
int32_t read_i32(const uint8_t* p)
{
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

float read_f32(const uint8_t* p)
{
    uint32_t bits = (uint32_t)read_i32(p);
    float v;
    memcpy(&v, &bits, sizeof v);
    return v;
}

uint16_t read_u16(const uint8_t* p)
{
    return (uint16_t)(p[0] | p[1] << 8);
}

// 1 when column (x, y) of the model holds a voxel at z.
bool has_voxel(const Kv6Model& m, int32_t x, int32_t y, int32_t z)
{
    if (x < 0 || y < 0 || x >= m.size_x || y >= m.size_y)
        return false;
    // Columns are stored with y running fastest. The search finds the first voxel in the column's
    // half-open range whose z is not below the one asked for, so an empty column or an outside z
    // simply yields false.
    size_t column = (size_t)x * (size_t)m.size_y + (size_t)y;
    uint32_t lo = m.column_start[column], hi = m.column_start[column + 1];
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (m.voxels[mid].z < z)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < m.column_start[column + 1] && m.voxels[lo].z == z;
}

}  // namespace

void find_hidden_faces(Kv6Model* m)
{
    // Without a complete column table the neighbour lookups would read past its end, so such a
    // model is left unchanged.
    if (!m || m->column_start.size() != (size_t)m->size_x * (size_t)m->size_y + 1)
        return;
    for (Kv6Voxel& v : m->voxels) {
        int32_t x = v.x, y = v.y, z = v.z;
        // Replaces earlier bits. Of two voxels at z 3 and 4 in one column, the first gets 32 and
        // the second 16; faces on the model's border stay open.
        v.hidden_faces = (uint8_t)((has_voxel(*m, x - 1, y, z) ? 1 : 0) | (has_voxel(*m, x + 1, y, z) ? 2 : 0) |
                                   (has_voxel(*m, x, y - 1, z) ? 4 : 0) | (has_voxel(*m, x, y + 1, z) ? 8 : 0) |
                                   (has_voxel(*m, x, y, z - 1) ? 16 : 0) | (has_voxel(*m, x, y, z + 1) ? 32 : 0));
    }
}

Kv6Model* parse_kv6(const uint8_t* data, size_t size)
{
    if (!data || size < KV6_HEADER_BYTES || memcmp(data, "Kvxl", 4) != 0)
        return nullptr;
    const int32_t sx = read_i32(data + 4), sy = read_i32(data + 8), sz = read_i32(data + 12);
    const float px = read_f32(data + 16), py = read_f32(data + 20), pz = read_f32(data + 24);
    const int32_t count = read_i32(data + 28);
    if (sx < 1 || sy < 1 || sz < 1 || sx > KV6_MAX_SIZE || sy > KV6_MAX_SIZE || sz > KV6_MAX_SIZE)
        return nullptr;
    if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(pz) || count < 0)
        return nullptr;
    // The counts and the tables must fit in the file before anything is
    // allocated from them.
    const size_t columns = (size_t)sx * (size_t)sy;
    const size_t voxel_bytes = (size_t)count * KV6_VOXEL_BYTES;
    // A 2 x 2 x 2 model with 3 voxels needs 32 + 24 + 8 + 8 = 72 bytes. Extra bytes at the end are
    // ignored.
    const size_t needed = KV6_HEADER_BYTES + voxel_bytes + (size_t)sx * 4 + columns * 2;
    if (needed > size || (uint64_t)count > (uint64_t)columns * (uint64_t)sz)
        return nullptr;
    const uint8_t* voxel_data = data + KV6_HEADER_BYTES;
    const uint8_t* slice_counts = voxel_data + voxel_bytes;
    const uint8_t* column_counts = slice_counts + (size_t)sx * 4;

    std::unique_ptr<Kv6Model> m(new (std::nothrow) Kv6Model);
    if (!m)
        return nullptr;
    m->size_x = sx;
    m->size_y = sy;
    m->size_z = sz;
    m->pivot_x = px;
    m->pivot_y = py;
    m->pivot_z = pz;
    try {
        m->voxels.resize((size_t)count);
        m->column_start.assign(columns + 1, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    uint32_t next = 0;
    for (int32_t x = 0; x < sx; x++) {
        const int32_t slice = read_i32(slice_counts + (size_t)x * 4);
        // next never exceeds count, so the unsigned subtraction cannot wrap; the column check
        // below relies on slice_end in the same way.
        if (slice < 0 || (uint32_t)slice > (uint32_t)count - next)
            return nullptr;
        uint32_t slice_end = next + (uint32_t)slice;
        for (int32_t y = 0; y < sy; y++) {
            const size_t column = (size_t)x * (size_t)sy + (size_t)y;
            const uint32_t n = read_u16(column_counts + column * 2);
            if (n > slice_end - next)
                return nullptr;
            m->column_start[column] = next;
            // Starting at -1 lets z = 0 pass. The strictly rising order enforced below is what the
            // binary search in has_voxel depends on.
            int32_t previous_z = -1;
            for (uint32_t i = 0; i < n; i++, next++) {
                const uint8_t* v = voxel_data + (size_t)next * KV6_VOXEL_BYTES;
                const int32_t z = read_u16(v + 4);
                // Each column lists its voxels once each, from the top down.
                if (z >= sz || z <= previous_z)
                    return nullptr;
                previous_z = z;
                Kv6Voxel& out = m->voxels[next];
                out.color = (uint32_t)v[2] << 16 | (uint32_t)v[1] << 8 | v[0];
                // A set bit in the file marks an open face, so the bits are inverted: 1 is stored
                // as 62.
                out.hidden_faces = (uint8_t)(~v[6] & 63);  // the file's word, checked below
                out.x = (uint16_t)x;
                out.y = (uint16_t)y;
                out.z = (uint16_t)z;
            }
        }
        // The column counts of a slice must add up to exactly its slice count.
        if (next != slice_end)
            return nullptr;
    }
    if (next != (uint32_t)count)
        return nullptr;
    // The closing entry gives the last column an end, since a column's range is read from its own
    // entry and the next.
    m->column_start[columns] = next;
    // The file's face bits count only when no face it calls open has a
    // neighbour in front of it.
    std::vector<uint8_t> file_hidden(m->voxels.size());
    for (size_t i = 0; i < m->voxels.size(); i++)
        file_hidden[i] = m->voxels[i].hidden_faces;
    // Overwrites hidden_faces, so the file's bits had to be copied first.
    find_hidden_faces(m.get());
    bool trusted = true;
    // One covered face that the file calls open discards the file's bits for the whole model.
    // Found 32 against file 0 fails; found 32 against file 36 passes, and the voxel ends up with
    // 36.
    for (size_t i = 0; i < m->voxels.size() && trusted; i++)
        trusted = (m->voxels[i].hidden_faces & ~file_hidden[i]) == 0;
    if (trusted)
        for (size_t i = 0; i < m->voxels.size(); i++)
            m->voxels[i].hidden_faces |= file_hidden[i];
    return m.release();
}

Kv6Model* loadkv6(const char* path)
{
    if (!path)
        return nullptr;
    FILE* file = fopen(path, "rb");
    if (!file)
        return nullptr;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    bool ok = true;
    // Whole files of up to 64 MiB; a model is far smaller.
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) {
        // Checked before the insert, so the buffer never grows past the limit.
        if (bytes.size() + got > ((size_t)64 << 20)) {
            ok = false;
            break;
        }
        try {
            bytes.insert(bytes.end(), chunk, chunk + got);
        } catch (const std::bad_alloc&) {
            ok = false;
            break;
        }
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart and must be asked
    // before fclose.
    if (ferror(file))
        ok = false;
    fclose(file);
    // An empty file arrives with size 0 and fails the header check in parse_kv6.
    return ok ? parse_kv6(bytes.data(), bytes.size()) : nullptr;
}
