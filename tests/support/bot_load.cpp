#include "tests/support/bot_load.h"

#include "shared/game_numbers.h"
#include "shared/random.h"
#include "tests/support/bot_map.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// One bot's script: what it knows of itself and when it acts next.
struct BotScript {
    int slot = -1;
    int joined = 0;
    int asked_join = 0;
    int work_x = 0, work_y = 0, work_top = 62;
    int step = 0;
    float position[3] = {0, 0, 0};
    size_t seen = 0; // messages already looked at
    double next_move = 0, next_look = 0, next_tool = 0, next_edit = 0, next_report = 0;
    double next_burst = 0, next_grenade = 0, next_hit = 0;
    int firing = 0;
};

// The edit cycle on a bot's own column: blocks on the ground and off again
// (upper first, so nothing is left hanging), a dug and refilled ground
// voxel, and a column dig aimed at the air above, which is dropped.
struct EditStep {
    int action;
    int dz; // from the column's top
};
constexpr EditStep EDIT_CYCLE[] = {
    {BLOCK_BUILD, -1},   {BLOCK_BUILD, -2}, {BLOCK_DESTROY, -2}, {BLOCK_DESTROY, -1},
    {BLOCK_DESTROY, 0},  {BLOCK_BUILD, 0},  {BLOCK_DESTROY_COLUMN, -5},
};

void send_tool(BotClient* bot, int tool)
{
    const SetTool message{MSG_SET_TOOL, 0, (uint8_t)tool};
    bot_send(bot, &message, sizeof message);
}

// Looks at what arrived: the slot, the own CreatePlayer, the own entry of
// each WorldUpdate, and damage without a source.
void read_news(BotClient* bot, BotScript* s, BotLoadReport* report)
{
    for (; s->seen < bot->received.size(); s->seen++) {
        const BotMessage& m = bot->received[s->seen];
        if (m.id == MSG_STATE_DATA && s->slot < 0 && m.bytes.size() >= 2)
            s->slot = m.bytes[1];
        else if (m.id == MSG_CREATE_PLAYER && m.bytes.size() >= 16 && m.bytes[1] == s->slot) {
            if (!s->joined)
                report->joined++;
            s->joined = 1;
            memcpy(s->position, m.bytes.data() + 4, 12);
        } else if (m.id == MSG_WORLD_UPDATE && m.bytes.size() == sizeof(WorldUpdate) && s->slot >= 0) {
            float entry[3];
            memcpy(entry, m.bytes.data() + 4 + 24 * s->slot, 12);
            if (entry[0] != 0.0f || entry[1] != 0.0f)
                memcpy(s->position, entry, sizeof entry);
        } else if (m.id == MSG_HIT && m.bytes.size() >= 3 && m.bytes[2] == 0) {
            report->fall_hits++;
        } else if (m.id == MSG_KILL && m.bytes.size() >= 4 && m.bytes[1] == s->slot && m.bytes[3] == KILL_FALL) {
            report->fall_hits++;
        }
    }
}

void play(BotClient* bot, BotScript* s, double now, BotLoadReport* report)
{
    if (now >= s->next_move) {
        int r = next_random();
        uint8_t flags = s->firing ? INPUT_USE : 0;
        if (r & 1)
            flags |= INPUT_FORWARD;
        if (r & 2)
            flags |= (r & 4) ? INPUT_LEFT : INPUT_RIGHT;
        if ((r & 0x18) == 0x18)
            flags |= INPUT_SNEAK;
        const InputData input{MSG_INPUT_DATA, 0, {}, flags, {}};
        bot_send(bot, &input, sizeof input);
        s->next_move = now + 0.6 + (r & 0xFF) / 512.0;
    }
    if (now >= s->next_look) {
        float angle = (float)(next_random() % 628) * 0.01f;
        const OrientationData look{MSG_ORIENTATION_DATA, {}, cosf(angle) * 0.9f, sinf(angle) * 0.9f, 0.3f};
        bot_send(bot, &look, sizeof look);
        s->next_look = now + 0.3;
    }
    if (now >= s->next_report) {
        const PositionData report_position{MSG_POSITION_DATA, {}, s->position[0], s->position[1], s->position[2]};
        bot_send(bot, &report_position, sizeof report_position);
        s->next_report = now + 1.0;
    }
    if (now >= s->next_tool) {
        send_tool(bot, (int)(next_random() % 3));
        s->next_tool = now + 1.7;
    }
    if (now >= s->next_edit) {
        const EditStep& e = EDIT_CYCLE[s->step++ % (sizeof EDIT_CYCLE / sizeof EDIT_CYCLE[0])];
        int z = s->work_top + e.dz;
        if (z >= 0 && z <= 62) {
            // The block tool reaches anywhere; the action follows it on the
            // same reliable channel.
            send_tool(bot, TOOL_BLOCK);
            const BlockAction action{MSG_BLOCK_ACTION, 0, (uint8_t)e.action, 0, s->work_x, s->work_y, z};
            bot_send(bot, &action, sizeof action);
            report->actions++;
        }
        s->next_edit = now + 1.1;
    }
}

