#include "engine/map/floating_pieces.h"

#include "engine/map/column_edit.h"
#include "engine/map/sprite.h"
#include "engine/map/voxel_storage.h"

#include <algorithm>
#include <bit>
#include <new>

FloatingPieceList floating_pieces;
std::vector<PieceRun> piece_runs;
std::vector<PieceSeed> piece_candidates;

static constexpr uint64_t LAYER_63 = 1ull << 63;

// Voxels reached in the current pass, per column; a stamp saves clearing.
static std::vector<uint32_t> visit_stamp(MAP_COLUMNS, 0);
static std::vector<uint64_t> visit_bits(MAP_COLUMNS, 0);
static uint32_t pass_stamp;
static std::vector<PieceRun> walk_stack;
static std::vector<PieceRun> walk_found;

static void begin_pass()
{
    if (++pass_stamp == 0) {
        std::fill(visit_stamp.begin(), visit_stamp.end(), 0);
        pass_stamp = 1;
    }
}

static uint64_t& visited(uint32_t column)
{
    if (visit_stamp[column] != pass_stamp) {
        visit_stamp[column] = pass_stamp;
        visit_bits[column] = 0;
    }
    return visit_bits[column];
}

// The run of set bits of mask that holds bit b.
static uint64_t run_holding(uint64_t mask, int b)
{
    uint64_t below = ~mask & ((1ull << b) - 1);
    int lo = below ? 64 - std::countl_zero(below) : 0;
    uint64_t above = ~mask >> b;
    int hi = above ? b + std::countr_zero(above) : 64;
    return layer_bits(lo, hi);
}

void clear_floating_pieces()
{
    floating_pieces.count = 0;
    piece_runs.clear();
    piece_candidates.clear();
}

void collect_piece_candidates()
{
    int32_t x_lo = std::max(edit_box.x_lo - 1, 0), x_hi = std::min(edit_box.x_hi + 1, MAP_SIZE);
    int32_t y_lo = std::max(edit_box.y_lo - 1, 0), y_hi = std::min(edit_box.y_hi + 1, MAP_SIZE);
    uint64_t range = layer_bits(edit_box.z_lo - 1, edit_box.z_hi + 1);
    for (int32_t y = y_lo; y < y_hi; y++) {
        for (int32_t x = x_lo; x < x_hi; x++) {
            uint64_t mask = column_solid_mask[(uint32_t)y * MAP_SIZE + (uint32_t)x];
            uint64_t seeds = mask & range;
            while (seeds) {
                int z = std::countr_zero(seeds);
                uint64_t run = run_holding(mask, z);
                // A column's last run stands on the ground already.
                if (!(run & LAYER_63))
                    piece_candidates.push_back({(int16_t)x, (int16_t)y, (int16_t)z});
                seeds &= ~run;
            }
        }
    }
}

// Walks the solid runs face-connected to the walk stack's runs. Returns 1 as
// soon as one of them is a column's last run; otherwise walk_found holds
// every run of the piece.
static int walk_to_ground()
{
    static const int32_t dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
    while (!walk_stack.empty()) {
        PieceRun run = walk_stack.back();
        walk_stack.pop_back();
        walk_found.push_back(run);
        int32_t x = (int32_t)(run.column % MAP_SIZE), y = (int32_t)(run.column / MAP_SIZE);
        for (int d = 0; d < 4; d++) {
            int32_t nx = x + dx[d], ny = y + dy[d];
            if ((uint32_t)nx >= MAP_SIZE || (uint32_t)ny >= MAP_SIZE)
                continue;
            uint32_t n = (uint32_t)ny * MAP_SIZE + (uint32_t)nx;
            uint64_t mask = column_solid_mask[n];
            uint64_t& seen = visited(n);
            uint64_t touch = mask & run.bits & ~seen;
            while (touch) {
                uint64_t next = run_holding(mask, std::countr_zero(touch));
                if (next & LAYER_63)
                    return 1;
                seen |= next;
                walk_stack.push_back({n, next});
                touch &= ~next;
            }
        }
    }
    return 0;
}

static void list_piece(const PieceSeed& seed)
{
    FloatingPiece& p = floating_pieces.pieces[floating_pieces.count++];
    p.seed = seed;
    p.begin = (int32_t)piece_runs.size();
    p.x_lo = p.y_lo = p.z_lo = 1 << 30;
    p.x_hi = p.y_hi = p.z_hi = -1;
    for (const PieceRun& run : walk_found) {
        int32_t x = (int32_t)(run.column % MAP_SIZE), y = (int32_t)(run.column / MAP_SIZE);
        p.x_lo = std::min(p.x_lo, x);
        p.x_hi = std::max(p.x_hi, x + 1);
        p.y_lo = std::min(p.y_lo, y);
        p.y_hi = std::max(p.y_hi, y + 1);
        p.z_lo = std::min(p.z_lo, std::countr_zero(run.bits));
        p.z_hi = std::max(p.z_hi, 64 - std::countl_zero(run.bits));
        piece_runs.push_back(run);
    }
    p.end = (int32_t)piece_runs.size();
    p.handled = 0;
}

int find_floating_pieces()
{
    begin_pass();
    int listed = 0;
    size_t taken = 0;
    while (taken < piece_candidates.size() && taken < (size_t)PIECE_SEEDS_PER_PASS &&
           floating_pieces.count < MAX_FLOATING_PIECES) {
        PieceSeed seed = piece_candidates[taken++];
        uint32_t column = (uint32_t)seed.y * MAP_SIZE + (uint32_t)seed.x;
        uint64_t mask = column_solid_mask[column];
        if (seed.z < 0 || seed.z > 63 || !(mask >> seed.z & 1))
            continue;
        uint64_t& seen = visited(column);
        if (seen >> seed.z & 1)
            continue;
        uint64_t run = run_holding(mask, seed.z);
        seen |= run;
        if (run & LAYER_63)
            continue;
        walk_stack.clear();
        walk_found.clear();
        walk_stack.push_back({column, run});
        if (!walk_to_ground()) {
            list_piece(seed);
            listed++;
        }
    }
    piece_candidates.erase(piece_candidates.begin(), piece_candidates.begin() + (long)taken);
    return listed;
}

