/*
 * Drives a real server process and any number of scripted bots from the test's own thread. Bots
 * are serviced only inside wait_until, and the other waits here go through it, so messages arrive
 * only while a test waits. What arrives is recorded per bot in received; a test takes mark before
 * an action and searches from that index, which keeps older messages out of the result. A test
 * calls start or start_on_landscape first, then load or join, and only then the methods that move
 * a player or read his state.
 */
#include "tests/e2e/game_server_fixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

// The language comes first because the wait for start-up compares the server's output with
// language texts. ENet must be up before the first bot connects.
void GameServerTest::SetUp()
{
    load_test_language();
    ASSERT_EQ(enet_initialize(), 0);
    ASSERT_EQ(make_server_folder(&server), 0);
}

void GameServerTest::TearDown()
{
    for (auto& [n, b] : bots)
        bot_close(b.get());
    // Still false when start-up failed, so no quit is sent to a server that never ran.
    if (running)
        quit_server(&server);
    enet_deinitialize();
}

void GameServerTest::start(const std::string& settings, const std::vector<uint8_t>& map)
{
    write_server_file(&server, "vxl/e2e.vxl", map.empty() ? make_slab_map(E2E_GROUND_Z, E2E_GROUND_Z + 2, 0x447744) : map);
    // The settings are appended as they are to the [server] section, so each needs its own line
    // end, as in "caplimit = 2\n".
    write_server_file(&server, "server_config.ini", "[server]\nmap = e2e\n" + settings);
    ASSERT_NE(start_and_wait_until_running(&server), std::string::npos) << get_server_output(&server);
    running = true;
}

void GameServerTest::start_on_landscape()
{
    ASSERT_NE(start_and_wait_until_running(&server), std::string::npos) << get_server_output(&server);
    running = true;
}

// Even mark or slot creates the bot when n is new, though unconnected. The map holds owning
// pointers, so a returned pointer stays good when more bots are added.
BotClient* GameServerTest::bot(int n)
{
    std::unique_ptr<BotClient>& b = bots[n];
    if (!b)
        b = std::make_unique<BotClient>();
    return b.get();
}

int GameServerTest::load(int n)
{
    char address[32];
    snprintf(address, sizeof address, "127.0.0.%d", n);
    BotOptions options;
    options.bind_address = address;
    if (bot_begin_connect(bot(n), "127.0.0.1", E2E_GAME_PORT, options) != 0)
        return 1;
    return wait_until([&] { return get_bot_slot(bot(n)) >= 0; }) ? 0 : 1;
}

int GameServerTest::join(int n, int team, int weapon, const char* name)
{
    if (load(n) != 0)
        return 1;
    // Marked after loading and before the join request, so the search covers just what follows the
    // request. Other players' CreatePlayer messages can come too, hence the comparison with the
    // own slot.
    size_t from = mark(n);
    bot_join(bot(n), team, weapon, name);
    int own = slot(n);
    return wait_until([&] {
               for (const BotMessage* m : find_bot_messages(bot(n), MSG_CREATE_PLAYER, from))
                   if (m->bytes[1] == own)
                       return true;
               return false;
           })
               ? 0
               : 1;
}

int GameServerTest::slot(int n)
{
    return get_bot_slot(bot(n));
}

