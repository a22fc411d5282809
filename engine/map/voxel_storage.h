#pragma once
#include <cstddef>
#include <cstdint>

// The map: 512 x 512 columns of 64 voxels, z 0 at the top and 63 at the
// bottom, each column kept as its run-length slab bytes (the VxlMap column
// form) inside one pool of 32-bit words.
//
// Column form, as stored and as sent: a list of slabs from the top down.
//   word 0 of a slab: byte 0 length (in words, header included; 0 = last
//   slab), byte 1 top, byte 2 bottom, byte 3 air (z where the air gap above
//   this slab begins; 0 in the first slab).
//   then one colour word (blue, green, red, shade) for each z top..bottom;
//   then, unless last, length - (bottom - top + 2) underside colours for the
//   z just above the next slab's air gap, ending at next.air - 1.
// Between the top run and the underside colours the voxels are solid and
// uncoloured (hidden); below the last slab's top run everything is solid down
// to z 63, so layer 63 is solid in every column.
//
// Reading a column (any thread, while no edit, set-up or generation runs; the
// main thread is the only writer and edits only between frames):
//   const uint8_t* s = (const uint8_t*)&voxel_pool[column_table[y * 512 + x]];
//   for (;;) {
//       top = s[1]; bottom = s[2];  colours at s + 4, one word per z
//       if (s[0] == 0) break;        last slab: solid down to 63
//       const uint8_t* next = s + s[0] * 4;
//       underside colours: count = s[0] - (bottom - top + 2), the words before
//       next, for z next[3] - count .. next[3] - 1
//       s = next;
//   }
// column_solid_mask[i] holds the same solidity as bit z of a uint64, kept in
// step with every change of the storage.

constexpr int MAP_SIZE = 512;
constexpr int MAP_DEPTH = 64;
constexpr int MAP_COLUMNS = MAP_SIZE * MAP_SIZE;

// A placed map starts at word 1 and may use 16 MiB from there.
constexpr size_t MAP_STREAM_MAX_BYTES = 0x1000000;
constexpr uint32_t MAP_AREA_WORDS = 0x400000;
// Beyond the map area the pool keeps room for columns that edits grow, so a
// map that fills its 16 MiB can still be edited.
constexpr uint32_t VOXEL_POOL_WORDS = 1 + MAP_AREA_WORDS + 0x200000;

extern uint32_t column_table[MAP_COLUMNS];
extern uint32_t voxel_pool[VOXEL_POOL_WORDS];
extern uint64_t pool_bitmap[(VOXEL_POOL_WORDS + 63) / 64];
extern uint32_t pool_cursor;
extern uint64_t column_solid_mask[MAP_COLUMNS];
// Goes up with every change of the stored map's content (a new map, stored
// edits, a rewritten colour), so a copy of the map can tell it is current.
extern uint32_t map_revision;

// Bits lo..hi-1 of a column mask, clamped to 0..64.
inline uint64_t layer_bits(int lo, int hi)
{
    if (lo < 0)
        lo = 0;
    if (hi > 64)
        hi = 64;
    if (hi <= lo)
        return 0;
    uint64_t upper = hi == 64 ? ~0ull : (1ull << hi) - 1;
    return upper & ~((1ull << lo) - 1);
}

inline const uint8_t* get_column_bytes(uint32_t column)
{
    return reinterpret_cast<const uint8_t*>(&voxel_pool[column_table[column]]);
}

// Bytes of a stored column, from its first header to the end of its last
// slab's top run.
uint32_t get_column_size(uint32_t column);

// Solidity of a stored column as bit z of a uint64 (bit 63 always set).
uint64_t compute_column_mask(const uint8_t* column);

// Marks words 0..used_words-1 in use and every other word free; the next
// search starts at used_words.
void reset_voxel_allocator(uint32_t used_words);

// First-fit search for words consecutive free words from pool_cursor,
// wrapping once; compacts the pool when nothing fits. Returns the first
// word, or 0 when the pool is full.
uint32_t allocate_voxel_words(uint32_t words);
void free_voxel_words(uint32_t first, uint32_t words);

// Places a map of the bottom layer alone (every column one slab, top 63, one
// colour word 0), the storage's state before the first map and after a
// refused one. Leaves the floating-piece lists alone.
void place_bottom_layer_map();

// Moves every column down, keeping their order in the pool, so that they lie
// back to back from word 1; the allocator then has one free stretch after
// them.
void compact_voxel_pool();
