#pragma once
#include <cstdint>
#include <vector>

struct Sprite;

// Pieces of the map that lost every face-connected path to a column's last
// slab (the ground). The edits leave seeds (collect_piece_candidates); each
// find_floating_pieces pass tests at most PIECE_SEEDS_PER_PASS seeds and lists
// at most MAX_FLOATING_PIECES pieces; seeds it did not reach wait for the next
// pass, so no loose piece is ever lost. Both programs run the same passes.
// Connections do not wrap around the map's sides.

constexpr int MAX_FLOATING_PIECES = 32;
constexpr int PIECE_SEEDS_PER_PASS = 4096;

struct PieceSeed {
    int16_t x, y;
    int16_t z;
};

// One column's share of a piece: bit z set for each voxel.
struct PieceRun {
    uint32_t column;
    uint64_t bits;
};

struct FloatingPiece {
    PieceSeed seed;
    int32_t begin, end;  // its runs in piece_runs; end -1 once removed
    int32_t x_lo, x_hi, y_lo, y_hi, z_lo, z_hi;  // bounding box, half-open
    int32_t handled;
    // map_revision when the search found it; the removal of the other
    // pieces of its pass carries it along.
    uint32_t revision;
};

struct FloatingPieceList {
    int32_t count;
    FloatingPiece pieces[MAX_FLOATING_PIECES];
};

extern FloatingPieceList floating_pieces;
extern std::vector<PieceRun> piece_runs;
extern std::vector<PieceSeed> piece_candidates;

// Seeds every solid run of the columns of edit_box grown by one on every
// side (clamped to the map), that meets the grown z range.
void collect_piece_candidates();

// Tests waiting seeds and lists the unsupported pieces they belong to.
// Returns the number of pieces listed by this pass.
int find_floating_pieces();

// Takes piece index off the map. With a sprite, also builds its voxels as a
// Kv6Model (owned by the sprite, freed with free_kv6_model) centred on the
// piece, with unit axes. Returns 1 when the piece was removed (and the model
// made, when asked for), 0 for an invalid or already removed entry or when
// the model could not be allocated (the voxels are removed all the same).
int detach_floating_piece(int32_t index, Sprite* sprite);

// Drops the entries that were removed or handled.
void purge_floating_pieces();

// Empties the list, the runs and the waiting seeds (a new map).
void clear_floating_pieces();

// Removes every piece of the map that does not reach the ground, in one
// labelling pass over the whole map. Returns the number of voxels removed.
int remove_all_floating_voxels();
