/*
 * Runs the operator's console, one key per call. poll_console keeps the unfinished line in
 * console_line and on Enter hands it to run_console_line, which tries the forms in a fixed order.
 * Kick, ban and admin act on a connected slot at once. The map form only stores the name and the
 * due time in server_config and announces the change, while fog sets the shared colour and sends
 * it to the peers.
 */
#include "server/console_commands.h"

#include "engine/platform/console.h"
#include "server/command_numbers.h"
#include "server/map_files.h"
#include "server/admin.h"
#include "server/peer_send.h"
#include "server/remove_player.h"
#include "server/player_slots.h"
#include "server/server_config.h"
#include "server/server_log.h"
#include "server/server_state.h"
#include "shared/language.h"
#include "shared/language_text_names.h"
#include "shared/messages.h"
#include "shared/net_send.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

char console_line[CONSOLE_LINE_SIZE];

static const int MAP_CHANGE_SECONDS = 10;

int poll_console()
{
    int key = read_console_key();
    if (key == 0 || key == CONSOLE_KEY_NONE)
        return 0;
    size_t length = strlen(console_line);
    if (key == CONSOLE_KEY_BACKSPACE) {
        if (length > 0) {
            console_line[length - 1] = '\0';
            char shown[CONSOLE_LINE_SIZE];
            copy_printable_text(shown, sizeof shown, console_line);
            printf("\n%s", shown);
            // The text ends without a line end, so it could stay in the output buffer if it were
            // not flushed.
            fflush(stdout);
        }
        return 0;
    }
    if (key == CONSOLE_KEY_ENTER) {
        if (length == 0)
            return 0;
        if (run_console_line(console_line) == CONSOLE_QUIT)
            return -1;
        console_line[0] = '\0';
        return 0;
    }
    // Once 63 characters are held, further keys are dropped, which keeps the last byte free for
    // the NUL.
    if (length < CONSOLE_LINE_SIZE - 1) {
        console_line[length] = (char)key;
        console_line[length + 1] = '\0';
    }
    return 0;
}

void change_map_later(const char* word)
{
    const char* name = strcmp(word, "reset") == 0 ? server_config.map_name : word;
    // Tested before anything is stored, so a wrong name leaves the configured map and a change
    // already pending as they were.
    if (!can_open_map_file(name)) {
        print_reply(get_language_string(TEXT_NO_SUCH_MAP));
        return;
    }
    // For "reset" the name is the configured buffer itself, and snprintf must not copy a buffer
    // onto itself; comparing the pointers skips that case.
    if (name != server_config.map_name)
        snprintf(server_config.map_name, sizeof server_config.map_name, "%s", name);
    server_config.map_change_time = last_second + MAP_CHANGE_SECONDS;

    MapChangeNotice notice;
    // Zeroing the record supplies the NUL behind the name, which the memcpy below does not write.
    memset(&notice, 0, sizeof notice);
    notice.id = MSG_MAP_CHANGE_NOTICE;
    notice.seconds = MAP_CHANGE_SECONDS;
    // A configured map's name can be longer than the notice holds.
    size_t name_length = strnlen(server_config.map_name, sizeof notice.name - 1);
    memcpy(notice.name, server_config.map_name, name_length);
    // Only the used part of the name and its NUL are sent: a name of 5 characters adds 6 bytes to
    // the offset of the name field.
    send_to_all_peers(&notice, offsetof(MapChangeNotice, name) + name_length + 1);
    print_reply(get_language_string(TEXT_MAP_CHANGE, server_config.map_name, MAP_CHANGE_SECONDS));
}

static void set_fog_color(int red, int green, int blue)
{
    // The colour is kept blue first, and the casts keep the low eight bits of each number, so 300
    // is applied as 44.
    server_fog_color[0] = (uint8_t)blue;
    server_fog_color[1] = (uint8_t)green;
    server_fog_color[2] = (uint8_t)red;
    FogColor message = {MSG_FOG_COLOR, 0, server_fog_color[0], server_fog_color[1], server_fog_color[2]};
    send_to_all_peers(&message, sizeof message);
    // The reply shows the bytes applied, not the numbers as typed.
    print_reply(get_language_string(TEXT_FOG_SET, server_fog_color[2], server_fog_color[1], server_fog_color[0]));
}

// A form of a word and a slot number: the line starts with the word, the
// number follows (blanks in between may be left out) and names a connected
// slot; what follows it is ignored.
static int read_numbered_form(const char* line, const char* word, int32_t* slot)
{
    size_t length = strlen(word);
    return strncmp(line, word, length) == 0 && read_command_number(line + length, slot) &&
           is_player_slot_connected(*slot);
}

ConsoleCommand run_console_line(const char* line)
{
    // A number matches only as the slot of a connected player; otherwise
    // the next form is tried.
    int32_t slot = -1;
    if (read_numbered_form(line, "kick", &slot)) {
        remove_player(REMOVE_KICK, slot);
        return CONSOLE_KICK;
    }
    if (read_numbered_form(line, "ban", &slot)) {
        remove_player(REMOVE_BAN, slot);
        return CONSOLE_BAN;
    }
    if (read_numbered_form(line, "admin", &slot)) {
        add_admin(slot);
        return CONSOLE_ADMIN;
    }
    char word[CONSOLE_LINE_SIZE];
    // The blank in the format also matches no blank at all, so "mapabc" reads as the map "abc".
    if (sscanf(line, "map %63s", word) == 1) {
        change_map_later(word);
        return CONSOLE_MAP;
    }
    int red, green, blue;
    // All three numbers are needed, or the line falls through to the reply for unknown commands;
    // %i also takes hexadecimal, so 0x80 is 128.
    if (sscanf(line, "fog %i %i %i", &red, &green, &blue) == 3) {
        set_fog_color(red, green, blue);
        return CONSOLE_FOG;
    }
    if (strcmp(line, "quit") == 0 || strcmp(line, "exit") == 0)
        return CONSOLE_QUIT;
    print_reply(get_language_string(TEXT_NOT_A_COMMAND));
    return CONSOLE_NO_COMMAND;
}