// Bursts of fire of about a second with a hit report on a random player
// every tenth of a second of them, a reload after each burst, and a
// grenade every few seconds.
void fight(BotClient* bot, BotScript* s, double now, BotLoadReport* report)
{
    if (now >= s->next_burst) {
        s->firing = !s->firing;
        send_tool(bot, TOOL_WEAPON);
        const InputData input{MSG_INPUT_DATA, 0, {}, (uint8_t)(s->firing ? INPUT_USE : 0), {}};
        bot_send(bot, &input, sizeof input);
        if (!s->firing) {
            const WeaponReload reload{MSG_WEAPON_RELOAD, 0, 0, 0};
            bot_send(bot, &reload, sizeof reload);
        }
        s->next_burst = now + 0.6 + (next_random() % 800) / 1000.0;
    }
    if (s->firing && now >= s->next_hit) {
        s->next_hit = now + 0.1;
        const HitReport hit{MSG_HIT, (uint8_t)(next_random() % 32), (uint8_t)(next_random() % 5)};
        bot_send(bot, &hit, sizeof hit);
        report->shots++;
    }
    if (now >= s->next_grenade) {
        float fuse = 1.0f + (next_random() % 2000) / 1000.0f;
        const GrenadeThrow grenade{MSG_GRENADE_THROW, 0, {}, fuse, 0, 0, 0, 0, 0, 0};
        bot_send(bot, &grenade, sizeof grenade);
        report->grenades++;
        s->next_grenade = now + 3.0 + (next_random() % 3000) / 1000.0;
    }
}

} // namespace

void get_bot_work_column(int i, int* x, int* y)
{
    *x = 200 + 4 * (i % 8);
    *y = 200 + 4 * (i / 8);
}

int run_bot_load(const BotLoadOptions& options, std::vector<BotClient>* bots, BotLoadReport* report)
{
    *report = {};
    bots->assign((size_t)options.bot_count, BotClient{});
    std::vector<BotScript> scripts((size_t)options.bot_count);
    Clock::time_point begin = Clock::now();
    for (int i = 0; i < options.bot_count; i++) {
        char address[32];
        snprintf(address, sizeof address, "127.0.0.%d", options.first_address + i);
        BotOptions bot_options;
        bot_options.bind_address = address;
        if (bot_begin_connect(&(*bots)[i], options.server_address, options.port, bot_options) != 0)
            return 1;
        get_bot_work_column(i, &scripts[i].work_x, &scripts[i].work_y);
    }

    // Each bot is serviced once a frame of 1/60 s, as the client's frame
    // loop services its connection.
    Clock::time_point next_frame = Clock::now();
    auto service_all = [&] {
        for (int i = 0; i < options.bot_count; i++) {
            BotClient* bot = &(*bots)[i];
            bot_service(bot, 0);
            read_news(bot, &scripts[i], report);
        }
        next_frame += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next_frame);
    };

    // Loading and joining: each bot joins as soon as it has its StateData.
    while (report->joined < options.bot_count && seconds_since(begin) * 1000 < options.join_timeout_ms) {
        service_all();
        for (int i = 0; i < options.bot_count; i++) {
            BotClient* bot = &(*bots)[i];
            BotScript& s = scripts[i];
            if (s.slot < 0 || s.asked_join || bot->disconnected)
                continue;
            std::vector<uint8_t> columns;
            if (get_bot_map(bot, &columns) == 0)
                s.work_top = get_stream_column_top(columns, s.work_x, s.work_y);
            char name[16];
            snprintf(name, sizeof name, "bot%d", i);
            bot_join(bot, i & 1, i % 3, name);
            s.asked_join = 1;
        }
    }
    report->join_seconds = seconds_since(begin);
    for (BotClient& bot : *bots)
        report->connected += bot.connected || bot.disconnected;

    // Players do not act in step: each bot starts its rhythms at its own moment.
    for (BotScript& s : scripts) {
        s.next_move = (next_random() % 600) / 1000.0;
        s.next_look = (next_random() % 300) / 1000.0;
        s.next_report = (next_random() % 1000) / 1000.0;
        s.next_tool = (next_random() % 1700) / 1000.0;
        s.next_edit = (next_random() % 1100) / 1000.0;
        s.next_burst = (next_random() % 1400) / 1000.0;
        s.next_grenade = (next_random() % 6000) / 1000.0;
    }
    Clock::time_point play_start = Clock::now();
    while (seconds_since(play_start) * 1000 < options.play_ms) {
        service_all();
        double now = seconds_since(play_start);
        for (int i = 0; i < options.bot_count; i++)
            if (scripts[i].joined && !(*bots)[i].disconnected) {
                play(&(*bots)[i], &scripts[i], now, report);
                if (options.combat)
                    fight(&(*bots)[i], &scripts[i], now, report);
            }
    }
    // Let the last edits arrive everywhere.
    Clock::time_point settle = Clock::now();
    while (seconds_since(settle) < 1.0)
        service_all();
    for (BotClient& bot : *bots)
        report->dropped += bot.disconnected;
    return report->joined == options.bot_count && report->dropped == 0 ? 0 : 1;
}
