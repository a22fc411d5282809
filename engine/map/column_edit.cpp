#include "engine/map/column_edit.h"

#include "engine/map/voxel_storage.h"

#include <bit>
#include <cstring>
#include <deque>
#include <vector>

EditBox edit_box;
VoxelColorCallback voxel_color_callback;

static constexpr uint64_t LAYER_63 = 1ull << 63;

// Open edits (the first open_count slots; the slots are kept for reuse, and
// a deque never moves them), and for each column its slot plus one.
static std::deque<ColumnEdit> open_edits;
static size_t open_count;
static std::vector<int32_t> edit_index_of(MAP_COLUMNS, 0);

void decode_column(uint32_t column, ColumnEdit* out)
{
    out->x = (int32_t)(column % MAP_SIZE);
    out->y = (int32_t)(column / MAP_SIZE);
    out->solid = column_solid_mask[column];
    out->colored = 0;
    out->removed = 0;
    const uint8_t* s = get_column_bytes(column);
    for (;;) {
        int top = s[1], bottom = s[2];
        const uint32_t* words = reinterpret_cast<const uint32_t*>(s);
        for (int z = top; z <= bottom; z++) {
            out->color[z] = words[1 + z - top];
            out->colored |= 1ull << z;
        }
        if (s[0] == 0)
            break;
        const uint8_t* next = s + s[0] * 4;
        int underside = s[0] - (bottom - top + 2);
        int air = next[3];
        const uint32_t* under = reinterpret_cast<const uint32_t*>(next) - underside;
        for (int i = 0; i < underside; i++) {
            out->color[air - underside + i] = under[i];
            out->colored |= 1ull << (air - underside + i);
        }
        s = next;
    }
}

ColumnEdit* begin_column_edit(int32_t x, int32_t y)
{
    if ((uint32_t)x >= MAP_SIZE || (uint32_t)y >= MAP_SIZE)
        return nullptr;
    uint32_t column = (uint32_t)y * MAP_SIZE + (uint32_t)x;
    if (edit_index_of[column])
        return &open_edits[edit_index_of[column] - 1];
    if (open_count == open_edits.size())
        open_edits.emplace_back();
    ColumnEdit* edit = &open_edits[open_count++];
    decode_column(column, edit);
    edit_index_of[column] = (int32_t)open_count;
    return edit;
}

void remove_solid_voxels(ColumnEdit* edit, uint64_t bits)
{
    if (!edit)
        return;
    bits &= edit->solid & ~LAYER_63;
    edit->solid &= ~bits;
    edit->colored &= ~bits;
    edit->removed |= bits;
}

void remove_solid_run(ColumnEdit* edit)
{
    remove_solid_voxels(edit, layer_bits(edit_box.z_lo, edit_box.z_hi));
}

void insert_solid_run(ColumnEdit* edit, int32_t z_lo, int32_t z_hi)
{
    if (!edit)
        return;
    edit->solid |= layer_bits(z_lo, z_hi);
}

// Solidity of a column; finish_column_edits has already put the edited
// columns' new masks in place. 0 outside the map, whose sides count as open.
static uint64_t pending_mask(int32_t x, int32_t y)
{
    if ((uint32_t)x >= MAP_SIZE || (uint32_t)y >= MAP_SIZE)
        return 0;
    return column_solid_mask[(uint32_t)y * MAP_SIZE + (uint32_t)x];
}

static uint64_t exposed_voxels(const ColumnEdit& e)
{
    uint64_t solid = e.solid;
    uint64_t open = ~(solid << 1) | ~((solid >> 1) | LAYER_63);
    open |= ~pending_mask(e.x - 1, e.y) | ~pending_mask(e.x + 1, e.y);
    open |= ~pending_mask(e.x, e.y - 1) | ~pending_mask(e.x, e.y + 1);
    return solid & open;
}

// The longest stretch of set bits of free inside [lo, hi); the first of equal
// ones. Returns its start and writes its end.
static int longest_stretch(uint64_t free, int lo, int hi, int* end)
{
    int best_lo = lo, best_hi = lo;
    int z = lo;
    while (z < hi) {
        if (!(free >> z & 1)) {
            z++;
            continue;
        }
        int start = z;
        while (z < hi && (free >> z & 1))
            z++;
        if (z - start > best_hi - best_lo) {
            best_lo = start;
            best_hi = z;
        }
    }
    *end = best_hi;
    return best_lo;
}

static uint32_t color_from_callback(int32_t x, int32_t y, int32_t z)
{
    return voxel_color_callback ? voxel_color_callback(&x, &y, &z) : 0;
}

