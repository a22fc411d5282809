#pragma once
// The real server program on a staged map, with scripted bots from
// addresses 127.0.0.<n> of their own, for the end-to-end tests of the game
// protocol.
#include "shared/game_numbers.h"
#include "tests/e2e/e2e_helpers.h"
#include "tests/support/bot_map.h"
#include "tests/support/test_maps.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

constexpr int E2E_WAIT_MS = 10000;
// A short wait for something that must not happen.
constexpr int E2E_QUIET_MS = 700;
// The staged map: flat ground with its surface at z 40.
constexpr int E2E_GROUND_Z = 40;

// Where a walking bot's player is to go, in x and y.
struct WalkGoal {
    int n;
    float x, y;
};

// The float at offset of a received message.
inline float get_message_float(const std::vector<uint8_t>& bytes, size_t offset)
{
    float value = 0.0f;
    if (offset + 4 <= bytes.size())
        memcpy(&value, bytes.data() + offset, 4);
    return value;
}

class GameServerTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stages the map (the flat ground when empty) and the settings lines,
    // then starts the server and waits until it runs.
    void start(const std::string& settings = "", const std::vector<uint8_t>& map = {});
    // Starts the server on a landscape of its own making.
    void start_on_landscape();

    // The bot from 127.0.0.<n>, made on first use.
    BotClient* bot(int n);
    // Connects bot n and waits for its StateData. 0 on success.
    int load(int n);
    // Loads bot n and joins it; waits for its own CreatePlayer. 0 on success.
    int join(int n, int team, int weapon = WEAPON_SEMI, const char* name = "bot");
    // The slot of bot n.
    int slot(int n);

    // Services every bot until done() holds; false at the time-out.
    bool wait_until(const std::function<bool()>& done, int timeout_ms = E2E_WAIT_MS);
    // Services every bot for ms milliseconds.
    void service_for(int ms);
    // Waits until bot n got a message with this id after index from; its
    // index, or -1.
    int wait_for(int n, int id, size_t from, int timeout_ms = E2E_WAIT_MS);
    // Bot n's messages with this id whose byte at offset equals value,
    // from index from on.
    std::vector<const BotMessage*> find_with(int n, int id, size_t offset, int value, size_t from = 0);
    // How many messages bot n has recorded.
    size_t mark(int n) { return bot(n)->received.size(); }

    // The server's own position of bot n's player, from the latest
    // WorldUpdate bot n received (waits for one).
    bool get_own_position(int n, float position[3]);
    // Bot n's entry in the newest WorldUpdate it has (position, forward);
    // false before the first one.
    bool get_latest_entry(int n, float entry[6]);

    // Walks the bots' players to their goals by position reports, each at
    // most WALK_STEP from the last on x and y and a tick or more apart, at
    // the height the server keeps them; a correction restarts a walk from
    // where the server has him. True once the WorldUpdate shows all there,
    // or, without confirm, once the last reports went out (for a walk whose
    // end moves him elsewhere, as a winning capture does).
    bool walk_to(const std::vector<WalkGoal>& goals, int timeout_ms = 30000, bool confirm = true);
    // Turns bot n's view to forward and waits until the server has it.
    bool look_along(int n, float fx, float fy, float fz);
    // The keys bot n holds (INPUT_*), sent as its InputData.
    void press_keys(int n, uint8_t flags);
    // The score in the ExistingPlayer bot n got for listed_slot; -1 when
    // none came.
    int64_t get_listed_score(int n, int listed_slot);
    // Bot n's block action at a cell, then a pause that keeps a run of
    // them under the flood limit (three reports a second).
    void act_slowly(int n, int action, int x, int y, int z);
    // Bot n's first StateData: the game as it was when it loaded.
    std::vector<uint8_t> get_first_state(int n);

    ServerProcess server;
    std::map<int, std::unique_ptr<BotClient>> bots;
    bool running = false;
};
