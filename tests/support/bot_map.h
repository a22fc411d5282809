#pragma once
// The map as a bot holds it: its download, inflated and validated, and the
// map it ends up with once it applied every block action it was sent, as
// the real client does.
#include "shared/messages.h"
#include "tests/support/bot_client.h"

#include <cstdint>
#include <string>
#include <vector>

// Per column, as bit z of a uint64: which voxels are solid and which of
// them carry a colour of their own (the rest being hidden in the ground).
struct MapVoxels {
    std::vector<uint64_t> solid;
    std::vector<uint64_t> colored;
};

constexpr int BOT_MAP_NO_STREAM = -10;    // no MapStart, or chunks that do not add up to it
constexpr int BOT_MAP_NOT_INFLATED = -11; // the stream is not a zlib stream of at most 16 MiB

// Inflates the bot's latest map stream into columns and validates it.
// 0 for a good map; BOT_MAP_* or a MapResult (map_stream.h) otherwise.
int get_bot_map(const BotClient* bot, std::vector<uint8_t>* columns);

// Solid and coloured voxels of a map stream; false for a malformed one.
bool describe_map_stream(const std::vector<uint8_t>& columns, MapVoxels* out);

// z of the highest solid voxel of column (x, y) of a map stream.
int get_stream_column_top(const std::vector<uint8_t>& columns, int x, int y);

// Applies one received BlockAction to the map storage as a client does,
// then removes the pieces it cut loose.
void apply_block_action(const BlockAction& action);

// The bot's map after the edits: places its download in the map storage,
// applies every BlockAction that came after its StateData, and describes
// the result. 0, or what get_bot_map returned.
int replay_bot_map(const BotClient* bot, MapVoxels* out);

// Number of columns in which a and b differ; the first one is described in
// *first when given.
int count_map_differences(const MapVoxels& a, const MapVoxels& b, std::string* first = nullptr);