// Encodes e as slabs into out (room for 160 words); returns the word count.
// Decides which voxels carry colours and fetches the missing ones.
static uint32_t encode_column(ColumnEdit& e, uint32_t* out)
{
    uint64_t must = (e.colored & e.solid) | exposed_voxels(e);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(out);
    uint32_t at = 0;
    int air = 0;
    int z = 0;
    uint32_t header_at = 0;
    while (z < 64) {
        while (!(e.solid >> z & 1))
            z++;
        int start = z;
        while (z < 64 && (e.solid >> z & 1))
            z++;
        int end = z;
        bool last = end == 64;
        int hidden_lo, hidden_hi;
        if (last) {
            uint64_t run_must = must & layer_bits(start, 64);
            hidden_lo = run_must ? 64 - std::countl_zero(run_must) : start;
            hidden_hi = 64;
        } else {
            hidden_lo = longest_stretch(~must, start, end, &hidden_hi);
            if (hidden_lo == hidden_hi)
                hidden_lo = hidden_hi = end;
        }
        for (int c = start; c < end; c++) {
            if ((c < hidden_lo || c >= hidden_hi) && !(e.colored >> c & 1)) {
                e.color[c] = color_from_callback(e.x, e.y, c);
                e.colored |= 1ull << c;
            }
        }
        e.colored &= ~layer_bits(hidden_lo, hidden_hi);
        if (at) {
            // The previous slab's length now that its undersides are known.
            bytes[header_at * 4] = (uint8_t)(at - header_at);
        }
        header_at = at;
        bytes[at * 4 + 0] = 0;
        bytes[at * 4 + 1] = (uint8_t)start;
        bytes[at * 4 + 2] = (uint8_t)(hidden_lo - 1);
        bytes[at * 4 + 3] = (uint8_t)air;
        at++;
        for (int c = start; c < hidden_lo; c++)
            out[at++] = e.color[c];
        for (int c = hidden_hi; c < end; c++)
            out[at++] = e.color[c];
        air = end;
        if (last)
            break;
    }
    return at;
}

// Stores an encoded column in fresh words; 0 when the pool is full.
static int store_column(uint32_t column, const uint32_t* words, uint32_t count)
{
    uint32_t old_words = get_column_size(column) / 4;
    uint32_t old_at = column_table[column];
    if (count == old_words && memcmp(&voxel_pool[old_at], words, count * 4) == 0)
        return 1;
    uint32_t at = allocate_voxel_words(count);
    if (!at) {
        // The column keeps its old form, and its mask must say so.
        column_solid_mask[column] = compute_column_mask(get_column_bytes(column));
        return 0;
    }
    // Compaction inside the allocation may have moved the old column.
    old_at = column_table[column];
    memcpy(&voxel_pool[at], words, count * 4);
    column_table[column] = at;
    free_voxel_words(old_at, old_words);
    return 1;
}

int remove_stored_run(uint32_t column, int lo, int hi)
{
    if (column >= MAP_COLUMNS || (open_count && edit_index_of[column]))
        return 0;
    uint32_t first = column_table[column];
    uint32_t* words = &voxel_pool[first];
    uint32_t slab = 0, gone = 0, next = 0;
    for (;;) {
        const uint8_t* s = reinterpret_cast<const uint8_t*>(&words[slab]);
        if (s[0] == 0)
            break;
        uint32_t after = slab + s[0];
        if (!gone && s[1] == lo && reinterpret_cast<const uint8_t*>(&words[after])[3] == hi) {
            gone = s[0];
            next = after;
        }
        slab = after;
    }
    if (!gone)
        return 0;
    const uint8_t* last = reinterpret_cast<const uint8_t*>(&words[slab]);
    uint32_t end = slab + (uint32_t)(last[2] - last[1] + 2);
    // The next slab's air gap now reaches up to where the removed run's
    // began (the header's last byte); the underside colours above it keep
    // their place.
    uint8_t* header = reinterpret_cast<uint8_t*>(&words[next - gone]);
    header[0] = reinterpret_cast<const uint8_t*>(&words[next])[0];
    header[1] = reinterpret_cast<const uint8_t*>(&words[next])[1];
    header[2] = reinterpret_cast<const uint8_t*>(&words[next])[2];
    for (uint32_t w = next + 1; w < end; w++)
        words[w - gone] = words[w];
    free_voxel_words(first + end - gone, gone);
    column_solid_mask[column] &= ~layer_bits(lo, hi);
    map_revision++;
    return 1;
}

int finish_column_edits()
{
    if (open_count > 0)
        map_revision++;
    // Side faces that removals uncovered in columns nobody opened.
    size_t opened = open_count;
    for (size_t i = 0; i < opened; i++) {
        ColumnEdit& e = open_edits[i];
        if (!e.removed)
            continue;
        const int32_t dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
        for (int d = 0; d < 4; d++) {
            int32_t nx = e.x + dx[d], ny = e.y + dy[d];
            if ((uint32_t)nx >= MAP_SIZE || (uint32_t)ny >= MAP_SIZE)
                continue;
            uint32_t n = (uint32_t)ny * MAP_SIZE + (uint32_t)nx;
            if (edit_index_of[n] || !(column_solid_mask[n] & e.removed))
                continue;
            ColumnEdit probe;
            decode_column(n, &probe);
            if (probe.solid & e.removed & ~probe.colored)
                begin_column_edit(nx, ny);
        }
    }
    // The new solidity of every edited column is in place before any is
    // encoded, since each one's open faces depend on its neighbours.
    for (size_t i = 0; i < open_count; i++) {
        ColumnEdit& e = open_edits[i];
        e.solid |= LAYER_63;
        column_solid_mask[(uint32_t)e.y * MAP_SIZE + (uint32_t)e.x] = e.solid;
    }
    int failed = 0;
    uint32_t words[160];
    for (size_t i = 0; i < open_count; i++) {
        ColumnEdit& e = open_edits[i];
        uint32_t column = (uint32_t)e.y * MAP_SIZE + (uint32_t)e.x;
        uint32_t count = encode_column(e, words);
        if (!store_column(column, words, count))
            failed++;
        edit_index_of[column] = 0;
    }
    open_count = 0;
    // Keep the slots of ordinary edits; give back those of a huge one.
    if (open_edits.size() > 4096)
        open_edits.resize(4096);
    return failed;
}
