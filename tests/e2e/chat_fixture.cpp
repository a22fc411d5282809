/*
 * Lets the chat tests talk through the server, read back what each bot heard, and probe how a new
 * connection is met. Reading works by index into a bot's received messages: a caller takes mark
 * first, lets bots talk, then reads from there. settle sends a marker behind a bot's earlier
 * messages and waits for it at a watcher, so that lines can be counted without guessing at delays.
 */
#include "tests/e2e/chat_fixture.h"

#include "shared/message_readers.h"
#include "shared/player.h"

#include <cstring>

uint32_t try_connect_from(int n)
{
    char address[32];
    snprintf(address, sizeof address, "127.0.0.%d", n);
    BotOptions options;
    options.bind_address = address;
    options.connect_timeout_ms = 3000;
    BotClient bot;
    // ENet itself completes the handshake; a silent refusal then sends nothing.
    if (bot_connect(&bot, "127.0.0.1", E2E_GAME_PORT, options) != 0)
        return CONNECT_UNANSWERED;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
    // A disconnect, the start of a map or 3 seconds of silence ends the wait. Only a MapStart
    // followed by StateData counts as admitted, so a transfer that stalls is reported as
    // unanswered.
    while (!bot.disconnected && find_bot_messages(&bot, MSG_MAP_START).empty() &&
           std::chrono::steady_clock::now() < end)
        bot_service(&bot, 20);
    uint32_t result = CONNECT_UNANSWERED;
    if (bot.disconnected)
        result = bot.disconnect_data;
    else if (!find_bot_messages(&bot, MSG_MAP_START).empty() &&
             bot_wait_for_message(&bot, MSG_STATE_DATA, E2E_WAIT_MS) >= 0)
        result = CONNECT_ADMITTED;
    // The server forgot an unanswered peer: no goodbye to wait for.
    if (result == CONNECT_UNANSWERED)
        bot_abandon(&bot);
    else
        bot_close(&bot);
    return result;
}

void ChatTest::start_with_admin()
{
    write_server_file(&server, "adminlist.txt", LISTED_ADMIN);
    start();
    ASSERT_EQ(join(2, 0, WEAPON_SEMI, "boss"), 0);
}

void ChatTest::chat(int n, int type, const std::string& text)
{
    ChatMessage message{};
    message.id = MSG_CHAT_MESSAGE;
    // A bot in slot 31 claims 30 and any other claims 31, so a correct slot in the relay can only
    // be the server's doing.
    message.player = (uint8_t)(slot(n) == 31 ? 30 : 31);
    message.type = (uint8_t)type;
    // The message starts zeroed and the copy stops one byte short, so an overlong text is cut but
    // keeps its NUL.
    strncpy(message.text, text.c_str(), sizeof message.text - 1);
    bot_send(bot(n), &message, (size_t)get_chat_length(&message));
}

std::vector<ChatLine> ChatTest::chat_lines(int n, size_t from, bool only_server)
{
    std::vector<ChatLine> lines;
    for (const BotMessage* m : find_bot_messages(bot(n), MSG_CHAT_MESSAGE, from)) {
        // Id, player, type and at least one byte of text; below, strnlen stays inside the packet
        // when no NUL came.
        if (m->bytes.size() < 4)
            continue;
        ChatLine line{m->bytes[1], m->bytes[2],
                      std::string((const char*)m->bytes.data() + 3, strnlen((const char*)m->bytes.data() + 3,
                                                                            m->bytes.size() - 3)),
                      m->bytes.size()};
        if (only_server && (line.player != MESSAGE_NO_PLAYER || line.type != CHAT_SYSTEM))
            continue;
        // Chat markers from settle would upset the callers' counts.
        if (!only_server && line.text.rfind("marker ", 0) == 0)
            continue;
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> ChatTest::server_texts(int n, size_t from)
{
    std::vector<std::string> texts;
    for (const ChatLine& line : chat_lines(n, from, true))
        texts.push_back(line.text);
    return texts;
}

size_t ChatTest::settle(int sender, int watcher, bool by_chat)
{
    // Taken before sending, so an older marker cannot match even when the colour byte wraps:
    // marker 257 goes out as 1.
    size_t from = mark(watcher);
    int marker = ++next_marker;
    std::string text = "marker " + std::to_string(marker);
    int own = slot(sender);
    if (by_chat) {
        chat(sender, CHAT_ALL, text);
    } else {
        const ColorMessage message{MSG_BLOCK_COLOR, 0, (uint8_t)marker, 0xEE, 0xEE};
        bot_send(bot(sender), &message, sizeof message);
    }
    size_t found = SIZE_MAX;
    wait_until([&] {
        const std::vector<BotMessage>& got = bot(watcher)->received;
        for (size_t i = from; i < got.size(); i++) {
            const std::vector<uint8_t>& b = got[i].bytes;
            // The server ends every relayed text with its NUL.
            bool hit = by_chat ? got[i].id == MSG_CHAT_MESSAGE && b.size() > 3 && text == (const char*)b.data() + 3
                               : got[i].id == MSG_BLOCK_COLOR && b[1] == own && b[2] == (uint8_t)marker && b[3] == 0xEE;
            if (hit)
                return (found = i) != SIZE_MAX;
        }
        return false;
    });
    EXPECT_NE(found, SIZE_MAX) << "marker " << marker << " from bot " << sender;
    return found;
}