static Kv6Model* build_piece_model(const FloatingPiece& p)
{
    Kv6Model* model = new (std::nothrow) Kv6Model;
    if (!model)
        return nullptr;
    model->size_x = p.x_hi - p.x_lo;
    model->size_y = p.y_hi - p.y_lo;
    model->size_z = p.z_hi - p.z_lo;
    model->pivot_x = (float)model->size_x * 0.5f;
    model->pivot_y = (float)model->size_y * 0.5f;
    model->pivot_z = (float)model->size_z * 0.5f;
    for (int32_t i = p.begin; i < p.end; i++) {
        const PieceRun& run = piece_runs[(size_t)i];
        ColumnEdit column;
        decode_column(run.column, &column);
        // Only voxels with an open face can be seen; the piece touches
        // nothing, so every face-neighbour outside its runs is air.
        int32_t x = column.x, y = column.y;
        uint64_t sides = 0;
        const int32_t dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
        for (int d = 0; d < 4; d++) {
            int32_t nx = x + dx[d], ny = y + dy[d];
            uint64_t n = (uint32_t)nx < MAP_SIZE && (uint32_t)ny < MAP_SIZE
                             ? column_solid_mask[(uint32_t)ny * MAP_SIZE + (uint32_t)nx]
                             : 0;
            sides |= ~n;
        }
        uint64_t open = run.bits & (sides | ~(run.bits << 1) | ~(run.bits >> 1));
        while (open) {
            int z = std::countr_zero(open);
            open &= open - 1;
            uint32_t color = 0;
            if (column.colored >> z & 1) {
                color = column.color[z];
            } else {
                // A surface voxel the map left uncoloured: take the nearest
                // colour above it in the run.
                for (int up = z - 1; up >= 0 && (run.bits >> up & 1); up--)
                    if (column.colored >> up & 1) {
                        color = column.color[up];
                        break;
                    }
            }
            model->voxels.push_back({color, (uint16_t)(x - p.x_lo), (uint16_t)(y - p.y_lo),
                                     (uint16_t)(z - p.z_lo)});
        }
    }
    index_kv6_columns(model);
    return model;
}

static Kv6Model* try_build_piece_model(const FloatingPiece& p)
{
    try {
        return build_piece_model(p);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Takes a listed piece's voxels out of the map.
static void remove_piece_voxels(FloatingPiece& p)
{
    for (int32_t i = p.begin; i < p.end; i++) {
        const PieceRun& run = piece_runs[(size_t)i];
        remove_solid_voxels(begin_column_edit((int32_t)(run.column % MAP_SIZE), (int32_t)(run.column / MAP_SIZE)),
                            run.bits);
    }
    finish_column_edits();
    p.end = -1;
}

int detach_floating_piece(int32_t index, Sprite* sprite)
{
    if (index < 0 || index >= floating_pieces.count)
        return 0;
    FloatingPiece& p = floating_pieces.pieces[index];
    if (p.end < 0)
        return 0;
    int made = 1;
    if (sprite) {
        Kv6Model* model = try_build_piece_model(p);
        if (model) {
            sprite->position[0] = (float)p.x_lo + model->pivot_x;
            sprite->position[1] = (float)p.y_lo + model->pivot_y;
            sprite->position[2] = (float)p.z_lo + model->pivot_z;
            const float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            for (int k = 0; k < 3; k++) {
                sprite->axis_x[k] = axes[0][k];
                sprite->axis_y[k] = axes[1][k];
                sprite->axis_z[k] = axes[2][k];
            }
            sprite->model = model;
        } else {
            made = 0;
        }
    }
    remove_piece_voxels(p);
    return made;
}

void purge_floating_pieces()
{
    std::vector<PieceRun> kept_runs;
    int kept = 0;
    for (int i = 0; i < floating_pieces.count; i++) {
        FloatingPiece p = floating_pieces.pieces[i];
        if (p.end < 0 || p.handled)
            continue;
        int32_t begin = (int32_t)kept_runs.size();
        kept_runs.insert(kept_runs.end(), piece_runs.begin() + p.begin, piece_runs.begin() + p.end);
        p.begin = begin;
        p.end = (int32_t)kept_runs.size();
        floating_pieces.pieces[kept++] = p;
    }
    floating_pieces.count = kept;
    piece_runs.swap(kept_runs);
}

int remove_all_floating_voxels()
{
    begin_pass();
    walk_stack.clear();
    walk_found.clear();
    for (uint32_t c = 0; c < MAP_COLUMNS; c++) {
        uint64_t run = run_holding(column_solid_mask[c], 63);
        visited(c) = run;
        walk_stack.push_back({c, run});
    }
    // Every run reached from the ground is supported; walk_to_ground stops
    // only at unvisited last runs, and all of those are visited already.
    walk_to_ground();
    int removed = 0;
    for (uint32_t c = 0; c < MAP_COLUMNS; c++) {
        uint64_t loose = column_solid_mask[c] & ~visited(c);
        if (!loose)
            continue;
        removed += std::popcount(loose);
        remove_solid_voxels(begin_column_edit((int32_t)(c % MAP_SIZE), (int32_t)(c / MAP_SIZE)), loose);
    }
    finish_column_edits();
    walk_found.clear();
    return removed;
}
