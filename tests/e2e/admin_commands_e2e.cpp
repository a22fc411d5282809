// Kick, ban and admin from an administrator's chat and from the console of
// the real server, on players from addresses of their own; the help and
// ping commands and what missing rights leave undone.
#include "tests/e2e/chat_fixture.h"

#include <cstdio>
#include <regex>

namespace {

// Bot 2 is an administrator from the admin list; bot 7 watches.
class AdminCommandsE2e : public ChatTest, public testing::WithParamInterface<const char*> {
protected:
    bool from_chat() const { return std::string(GetParam()) == "chat"; }

    // Runs a command from the administrator's chat or the console; waits
    // until it has been handled. With reply, the console's reply to wait for.
    void command(const std::string& text, const std::string& reply = "")
    {
        if (from_chat()) {
            chat(2, CHAT_ALL, "/" + text);
            settle(2, 7);
            return;
        }
        size_t from = get_server_output(&server).size();
        send_server_input(&server, text + "\n");
        EXPECT_NE(wait_for_output(&server, reply, E2E_WAIT_MS, from), std::string::npos) << text;
        service_for(200);
    }

    bool got_notice(int n, int slot, int text)
    {
        for (const BotMessage* m : find_bot_messages(bot(n), MSG_PLAYER_NOTICE))
            if (m->bytes == std::vector<uint8_t>{MSG_PLAYER_NOTICE, (uint8_t)slot, (uint8_t)text})
                return true;
        return false;
    }

    bool got_player_left(int n, int slot)
    {
        for (const BotMessage* m : find_bot_messages(bot(n), MSG_PLAYER_LEFT))
            if (m->bytes[1] == slot)
                return true;
        return false;
    }
};

std::string as_hex(int value)
{
    char text[16];
    snprintf(text, sizeof text, "0x%x", value);
    return text;
}

} // namespace

TEST_P(AdminCommandsE2e, KickBanAndAdminActOnConnectedSlots)
{
    ASSERT_NO_FATAL_FAILURE(start_with_admin());
    ASSERT_EQ(join(3, 0, WEAPON_SEMI, "kickme"), 0);
    ASSERT_EQ(join(4, 1, WEAPON_SEMI, "x\n127.0.0.9"), 0);
    ASSERT_EQ(join(5, 1, WEAPON_SEMI, "newadmin"), 0);
    ASSERT_EQ(load(6), 0); // no team
    ASSERT_EQ(join(7, 0, WEAPON_SEMI, "watcher"), 0);
    ASSERT_TRUE(wait_until([&] { return got_notice(2, slot(2), TEXT_YOU_ARE_ADMIN); }));
    const std::string unknown = message_of(TEXT_NOT_A_COMMAND);

    // A number past the slots, or one that would wrap round to a slot.
    command("kick 33", unknown);
    command("kick " + std::to_string(4294967296LL + slot(3)), unknown);
    command("ban 99999999999999999999", unknown);
    EXPECT_TRUE(find_bot_messages(bot(7), MSG_PLAYER_NOTICE).empty());

    command("kick " + as_hex(slot(3)), message_of(TEXT_PLAYER_KICKED, "kickme"));
    ASSERT_TRUE(wait_until([&] { return got_notice(7, slot(3), TEXT_PLAYER_KICKED) && got_player_left(7, slot(3)); }));
    bot_abandon(bot(3));
    EXPECT_EQ(try_connect_from(3), CONNECT_UNANSWERED);

    // A player without a team is named by his slot and leaves no PlayerLeft.
    command("kick " + std::to_string(slot(6)), message_of(TEXT_SLOT_KICKED, slot(6)));
    ASSERT_TRUE(wait_until([&] { return got_notice(7, slot(6), TEXT_SLOT_KICKED); }));
    bot_abandon(bot(6));

    // The name lost its line end at the join: the ban adds exactly one line.
    command("ban " + std::to_string(slot(4)), message_of(TEXT_PLAYER_BANNED, "x127.0.0.9"));
    ASSERT_TRUE(wait_until([&] { return got_notice(7, slot(4), TEXT_PLAYER_BANNED) && got_player_left(7, slot(4)); }));
    EXPECT_EQ(read_server_file(&server, "banlist.txt"), "\n127.0.0.4\t# x127.0.0.9");
    bot_abandon(bot(4));
    EXPECT_EQ(try_connect_from(4), DISCONNECT_BANNED);
    EXPECT_EQ(try_connect_from(9), CONNECT_ADMITTED);
    EXPECT_FALSE(got_player_left(7, slot(6)));

    command("admin " + std::to_string(slot(5)), message_of(TEXT_BECAME_ADMIN, "newadmin"));
    ASSERT_TRUE(wait_until([&] { return got_notice(5, slot(5), TEXT_YOU_ARE_ADMIN); }));
    EXPECT_FALSE(got_notice(7, slot(5), TEXT_YOU_ARE_ADMIN));
    EXPECT_EQ(read_server_file(&server, "adminlist.txt"), std::string(LISTED_ADMIN) + "\n127.0.0.5\t# newadmin");
    // The list grants the rights again at his next join.
    bot_close(bot(5));
    bots.erase(5);
    ASSERT_EQ(join(5, 1, WEAPON_SEMI, "again"), 0);
    ASSERT_TRUE(wait_until([&] { return got_notice(5, slot(5), TEXT_YOU_ARE_ADMIN); }));
}

INSTANTIATE_TEST_SUITE_P(ChatAndConsole, AdminCommandsE2e, testing::Values("chat", "console"));

using ChatCommandsE2e = ChatTest;

TEST_F(ChatCommandsE2e, HelpAndPingAnswerTheSenderAndAdminWordsNeedRights)
{
    ASSERT_NO_FATAL_FAILURE(start_with_admin());
    ASSERT_EQ(join(3, 0, WEAPON_SEMI, "plain"), 0);
    ASSERT_EQ(join(4, 1, WEAPON_SEMI, "other"), 0);
    const std::string general = "General Commands: ping #, votekick #";

    size_t from_2 = mark(2);
    for (const char* text : {"/help", "/help ", "/HELP", "/ping 33", "/ping", "/ping x"})
        chat(3, CHAT_ALL, text);
    chat(3, CHAT_ALL, "/ping " + std::to_string(slot(2)));
    chat(3, CHAT_ALL, "/help"); // its reply comes after all the others
    ASSERT_TRUE(wait_until([&] { return server_texts(3).size() >= 3; }));
    std::vector<std::string> replies = server_texts(3);
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[0], general);
    EXPECT_TRUE(std::regex_match(replies[1], std::regex("boss's ping: [0-9]+ms"))) << replies[1];
    EXPECT_EQ(replies[2], general);

    chat(2, CHAT_ALL, "/help");
    ASSERT_TRUE(wait_until([&] { return server_texts(2, from_2).size() >= 2; }));
    EXPECT_EQ(server_texts(2, from_2), (std::vector<std::string>{general, "Admin Commands: kick #, ban #, admin #"}));

    // Without rights the admin words do nothing.
    for (const char* word : {"kick", "ban", "admin"})
        chat(4, CHAT_ALL, std::string("/") + word + " " + std::to_string(slot(3)));
    settle(4, 3);
    service_for(E2E_QUIET_MS);
    EXPECT_TRUE(find_bot_messages(bot(3), MSG_PLAYER_NOTICE).empty());
    EXPECT_FALSE(server_file_exists(&server, "banlist.txt"));
    EXPECT_EQ(read_server_file(&server, "adminlist.txt"), LISTED_ADMIN);
}
