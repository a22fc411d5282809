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

// Runs claimed by the walks of the current pass, per column, and among them
// those that a walk found joined to the ground. A walk that meets a run an
// earlier walk claimed meets the ground: every run claimed before belongs to
// a listed piece, which no other run touches, or was claimed on the way to
// the ground. Both are zero outside a pass; the claims of a pass are
// listed, so the next pass clears only those.
struct VisitMark {
    uint64_t claimed;
    uint64_t grounded;
};
static std::vector<VisitMark> visit_marks(MAP_COLUMNS, VisitMark{0, 0});
static std::vector<PieceRun> pass_claims;
static std::vector<PieceRun> walk_stack;
static std::vector<PieceRun> walk_found;

static void begin_pass()
{
    if (pass_claims.size() > MAP_COLUMNS / 4)
        std::fill(visit_marks.begin(), visit_marks.end(), VisitMark{0, 0});
    else
        for (const PieceRun& claim : pass_claims)
            visit_marks[claim.column] = VisitMark{0, 0};
    pass_claims.clear();
}

static void claim_run(uint32_t column, uint64_t bits)
{
    visit_marks[column].claimed |= bits;
    pass_claims.push_back({column, bits});
}

// Marks the claims from index first on as joined to the ground.
static void ground_claims(size_t first)
{
    for (size_t i = first; i < pass_claims.size(); i++)
        visit_marks[pass_claims[i].column].grounded |= pass_claims[i].bits;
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

// The walk claims runs (sets their bits in the visit marks) span by span: a
// span is a chain of runs along one row, each touching the one before it,
// so the walk reads the masks mostly in the order in which they lie. Runs
// found touching a span but not claimed by it wait on walk_stack.

// Pushes each unclaimed run of column n that touches bits, but not those
// that touch skip: they touch a run already waiting in the column before
// them in the same row, whose span will reach them. Returns every unclaimed
// run that touches bits; sets *ground when one of them is a column's last
// or bits touch a run found joined to the ground.
[[gnu::always_inline]] static inline uint64_t push_touching(uint32_t n, uint64_t bits, uint64_t skip, int* ground)
{
    uint64_t mask = column_solid_mask[n];
    if (!(mask & bits))
        return 0;
    const VisitMark& mark = visit_marks[n];
    *ground |= (mask & bits & mark.grounded) != 0;
    uint64_t touch = mask & bits & ~mark.claimed;
    uint64_t found = 0;
    while (touch) {
        uint64_t run = run_holding(mask, std::countr_zero(touch));
        touch &= ~run;
        found |= run;
        *ground |= (run & LAYER_63) != 0;
        if (!(run & skip))
            walk_stack.push_back({n, run});
    }
    return found;
}

// Claims the first unclaimed run of column n that touches bits, leaving
// the others that touch it waiting. Returns it, or 0 when none touches;
// sets *ground as push_touching does.
[[gnu::always_inline]] static inline uint64_t claim_touching(uint32_t n, uint64_t bits, int* ground)
{
    uint64_t mask = column_solid_mask[n];
    if (!(mask & bits))
        return 0;
    const VisitMark& mark = visit_marks[n];
    *ground |= (mask & bits & mark.grounded) != 0;
    uint64_t touch = mask & bits & ~mark.claimed;
    if (!touch)
        return 0;
    uint64_t first = run_holding(mask, std::countr_zero(touch));
    claim_run(n, first);
    *ground |= (first & LAYER_63) != 0;
    touch &= ~first;
    while (touch) {
        uint64_t run = run_holding(mask, std::countr_zero(touch));
        touch &= ~run;
        *ground |= (run & LAYER_63) != 0;
        walk_stack.push_back({n, run});
    }
    return first;
}

static std::vector<PieceRun> span_runs;

// Grows a span both ways along the row from start (claimed already), then
// looks at every side of each of its runs. Returns 1 as soon as a run that
// touches the span is a column's last.
static int walk_span(PieceRun start)
{
    uint32_t x0 = start.column % MAP_SIZE, y = start.column / MAP_SIZE;
    uint32_t row = start.column - x0;
    int ground = 0;
    span_runs.clear();
    uint64_t bits = start.bits;
    for (uint32_t x = x0; x > 0 && (bits = claim_touching(row + x - 1, bits, &ground)) != 0; x--) {
        if (ground)
            return 1;
        span_runs.push_back({row + x - 1, bits});
    }
    std::reverse(span_runs.begin(), span_runs.end());
    span_runs.push_back(start);
    bits = start.bits;
    for (uint32_t x = x0; x < MAP_SIZE - 1 && (bits = claim_touching(row + x + 1, bits, &ground)) != 0; x++) {
        if (ground)
            return 1;
        span_runs.push_back({row + x + 1, bits});
    }
    if (ground)
        return 1;
    // In the rows beside the span, a run that touches one waiting in the
    // column before it is left to that one's span.
    uint64_t before_up = 0, before_down = 0;
    for (const PieceRun& run : span_runs) {
        walk_found.push_back(run);
        uint32_t x = run.column - row;
        if (x > 0)
            push_touching(run.column - 1, run.bits, 0, &ground);
        if (x < MAP_SIZE - 1)
            push_touching(run.column + 1, run.bits, 0, &ground);
        before_up = y > 0 ? push_touching(run.column - MAP_SIZE, run.bits, before_up, &ground) : 0;
        before_down = y < MAP_SIZE - 1 ? push_touching(run.column + MAP_SIZE, run.bits, before_down, &ground) : 0;
        if (ground)
            return 1;
    }
    return 0;
}

static int walk_spans(PieceRun start)
{
    walk_stack.clear();
    if (walk_span(start))
        return 1;
    while (!walk_stack.empty()) {
        PieceRun run = walk_stack.back();
        walk_stack.pop_back();
        if (visit_marks[run.column].claimed & run.bits)
            continue;
        claim_run(run.column, run.bits);
        if (walk_span(run))
            return 1;
    }
    return 0;
}

// Walks the solid runs face-connected to start, claiming start first.
// Returns 1 as soon as one of them is a column's last run or was found
// joined to the ground before, and marks what it claimed as joined to the
// ground; otherwise walk_found holds every run of the piece.
static int walk_from(PieceRun start)
{
    size_t first = pass_claims.size();
    claim_run(start.column, start.bits);
    walk_found.clear();
    if (!walk_spans(start))
        return 0;
    ground_claims(first);
    return 1;
}

static void list_piece(const PieceSeed& seed)
{
    FloatingPiece& p = floating_pieces.pieces[floating_pieces.count++];
    p.seed = seed;
    size_t begin = piece_runs.size(), count = walk_found.size();
    piece_runs.resize(begin + count);
    PieceRun* runs = piece_runs.data() + begin;
    std::copy(walk_found.begin(), walk_found.end(), runs);
    p.begin = (int32_t)begin;
    p.end = (int32_t)(begin + count);
    p.x_lo = p.y_lo = 1 << 30;
    p.x_hi = p.y_hi = -1;
    uint64_t layers = 0;
    for (size_t i = 0; i < count; i++) {
        int32_t x = (int32_t)(runs[i].column % MAP_SIZE), y = (int32_t)(runs[i].column / MAP_SIZE);
        p.x_lo = std::min(p.x_lo, x);
        p.x_hi = std::max(p.x_hi, x + 1);
        p.y_lo = std::min(p.y_lo, y);
        p.y_hi = std::max(p.y_hi, y + 1);
        layers |= runs[i].bits;
    }
    p.z_lo = std::countr_zero(layers);
    p.z_hi = 64 - std::countl_zero(layers);
    p.handled = 0;
    p.revision = map_revision;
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
        if (visit_marks[column].claimed >> seed.z & 1)
            continue;
        uint64_t run = run_holding(mask, seed.z);
        if (run & LAYER_63)
            continue;
        if (!walk_from({column, run})) {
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
    // The piece's voxels per model column, in the model's order (x outer,
    // y inner), so that the voxels come out in that order and need no sort.
    size_t columns = (size_t)model->size_x * (size_t)model->size_y;
    std::vector<uint64_t> piece_bits(columns, 0);
    for (int32_t i = p.begin; i < p.end; i++) {
        const PieceRun& run = piece_runs[(size_t)i];
        int32_t x = (int32_t)(run.column % MAP_SIZE) - p.x_lo, y = (int32_t)(run.column / MAP_SIZE) - p.y_lo;
        piece_bits[(size_t)x * (size_t)model->size_y + (size_t)y] |= run.bits;
    }
    model->voxels.reserve((size_t)(p.end - p.begin) * 2);
    model->column_start.assign(columns + 1, 0);
    ColumnEdit column;
    for (int32_t mx = 0; mx < model->size_x; mx++) {
        for (int32_t my = 0; my < model->size_y; my++) {
            size_t at = (size_t)mx * (size_t)model->size_y + (size_t)my;
            model->column_start[at] = (uint32_t)model->voxels.size();
            uint64_t bits = piece_bits[at];
            if (!bits)
                continue;
            // Only voxels with an open face can be seen; the piece touches
            // nothing, so every face-neighbour outside it is air. Two runs
            // of one column never touch, or they would be one run.
            int32_t x = p.x_lo + mx, y = p.y_lo + my;
            uint64_t sides = 0;
            const int32_t dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
            for (int d = 0; d < 4; d++) {
                int32_t nx = x + dx[d], ny = y + dy[d];
                uint64_t n = (uint32_t)nx < MAP_SIZE && (uint32_t)ny < MAP_SIZE
                                 ? column_solid_mask[(uint32_t)ny * MAP_SIZE + (uint32_t)nx]
                                 : 0;
                sides |= ~n;
            }
            uint64_t open = bits & (sides | ~(bits << 1) | ~(bits >> 1));
            decode_column((uint32_t)y * MAP_SIZE + (uint32_t)x, &column);
            while (open) {
                int z = std::countr_zero(open);
                open &= open - 1;
                uint32_t color = 0;
                if (column.colored >> z & 1) {
                    color = column.color[z];
                } else {
                    // A surface voxel the map left uncoloured: take the
                    // nearest colour above it in the run.
                    for (int up = z - 1; up >= 0 && (bits >> up & 1); up--)
                        if (column.colored >> up & 1) {
                            color = column.color[up];
                            break;
                        }
                }
                model->voxels.push_back({color, (uint16_t)mx, (uint16_t)my, (uint16_t)(z - p.z_lo)});
            }
        }
    }
    model->column_start[columns] = (uint32_t)model->voxels.size();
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

static void restore_piece_masks(const FloatingPiece& p, int32_t end)
{
    for (int32_t i = p.begin; i < end; i++)
        column_solid_mask[piece_runs[(size_t)i].column] |= piece_runs[(size_t)i].bits;
}

// Takes the piece's voxels out of the solid masks when the piece is still
// what the search found: each of its runs a whole run of its column, and
// nothing left solid beside or above or below any of them once all are out.
// Otherwise (edits since the search joined it to something) leaves the
// masks as they were and returns 0.
static int take_piece_from_masks(const FloatingPiece& p)
{
    for (int32_t i = p.begin; i < p.end; i++) {
        const PieceRun& run = piece_runs[(size_t)i];
        uint64_t& mask = column_solid_mask[run.column];
        if ((mask & run.bits) != run.bits || (run.bits & LAYER_63)) {
            restore_piece_masks(p, i);
            return 0;
        }
        mask &= ~run.bits;
    }
    static const int32_t dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
    for (int32_t i = p.begin; i < p.end; i++) {
        const PieceRun& run = piece_runs[(size_t)i];
        uint64_t touching = column_solid_mask[run.column] & (run.bits << 1 | run.bits >> 1);
        int32_t x = (int32_t)(run.column % MAP_SIZE), y = (int32_t)(run.column / MAP_SIZE);
        for (int d = 0; d < 4; d++) {
            int32_t nx = x + dx[d], ny = y + dy[d];
            if ((uint32_t)nx < MAP_SIZE && (uint32_t)ny < MAP_SIZE)
                touching |= column_solid_mask[(uint32_t)ny * MAP_SIZE + (uint32_t)nx] & run.bits;
        }
        if (touching) {
            restore_piece_masks(p, p.end);
            return 0;
        }
    }
    return 1;
}

static void remove_runs_by_edit(const FloatingPiece& p)
{
    for (int32_t i = p.begin; i < p.end; i++) {
        const PieceRun& run = piece_runs[(size_t)i];
        remove_solid_voxels(begin_column_edit((int32_t)(run.column % MAP_SIZE), (int32_t)(run.column / MAP_SIZE)),
                            run.bits);
    }
    finish_column_edits();
}

// Takes a listed piece's voxels out of the map. A piece that touches
// nothing uncovers nothing, so its runs leave their columns whole, without
// the edit cycle's decoding, colouring and re-encoding: a large roof goes in
// a fraction of a tick. A piece is known to touch nothing while the map is
// as the search left it; after other edits it is checked first. Both
// programs take the same way for the same piece.
static void remove_piece_voxels(FloatingPiece& p)
{
    uint32_t before = map_revision;
    int untouched = p.revision == before;
    if (untouched) {
        for (int32_t i = p.begin; i < p.end; i++)
            column_solid_mask[piece_runs[(size_t)i].column] &= ~piece_runs[(size_t)i].bits;
    } else if (!take_piece_from_masks(p)) {
        remove_runs_by_edit(p);
        p.end = -1;
        return;
    }
    for (int32_t i = p.begin; i < p.end; i++) {
        const PieceRun& run = piece_runs[(size_t)i];
        int lo = std::countr_zero(run.bits), hi = 64 - std::countl_zero(run.bits);
        if (remove_stored_run(run.column, lo, hi))
            continue;
        // A run stored over more than one slab takes the edit cycle.
        column_solid_mask[run.column] |= run.bits;
        remove_solid_voxels(begin_column_edit((int32_t)(run.column % MAP_SIZE), (int32_t)(run.column / MAP_SIZE)),
                            run.bits);
    }
    finish_column_edits();
    p.end = -1;
    // The other pieces found with this one never touch it, so taking it
    // away leaves them as the search found them.
    for (int i = 0; i < floating_pieces.count; i++)
        if (floating_pieces.pieces[i].revision == before)
            floating_pieces.pieces[i].revision = map_revision;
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
    // Kept entries move down in place, their runs with them, so the run
    // list keeps its room from pass to pass.
    int kept = 0;
    size_t kept_runs = 0;
    for (int i = 0; i < floating_pieces.count; i++) {
        FloatingPiece p = floating_pieces.pieces[i];
        if (p.end < 0 || p.handled)
            continue;
        size_t begin = kept_runs;
        std::copy(piece_runs.begin() + p.begin, piece_runs.begin() + p.end, piece_runs.begin() + (long)kept_runs);
        kept_runs += (size_t)(p.end - p.begin);
        p.begin = (int32_t)begin;
        p.end = (int32_t)kept_runs;
        floating_pieces.pieces[kept++] = p;
    }
    floating_pieces.count = kept;
    piece_runs.resize(kept_runs);
}

int remove_all_floating_voxels()
{
    begin_pass();
    for (uint32_t c = 0; c < MAP_COLUMNS; c++)
        claim_run(c, run_holding(column_solid_mask[c], 63));
    // Every run reached from the ground is supported. The walks meet no
    // ground on the way: every last run is claimed already, and none is
    // marked as joined to the ground.
    for (uint32_t c = 0; c < MAP_COLUMNS; c++) {
        walk_found.clear();
        walk_spans({c, run_holding(column_solid_mask[c], 63)});
    }
    int removed = 0;
    for (uint32_t c = 0; c < MAP_COLUMNS; c++) {
        uint64_t loose = column_solid_mask[c] & ~visit_marks[c].claimed;
        if (!loose)
            continue;
        removed += std::popcount(loose);
        remove_solid_voxels(begin_column_edit((int32_t)(c % MAP_SIZE), (int32_t)(c / MAP_SIZE)), loose);
    }
    finish_column_edits();
    walk_found.clear();
    return removed;
}
