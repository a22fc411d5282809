/*
 * Keeps the map's columns in a word pool, with a bitmap of the words in use, and hands out
 * stretches of it. An allocation searches from pool_cursor onwards, then from the pool's start,
 * and as a last resort packs the columns together and searches once more. Packing rewrites
 * column_table, so a word index or column pointer held across an allocation may go stale.
 */
#include "engine/map/voxel_storage.h"

#include <algorithm>
#include <cstring>
#include <vector>

uint32_t column_table[MAP_COLUMNS];
uint32_t voxel_pool[VOXEL_POOL_WORDS];
uint64_t pool_bitmap[(VOXEL_POOL_WORDS + 63) / 64];
uint32_t pool_cursor = 1;
uint64_t column_solid_mask[MAP_COLUMNS];
uint32_t map_revision;

uint32_t get_column_size(uint32_t column)
{
    const uint8_t* start = get_column_bytes(column);
    const uint8_t* s = start;
    while (s[0] != 0)
        s += s[0] * 4;
    // The last slab's length byte is 0, so its size comes from its colour run: a header plus
    // bottom - top + 1 words, which is 8 bytes for top 63, bottom 63.
    return (uint32_t)(s - start) + (uint32_t)(s[2] - s[1] + 2) * 4;
}

uint64_t compute_column_mask(const uint8_t* s)
{
    uint64_t mask = 0;
    for (;;) {
        int top = s[1];
        if (s[0] == 0)
            return mask | layer_bits(top, 64);
        const uint8_t* next = s + s[0] * 4;
        // Solid from this top down to the voxel before the next slab's air gap: top 10 and next
        // air 20 set bits 10..19.
        mask |= layer_bits(top, next[3]);
        s = next;
    }
}

static void mark_words(uint32_t first, uint32_t count, bool used)
{
    uint32_t w = first, end = first + count;
    while (w < end) {
        uint32_t bit = w & 63, n = std::min(64 - bit, end - w);
        // Shifting by 64 is undefined, so a full word has its own case. Words 60..69 take two
        // rounds: bits 60..63 of one entry, then bits 0..5 of the next.
        uint64_t bits = (n == 64 ? ~0ull : (1ull << n) - 1) << bit;
        if (used)
            pool_bitmap[w >> 6] |= bits;
        else
            pool_bitmap[w >> 6] &= ~bits;
        w += n;
    }
}

void reset_voxel_allocator(uint32_t used_words)
{
    if (used_words > VOXEL_POOL_WORDS)
        used_words = VOXEL_POOL_WORDS;
    memset(pool_bitmap, 0, sizeof pool_bitmap);
    uint32_t full = used_words / 64;
    memset(pool_bitmap, 0xFF, full * sizeof(uint64_t));
    mark_words(full * 64, used_words - full * 64, true);
    pool_cursor = used_words;
    map_revision++;
}

void free_voxel_words(uint32_t first, uint32_t words)
{
    // Word 0 never holds a column, because 0 stands for "no room" as an allocation result.
    if (first == 0 || first + words > VOXEL_POOL_WORDS)
        return;
    mark_words(first, words, false);
}

// Finds a free stretch in [from, limit); 0 when there is none.
static uint32_t search_free(uint32_t from, uint32_t limit, uint32_t words)
{
    uint32_t w = from;
    while (w + words <= limit) {
        uint64_t chunk = pool_bitmap[w >> 6];
        if (chunk == ~0ull) {
            w = (w | 63) + 1;
            continue;
        }
        uint32_t run = 0;
        while (run < words && !(pool_bitmap[(w + run) >> 6] >> ((w + run) & 63) & 1))
            run++;
        if (run == words)
            return w;
        // Word w + run is in use, so no fitting stretch can begin at or before it.
        w += run + 1;
    }
    return 0;
}

static uint32_t take_free(uint32_t words)
{
    uint32_t found = search_free(pool_cursor, VOXEL_POOL_WORDS, words);
    // The limit reaches words past the cursor, so a free stretch that begins just before the
    // cursor and crosses it is still found.
    if (!found)
        found = search_free(1, std::min(pool_cursor + words, VOXEL_POOL_WORDS), words);
    if (found) {
        mark_words(found, words, true);
        pool_cursor = found + words;
    }
    return found;
}

uint32_t allocate_voxel_words(uint32_t words)
{
    if (words == 0 || words >= VOXEL_POOL_WORDS)
        return 0;
    uint32_t found = take_free(words);
    if (!found) {
        compact_voxel_pool();
        found = take_free(words);
    }
    return found;
}

// Only words reached through column_table survive; a stretch allocated but not yet entered there
// counts as free afterwards.
void compact_voxel_pool()
{
    std::vector<uint32_t> order(MAP_COLUMNS);
    for (uint32_t i = 0; i < MAP_COLUMNS; i++)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [](uint32_t a, uint32_t b) { return column_table[a] < column_table[b]; });
    uint32_t out = 1;
    for (uint32_t column : order) {
        uint32_t words = get_column_size(column) / 4;
        uint32_t from = column_table[column];
        // Columns never overlap and are visited in pool order, so the
        // destination never passes a column still to be moved.
        if (from != out)
            memmove(&voxel_pool[out], &voxel_pool[from], words * 4);
        column_table[column] = out;
        out += words;
    }
    memset(pool_bitmap, 0, sizeof pool_bitmap);
    uint32_t full = out / 64;
    memset(pool_bitmap, 0xFF, full * sizeof(uint64_t));
    mark_words(full * 64, out - full * 64, true);
    pool_cursor = out;
}

void place_bottom_layer_map()
{
    for (uint32_t i = 0; i < MAP_COLUMNS; i++) {
        uint32_t at = 1 + i * 2;
        // As little-endian bytes this is 0, 63, 63, 0: last slab, top 63, bottom 63, air 0.
        voxel_pool[at] = 63u << 8 | 63u << 16;
        voxel_pool[at + 1] = 0;
        column_table[i] = at;
        column_solid_mask[i] = 1ull << 63;
    }
    uint32_t used = 1 + MAP_COLUMNS * 2;
    memset(pool_bitmap, 0, sizeof pool_bitmap);
    memset(pool_bitmap, 0xFF, used / 64 * sizeof(uint64_t));
    mark_words(used / 64 * 64, used % 64, true);
    pool_cursor = used;
    map_revision++;
}

// Until the first map is placed every column is the bottom layer alone, so
// every query and edit has a well-formed map to work on.
static int place_initial_map()
{
    place_bottom_layer_map();
    return 0;
}
[[maybe_unused]] static const int initial_map_placed = place_initial_map();
