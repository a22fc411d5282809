// The server's text messages: chat, notices and the coming map change, all
// into the chat log.
#include <cstdio>

#include "client/game/game_messages.h"
#include "client/game/message_effects.h"
#include "client/game/teams.h"
#include "client/presentation/message_log.h"
#include "shared/language.h"
#include "shared/language_text_names.h"
#include "shared/player.h"

namespace {

// What a notice's text is given: nothing, the named player's name, or his
// slot number (a player removed before he joined has no name to show).
enum NoticeArgument {
    NOTICE_ALONE,
    NOTICE_NAME,
    NOTICE_SLOT,
};

struct NoticeText {
    int text;
    NoticeArgument argument;
};

// The only texts a server may choose; any other number is dropped, so a
// server never picks a format or the type of its argument.
const NoticeText NOTICE_TEXTS[] = {
    {TEXT_YOU_ARE_ADMIN, NOTICE_NAME}, {TEXT_PLAYER_KICKED, NOTICE_NAME}, {TEXT_PLAYER_BANNED, NOTICE_NAME},
    {TEXT_SLOT_BANNED, NOTICE_SLOT},   {TEXT_SLOT_KICKED, NOTICE_SLOT},   {TEXT_VOTE_FAILED, NOTICE_ALONE},
};

const NoticeText* find_notice_text(int text)
{
    for (const NoticeText& n : NOTICE_TEXTS)
        if (n.text == text)
            return &n;
    return nullptr;
}

bool is_player_slot(int slot)
{
    return slot >= 0 && slot < MAX_PLAYERS;
}

} // namespace

int apply_chat_message(const MessageRecord& record)
{
    const ChatMessage& m = record.chat_message;
    switch (m.type) {
    case CHAT_ALL: {
        if (!is_player_slot(m.player))
            return GAME_MESSAGE_DROPPED;
        const Player& p = players[m.player];
        // A sender without a team shows empty brackets: only teams 0 and 1
        // have names.
        snprintf(message_text, sizeof message_text, "%s (%s) : %s", p.name, get_team_name(p.team), m.text);
        push_chat_text(LINE_CHAT);
        return GAME_MESSAGE_APPLIED;
    }
    case CHAT_TEAM: {
        if (!is_player_slot(m.player))
            return GAME_MESSAGE_DROPPED;
        const Player& p = players[m.player];
        // Drawn in the sender's team colour; a sender without a team is not drawn.
        snprintf(message_text, sizeof message_text, "%s : %s", p.name, m.text);
        push_chat_text(p.team);
        return GAME_MESSAGE_APPLIED;
    }
    case CHAT_SYSTEM: push_system_line(m.text); return GAME_MESSAGE_APPLIED;
    default: return GAME_MESSAGE_DROPPED;
    }
}

int apply_notice(const MessageRecord& record)
{
    const NoticeMessage& m = record.notice;
    const NoticeText* notice = find_notice_text(m.text);
    if (!notice)
        return GAME_MESSAGE_DROPPED;
    if (notice->argument == NOTICE_ALONE) {
        push_system_line(get_language_string(notice->text));
        return GAME_MESSAGE_APPLIED;
    }
    if (!is_player_slot(m.player))
        return GAME_MESSAGE_DROPPED;
    if (notice->argument == NOTICE_NAME)
        push_system_line(get_language_string(notice->text, players[m.player].name));
    else
        push_system_line(get_language_string(notice->text, (int32_t)m.player));
    return GAME_MESSAGE_APPLIED;
}

int apply_map_change_notice(const MessageRecord& record)
{
    const MapChangeNotice& m = record.map_change_notice;
    push_system_line(get_language_string(TEXT_MAP_CHANGE, m.name, (int32_t)m.seconds));
    return GAME_MESSAGE_APPLIED;
}
