#pragma once
#include <cstdint>

// The edit cycle, used by both programs in the same order so that their maps
// agree on every solid voxel:
//   set edit_box and voxel_color_callback; begin_column_edit per column;
//   remove_solid_run / insert_solid_run; finish_column_edits; after removals
//   collect_piece_candidates (floating_pieces.h).
// Nothing is stored until finish_column_edits, which re-encodes the edited
// columns and gives every solid voxel that has an open face (see
// is_voxel_solid_bounded) a colour: existing colours stay, missing ones come
// from voxel_color_callback. A removal also re-encodes the neighbouring
// columns whose side faces it uncovered.

// Half-open ranges [lo, hi) of the current edit.
struct EditBox {
    int32_t x_lo, x_hi;
    int32_t y_lo, y_hi;
    int32_t z_lo, z_hi;
};
extern EditBox edit_box;

// Colour of a voxel an edit makes visible (blue, green, red, shade).
using VoxelColorCallback = uint32_t (*)(int32_t* x, int32_t* y, int32_t* z);
extern VoxelColorCallback voxel_color_callback;

// A decoded column: bit z of solid is voxel z; colored marks the voxels
// whose color[z] holds their colour word.
struct ColumnEdit {
    int32_t x, y;
    uint64_t solid;
    uint64_t colored;
    uint64_t removed;
    uint32_t color[64];
};

// Opens column (x, y) for editing, or returns the edit already open on it;
// nullptr for a column outside the map. Valid until finish_column_edits.
ColumnEdit* begin_column_edit(int32_t x, int32_t y);

// Removes edit_box's z range. Layer 63 stays: it is solid in every column.
void remove_solid_run(ColumnEdit* edit);

// Removes the voxels of bits (bit z = voxel z), layer 63 excepted.
void remove_solid_voxels(ColumnEdit* edit, uint64_t bits);

// Makes z_lo..z_hi-1 solid (clamped to 0..63).
void insert_solid_run(ColumnEdit* edit, int32_t z_lo, int32_t z_hi);

// Stores every open edit. Returns 0, or the number of columns that could not
// be stored because the pool was full (those keep their old form).
int finish_column_edits();

// Takes the solid run lo..hi-1 out of the stored column at once, outside
// the edit cycle: the run's slab goes, the column shrinks where it lies and
// nothing else of it changes. Only for a whole run that is not the column's
// last and whose removal uncovers nothing (its neighbours are air there or
// go with it, as for a loose piece): no voxel gets a colour. Returns 1, or 0
// with nothing changed when the column holds no slab of exactly that run or
// is open in the edit cycle.
int remove_stored_run(uint32_t column, int lo, int hi);

// Decodes a stored column; used by the edit cycle and by tests.
void decode_column(uint32_t column, ColumnEdit* out);
