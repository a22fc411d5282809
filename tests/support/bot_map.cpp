/*
 * Rebuilds the map a bot holds from its recorded messages and reduces it to bit masks per column
 * that can be compared. The download is joined, inflated and validated first, because the column
 * walkers follow the lengths in the stream without bounds checks of their own. A replay then loads
 * it into the map storage, applies the recorded block actions in order and reads the storage back
 * as a stream. That storage and the lists of floating pieces belong to the whole process, so a
 * replay replaces the map loaded before it.
 */
#include "tests/support/bot_map.h"

#include "engine/map/floating_pieces.h"
#include "engine/map/map_query.h"
#include "engine/map/map_stream.h"
#include "engine/map/voxel_storage.h"
#include "shared/map_edits.h"
#include "shared/map_setup.h"
#include "shared/player.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

int get_bot_map(const BotClient* bot, std::vector<uint8_t>* columns)
{
    uint32_t announced = 0;
    int started = 0;
    for (const BotMessage& m : bot->received)
        if (m.id == MSG_MAP_START && m.bytes.size() >= 8) {
            // Bytes 4 to 7 hold the size of the compressed stream. A later MapStart overwrites an
            // earlier one, to match get_bot_map_stream, which takes the latest download.
            memcpy(&announced, m.bytes.data() + 4, 4);
            started = 1;
        }
    std::vector<uint8_t> stream = get_bot_map_stream(bot);
    if (!started || stream.size() != announced)
        return BOT_MAP_NO_STREAM;
    // uncompress needs room for the whole result up front and fails when it does not fit. On
    // success it sets size to the bytes written, and the buffer is cut to that.
    columns->assign(MAP_STREAM_MAX_BYTES, 0);
    uLongf size = (uLongf)columns->size();
    if (uncompress(columns->data(), &size, stream.data(), (uLong)stream.size()) != Z_OK)
        return BOT_MAP_NOT_INFLATED;
    columns->resize(size);
    size_t used = 0;
    int result = validate_map_stream(columns->data(), columns->size(), &used);
    if (result == MAP_OK && used != columns->size())
        result = MAP_TOO_LARGE; // a stream holds the columns and nothing after them
    return result;
}

// Walks the slabs of one column of the stream form; returns its size in
// bytes and fills the masks.
static size_t describe_column(const uint8_t* s, uint64_t* solid, uint64_t* colored)
{
    *solid = compute_column_mask(s);
    *colored = 0;
    const uint8_t* at = s;
    for (;;) {
        int top = at[1], bottom = at[2];
        for (int z = top; z <= bottom; z++)
            *colored |= 1ull << z;
        // A first byte of 0 marks the last slab, whose size follows from its colours: top 40 and
        // bottom 42 give (42 - 40 + 2) * 4 = 16 bytes, a 4-byte header and three colours.
        if (at[0] == 0)
            return (size_t)(at - s) + (size_t)(bottom - top + 2) * 4;
        const uint8_t* next = at + at[0] * 4;
        // Colours beyond the top run belong to the underside, which ends just above next[3]. With
        // at[0] = 6, top 10 and bottom 12, under is 6 - 4 = 2; if next[3] is 30, voxels 28 and 29
        // are coloured.
        int under = at[0] - (bottom - top + 2);
        for (int z = next[3] - under; z < next[3]; z++)
            *colored |= 1ull << z;
        at = next;
    }
}

bool describe_map_stream(const std::vector<uint8_t>& columns, MapVoxels* out)
{
    size_t used = 0;
    if (validate_map_stream(columns.data(), columns.size(), &used) != MAP_OK)
        return false;
    out->solid.assign(MAP_COLUMNS, 0);
    out->colored.assign(MAP_COLUMNS, 0);
    size_t at = 0;
    for (uint32_t c = 0; c < MAP_COLUMNS; c++)
        at += describe_column(columns.data() + at, &out->solid[c], &out->colored[c]);
    return true;
}

