#pragma once
// Shared pieces of the end-to-end tests of the server program. Each test
// runs in a network namespace of its own, so the fixed ports are free.
#include "shared/language.h"
#include "tests/support/bot_client.h"
#include "tests/support/server_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

// Generous: the sanitizer build generates a landscape slowly.
constexpr int E2E_START_MS = 90000;
constexpr int E2E_EXIT_MS = 15000;
constexpr uint16_t E2E_GAME_PORT = 32887;

// A language text of the English file (load_test_language first).
inline std::string language_text(int n, LanguageArg a = {}, LanguageArg b = {}, LanguageArg c = {})
{
    return get_language_string(n, a, b, c);
}

// A printed operator message: language text n between blank lines.
inline std::string message_of(int n, LanguageArg a = {}, LanguageArg b = {}, LanguageArg c = {})
{
    return as_message(language_text(n, a, b, c));
}

// Waits for the end of start-up (the address lookup's report). The
// output's length then, or npos.
inline size_t wait_until_running(ServerProcess* server)
{
    size_t at = wait_for_output(server, language_text(TEXT_LOOKING_UP_ADDRESS), E2E_START_MS);
    if (at == std::string::npos)
        return at;
    // The lookup reports one of two texts; the second starts with the
    // words in front of its number.
    std::string found_text = language_text(TEXT_PUBLIC_ADDRESS, 0u);
    std::string found_start(1, '\n');
    found_start.append(found_text, 0, found_text.find('0'));
    std::string failed = message_of(TEXT_NO_PUBLIC_ADDRESS);
    for (int i = 0; i < E2E_START_MS / 20; i++) {
        std::string output = get_server_output(server);
        if (output.find(failed, at) != std::string::npos || output.find(found_start, at) != std::string::npos)
            return output.size();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::string::npos;
}

// Starts the fixture's program and waits for the end of start-up.
inline size_t start_and_wait_until_running(ServerProcess* server, bool use_terminal = false,
                                           const char* program = "server")
{
    if (start_server_process(server, use_terminal, program) != 0)
        return std::string::npos;
    return wait_until_running(server);
}

// Waits for text while keeping a bot's connection serviced.
inline size_t wait_for_output_serving(ServerProcess* server, BotClient* bot, const std::string& text, int timeout_ms,
                                      size_t from = 0)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        size_t at = get_server_output(server).find(text, from);
        if (at != std::string::npos || std::chrono::steady_clock::now() >= end)
            return at;
        bot_service(bot, 20);
    }
}

// Sends quit and expects a clean exit with the game port freed.
inline void quit_server(ServerProcess* server)
{
    send_server_input(server, "quit\n");
    EXPECT_EQ(wait_for_server_exit(server, E2E_EXIT_MS), 0);
    EXPECT_EQ(is_udp_port_taken(E2E_GAME_PORT), 0);
}