bool GameServerTest::wait_until(const std::function<bool()>& done, int timeout_ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Checked before the clock, so done runs at least once and also sees what the last
        // servicing brought in.
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        // Every bot gets its turn, not just the one waited for, so the other connections stay
        // alive during a long wait.
        for (auto& [n, b] : bots)
            bot_service(b.get(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void GameServerTest::service_for(int ms)
{
    wait_until([] { return false; }, ms);
}

int GameServerTest::wait_for(int n, int id, size_t from, int timeout_ms)
{
    int found = -1;
    wait_until([&] {
        const std::vector<BotMessage>& got = bot(n)->received;
        // Each poll searches again from the same index. The result counts from the start of
        // received, not from the mark.
        for (size_t i = from; i < got.size(); i++)
            if (got[i].id == id)
                return (found = (int)i) >= 0;
        return false;
    }, timeout_ms);
    return found;
}

bool GameServerTest::get_own_position(int n, float position[3])
{
    // The mark is taken at the call, so an update already recorded does not count.
    int at = wait_for(n, MSG_WORLD_UPDATE, mark(n));
    if (at < 0)
        return false;
    // After 4 header bytes each slot has 24 bytes, three floats of position and three of
    // direction: slot 2 starts at byte 52. Only the position is copied here.
    memcpy(position, bot(n)->received[(size_t)at].bytes.data() + 4 + 24 * slot(n), 12);
    return true;
}

bool GameServerTest::get_latest_entry(int n, float entry[6])
{
    std::vector<const BotMessage*> updates = find_bot_messages(bot(n), MSG_WORLD_UPDATE);
    if (updates.empty() || slot(n) < 0)
        return false;
    memcpy(entry, updates.back()->bytes.data() + 4 + 24 * slot(n), 24);
    return true;
}

namespace {

constexpr float WALK_STEP = 2.9f;
constexpr int WALK_PAUSE_MS = 20;

// The last step lands on the goal exactly.
float step_toward(float from, float to)
{
    // From 0 to 7 the steps give 2.9, 5.8 and then 7 itself. walk_to relies on this, as it
    // compares positions with ==.
    if (std::fabs(to - from) <= WALK_STEP)
        return to;
    return from + (to > from ? WALK_STEP : -WALK_STEP);
}

} // namespace

// Keeps its own idea of each walker's position in at, moves it a step per round and reports it.
// The server's corrections overwrite at, so the next step starts from there. The height is never
// stepped, only taken from the server.
bool GameServerTest::walk_to(const std::vector<WalkGoal>& goals, int timeout_ms, bool confirm)
{
    std::vector<std::array<float, 3>> at(goals.size());
    std::vector<size_t> seen(goals.size());
    for (size_t i = 0; i < goals.size(); i++) {
        if (!get_own_position(goals[i].n, at[i].data()))
            return false;
        seen[i] = mark(goals[i].n);
    }
    auto arrived = [&](size_t i) { return at[i][0] == goals[i].x && at[i][1] == goals[i].y; };
    // Takes the latest correction of each walker; true when one came.
    auto take_corrections = [&] {
        bool corrected = false;
        for (size_t i = 0; i < goals.size(); i++) {
            std::vector<const BotMessage*> corrections = find_bot_messages(bot(goals[i].n), MSG_POSITION_DATA, seen[i]);
            // Nothing is serviced between the search and this mark, so no correction slips through
            // unseen.
            seen[i] = mark(goals[i].n);
            if (!corrections.empty()) {
                memcpy(at[i].data(), corrections.back()->bytes.data() + 4, 12);
                corrected = true;
            }
        }
        return corrected;
    };
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        bool all = true;
        for (size_t i = 0; i < goals.size(); i++) {
            if (arrived(i))
                continue;
            all = false;
            // The axes advance separately, so a diagonal step may cover the full 2.9 on both.
            at[i][0] = step_toward(at[i][0], goals[i].x);
            at[i][1] = step_toward(at[i][1], goals[i].y);
            const PositionData report{MSG_POSITION_DATA, {}, at[i][0], at[i][1], at[i][2]};
            bot_send(bot(goals[i].n), &report, sizeof report);
        }
        if (all && !confirm)
            return true;
        if (all) {
            // On a loaded machine a correction of the last steps may come
            // after the walk seemed done; the walk then goes on from there.
            bool corrected = false;
            bool there = wait_until([&] {
                // Looked at before the positions: a correction ends this wait and sends the outer
                // loop walking again. This wait has its own time-out, so the whole call can last
                // longer than timeout_ms.
                if ((corrected = take_corrections()))
                    return true;
                for (const WalkGoal& g : goals) {
                    float entry[6];
                    if (!get_latest_entry(g.n, entry) || entry[0] != g.x || entry[1] != g.y)
                        return false;
                }
                return true;
            });
            if (!corrected)
                return there;
        }
        if (std::chrono::steady_clock::now() >= end)
            return false;
        service_for(WALK_PAUSE_MS);
        take_corrections();
    }
}

bool GameServerTest::look_along(int n, float fx, float fy, float fz)
{
    const OrientationData look{MSG_ORIENTATION_DATA, {}, fx, fy, fz};
    bot_send(bot(n), &look, sizeof look);
    // The server keeps the direction as a unit vector.
    const float length = std::sqrt(fx * fx + fy * fy + fz * fz);
    // For example (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). The three values must not all
    // be zero.
    const float unit[3] = {fx / length, fy / length, fz / length};
    return wait_until([&] {
        float entry[6];
        if (!get_latest_entry(n, entry))
            return false;
        for (int k = 0; k < 3; k++)
            if (std::fabs(entry[3 + k] - unit[k]) > 1e-6f)
                return false;
        return true;
    });
}

int64_t GameServerTest::get_listed_score(int n, int listed_slot)
{
    // The first match counts, so this is the score from when bot n loaded. The wide return type
    // holds every unsigned 32-bit score beside the -1.
    for (const BotMessage* m : find_bot_messages(bot(n), MSG_EXISTING_PLAYER))
        if (m->bytes[1] == listed_slot) {
            uint32_t score;
            memcpy(&score, m->bytes.data() + 4, 4);
            return score;
        }
    return -1;
}

void GameServerTest::press_keys(int n, uint8_t flags)
{
    const InputData input{MSG_INPUT_DATA, 0, {}, flags, {}};
    bot_send(bot(n), &input, sizeof input);
}

void GameServerTest::act_slowly(int n, int action, int x, int y, int z)
{
    const BlockAction a{MSG_BLOCK_ACTION, 0, (uint8_t)action, 0, x, y, z};
    bot_send(bot(n), &a, sizeof a);
    // Three reports a second allow one every 333 ms; 340 stays just above that.
    service_for(340);
}

std::vector<uint8_t> GameServerTest::get_first_state(int n)
{
    std::vector<const BotMessage*> states = find_bot_messages(bot(n), MSG_STATE_DATA);
    // Empty when none came. get_message_float would read zeros from that, so callers should check
    // the size first.
    return states.empty() ? std::vector<uint8_t>{} : states[0]->bytes;
}

// The pointers lead into the bot's received list, which may move as it grows, so use them before
// the next wait. Messages too short to have the byte are passed over.
std::vector<const BotMessage*> GameServerTest::find_with(int n, int id, size_t offset, int value, size_t from)
{
    std::vector<const BotMessage*> found;
    for (const BotMessage* m : find_bot_messages(bot(n), id, from))
        if (m->bytes.size() > offset && m->bytes[offset] == value)
            found.push_back(m);
    return found;
}