// Columns vary in size and have no index, so the walk passes the y * MAP_SIZE + x columns before
// the wanted one. The stream must already have passed validation.
int get_stream_column_top(const std::vector<uint8_t>& columns, int x, int y)
{
    size_t at = 0;
    uint64_t solid = 0, colored = 0;
    for (int c = 0; c <= y * MAP_SIZE + x; c++) {
        size_t size = describe_column(columns.data() + at, &solid, &colored);
        if (c < y * MAP_SIZE + x)
            at += size;
    }
    for (int z = 0; z < 64; z++)
        if (solid >> z & 1)
            return z;
    return 63;
}

static void remove_loose_pieces()
{
    // Runs until both lists are empty, so that the next action meets a map without loose pieces.
    while (!piece_candidates.empty() || floating_pieces.count > 0) {
        find_floating_pieces();
        for (int i = floating_pieces.count - 1; i >= 0; i--)
            if (!floating_pieces.pieces[i].handled) {
                // Marked before it is detached, so that a further pass does not detach it a second
                // time.
                floating_pieces.pieces[i].handled = 1;
                detach_floating_piece(i, nullptr);
            }
        purge_floating_pieces();
    }
}

void apply_block_action(const BlockAction& a)
{
    switch (a.action) {
    case BLOCK_BUILD:
        // The builder's colour is not needed: the masks record whether a voxel has a colour, not
        // which one.
        build_block(a.x, a.y, a.z, DEFAULT_BLOCK_COLOR);
        break;
    case BLOCK_DESTROY:
        destroy_block(a.x, a.y, a.z);
        break;
    case BLOCK_DESTROY_COLUMN:
        // A column dig counts only when the voxel it aims at is coloured; otherwise the map stays
        // as it is.
        if (get_voxel_kind(a.x, a.y, a.z) == VOXEL_COLORED)
            destroy_block_column(a.x, a.y, a.z);
        break;
    case BLOCK_DESTROY_CUBE:
        destroy_block_cube(a.x, a.y, a.z);
        break;
    default:
        break;
    }
    remove_loose_pieces();
}

int replay_bot_map(const BotClient* bot, MapVoxels* out)
{
    std::vector<uint8_t> columns;
    int result = get_bot_map(bot, &columns);
    if (result != 0)
        return result;
    result = load_map_stream(columns.data(), columns.size());
    if (result != MAP_OK)
        return result;
    size_t from = 0;
    // Finds the latest MapStart, the same download that get_bot_map has just inflated.
    for (size_t i = 0; i < bot->received.size(); i++)
        if (bot->received[i].id == MSG_MAP_START)
            from = i;
    bool loaded = false;
    for (size_t i = from; i < bot->received.size(); i++) {
        const BotMessage& m = bot->received[i];
        if (m.id == MSG_STATE_DATA)
            loaded = true;
        // With MapStart at index 4 and StateData at 9, an action at 7 is skipped and one at 12 is
        // applied. The size check keeps the copy below within the message.
        if (!loaded || m.id != MSG_BLOCK_ACTION || m.bytes.size() != sizeof(BlockAction))
            continue;
        BlockAction action;
        memcpy(&action, m.bytes.data(), sizeof action);
        apply_block_action(action);
    }
    std::vector<uint8_t> now(get_map_stream_size());
    copy_map_stream(now.data(), now.size());
    return describe_map_stream(now, out) ? 0 : MAP_BAD_SLAB;
}

int count_map_differences(const MapVoxels& a, const MapVoxels& b, std::string* first)
{
    // Masks of the wrong size count as a difference in every column, and first is left untouched.
    if (a.solid.size() != MAP_COLUMNS || b.solid.size() != MAP_COLUMNS)
        return MAP_COLUMNS;
    int differences = 0;
    for (uint32_t c = 0; c < MAP_COLUMNS; c++) {
        if (a.solid[c] == b.solid[c] && a.colored[c] == b.colored[c])
            continue;
        if (differences++ == 0 && first) {
            char text[160];
            snprintf(text, sizeof text, "column (%u, %u): solid %016llx / %016llx, coloured %016llx / %016llx",
                     c % MAP_SIZE, c / MAP_SIZE, (unsigned long long)a.solid[c], (unsigned long long)b.solid[c],
                     (unsigned long long)a.colored[c], (unsigned long long)b.colored[c]);
            *first = text;
        }
    }
    return differences;
}
