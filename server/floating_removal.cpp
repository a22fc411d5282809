#include "server/floating_removal.h"

#include "engine/map/floating_pieces.h"

void sweep_floating_pieces()
{
    // One labelling pass over the whole map finds every piece at once, so
    // the sweep is not bound by the per-pass limits of the edit passes.
    remove_all_floating_voxels();
    clear_floating_pieces();
}

void remove_floating_pieces()
{
    for (int i = floating_pieces.count - 1; i >= 0; i--) {
        FloatingPiece& piece = floating_pieces.pieces[i];
        if (piece.handled)
            continue;
        piece.handled = 1;
        if (piece.end >= 0)
            detach_floating_piece(i, nullptr);
    }
}

void update_floating_pieces()
{
    find_floating_pieces();
    remove_floating_pieces();
    purge_floating_pieces();
}
