#pragma once
// The client in the game without a window or a network: a flat map, the
// English texts, a fixed clock and generator, a few players, fake models
// and a sound observer. Messages go in through apply_game_message.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "client/game/game_messages.h"
#include "engine/map/sprite.h"
#include "shared/messages.h"

// The flat ground: coloured at z 40 and 41, hidden below.
constexpr int FIXTURE_GROUND_Z = 40;
constexpr int FIXTURE_LOCAL = 3;
constexpr double FIXTURE_TIME = 100.0;

struct PlayedSound {
    std::string path;
    int volume;
    bool placed;
    float position[3];
};

// Every sound asked for since the test began.
extern std::vector<PlayedSound> played_sounds;

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A connected, living player of team in slot.
    void add_player(int slot, int team, const char* name, int weapon = 0);

    // The record's bytes as one packet through the seam.
    template <class Record> int send(const Record& record) { return send_bytes(&record, sizeof record); }
    int send_bytes(const void* bytes, size_t length);

    // Capture the flag's four objects, or territory control's n territories
    // owned as given, all in the world-object table.
    void start_ctf();
    void start_tc(const std::vector<int>& owners);

    std::vector<std::string> sound_paths() const;
    // The newest line of the chat log or the kill feed.
    std::string chat_line(int entry = 0) const;
    std::string kill_line(int entry = 0) const;
    int chat_kind(int entry = 0) const;
    int kill_kind(int entry = 0) const;

    // The fake model of an id: model_table points at these.
    static const Kv6Model* model(int id);
};

// Everything a server message may change, to compare before and after.
struct ClientSnapshot {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> map;
};
ClientSnapshot take_client_snapshot();
bool operator==(const ClientSnapshot& a, const ClientSnapshot& b);

// A record of type Record with its id set and every other byte zero.
template <class Record> Record make_record(uint8_t id)
{
    Record r{};
    reinterpret_cast<uint8_t*>(&r)[0] = id;
    return r;
}
