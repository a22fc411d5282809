#pragma once
// Chat against the real server: bots that talk, read what the server says
// back, and check how a kicked or banned address is met when it returns.
#include "tests/e2e/game_server_fixture.h"

#include <string>
#include <vector>

struct ChatLine {
    int player;
    int type;
    std::string text;
    size_t length; // bytes of the message as it came
};

// What a connection from 127.0.0.<n> meets: admitted, no answer at all
// (a kicked address), or a refusal with its disconnect data.
constexpr uint32_t CONNECT_ADMITTED = 0;
constexpr uint32_t CONNECT_UNANSWERED = 1;
uint32_t try_connect_from(int n);

constexpr const char LISTED_ADMIN[] = "127.0.0.2\t# boss";

class ChatTest : public GameServerTest {
protected:
    // Starts the server with LISTED_ADMIN as its admin list and joins bot 2,
    // "boss", to team 0.
    void start_with_admin();
    // A ChatMessage of type from bot n as the client sends it (byte 1 set to
    // a slot that is not the bot's, which the server must overwrite).
    void chat(int n, int type, const std::string& text);
    // The chat messages bot n received from index from on; with only_server
    // the server's own texts (player 255, type 3).
    std::vector<ChatLine> chat_lines(int n, size_t from = 0, bool only_server = false);
    std::vector<std::string> server_texts(int n, size_t from = 0);
    // Waits until what bot sender sent so far has been handled: a marker
    // from him reaches the joined bot watcher. The marker is a block colour,
    // which needs a living sender, or with by_chat a chat line (which counts
    // against his flood limit). The watcher's index of the marker, or
    // SIZE_MAX.
    size_t settle(int sender, int watcher, bool by_chat = false);

    int next_marker = 0;
};
