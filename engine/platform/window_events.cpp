/*
 * Drains SDL's event queue and passes the news on by two routes: WindowEvents go to the window
 * procedure at once, while key and mouse input is recorded for the game's own reads.
 * dispatch_messages feeds handle_event, which picks a handler by event type. quit_requested ends
 * the loop; the close path sets it, and so does the event from post_quit_message. request_quit and
 * post_quit_message only push an event, so they take effect when dispatch_messages reaches it in
 * the queue.
 */
#include <cstring>

#include "engine/platform/code_page.h"
#include "engine/platform/platform_internal.h"
#include "engine/platform/window.h"

int quit_requested = 0;
int quit_code = 0;

namespace {

WindowProc window_proc = nullptr;
Uint32 quit_event_type = 0; // our own event: code 0 asks for the close path, 1 ends the loop

enum { REQUEST_CLOSE = 0, REQUEST_QUIT = 1 };

void send(const WindowEvent& event)
{
    if (window_proc)
        window_proc(event);
}

void send_simple(int message, int active)
{
    WindowEvent event = {};
    event.message = message;
    event.active = active;
    send(event);
}

void send_char(int character)
{
    WindowEvent event = {};
    event.message = WINDOW_CHAR;
    event.character = character;
    send(event);
}

// Runs at most once: dispatch_messages stops taking events once
// quit_requested is set, so a second close event stays unread.
void run_close_path()
{
    // Sent first, so the window procedure still finds the window in place.
    send_simple(WINDOW_CLOSE, 0);
    destroy_main_window();
    quit_requested = 1;
    quit_code = 0;
}

// The game numbers the buttons left, right, middle, fourth; SDL numbers
// middle before right.
int game_button(Uint8 sdl_button)
{
    switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
    }
}

// Characters that SDL's text input leaves out come from the key itself.
int control_character(const SDL_Keysym& key)
{
    switch (key.sym) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_ESCAPE: return 27;
    default: break;
    }
    // Ctrl with a letter gives the letter's place in the alphabet: Ctrl+C is 'c' - 'a' + 1 = 3.
    if ((key.mod & KMOD_CTRL) && key.sym >= SDLK_a && key.sym <= SDLK_z)
        return key.sym - SDLK_a + 1;
    return 0;
}

void handle_key(const SDL_KeyboardEvent& key, bool down)
{
    int dik = dik_from_sdl_scancode(key.keysym.scancode);
    // Auto-repeats are not recorded, so a repeat does not set a key_state byte again after the
    // game consumed the press.
    if (!key.repeat && dik != 0)
        record_key_event(dik, down);
    WindowEvent event = {};
    event.message = down ? WINDOW_KEY_DOWN : WINDOW_KEY_UP;
    // Splits the code for the window procedure: Up, 0xC8, becomes scan code 0x48 with extended 1.
    event.scan_code = dik & 0x7F;
    event.extended = dik >> 7;
    event.repeat = key.repeat;
    send(event);
    if (down) {
        int character = control_character(key.keysym);
        if (character)
            send_char(character);
    }
}

void handle_text(const char* text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + strnlen(text, SDL_TEXTINPUTEVENT_TEXT_SIZE);
    while (p < end) {
        uint32_t code = *p;
        int extra = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
        if (code >= 0x80 && code < 0xC0) { // stray continuation byte
            ++p;
            continue;
        }
        // Keeps the lead byte's payload bits; each continuation byte then adds six more. The bytes
        // C3 A9 give 3, then 3 * 64 + 41 = 233, which is é.
        code &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
        ++p;
        // A sequence cut short stops here without swallowing the next character's first byte.
        for (int i = 0; i < extra && p < end && (*p & 0xC0) == 0x80; ++i, ++p)
            code = (code << 6) | (*p & 0x3F);
        uint8_t byte = cp1252_from_unicode(code);
        // Control characters are left to control_character, so that one key press does not send
        // them twice.
        if (byte >= 32 && byte != 127)
            send_char(byte);
    }
}

void handle_window_event(const SDL_WindowEvent& window)
{
    switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        send_simple(WINDOW_ACTIVATE_APP, 1);
        send_simple(WINDOW_ACTIVATE, 1);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Key-up events of keys still held may go to another window once focus is gone, so the
        // keys are released here, before the window procedure hears of the loss.
        release_held_keys();
        lose_mouse_input();
        send_simple(WINDOW_ACTIVATE_APP, 0);
        send_simple(WINDOW_ACTIVATE, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        send_simple(WINDOW_MINIMIZE, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        run_close_path();
        break;
    default:
        break;
    }
    // These cases concern the picture and send nothing to the window procedure: the screen may no
    // longer show the last frame, so the next one must be drawn even if it is the same.
    switch (window.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        forget_shown_frame();
        break;
    default:
        break;
    }
}

void handle_event(SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        run_close_path();
        break;
    case SDL_WINDOWEVENT:
        handle_window_event(event.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handle_key(event.key, event.type == SDL_KEYDOWN);
        break;
    case SDL_TEXTINPUT:
        handle_text(event.text.text);
        break;
    case SDL_MOUSEMOTION:
        // Has to come before the recording, since it zeroes the movement caused by center_cursor.
        discard_warp_motion(event);
        record_mouse_move(event.motion.xrel, event.motion.yrel);
        break;
    case SDL_MOUSEWHEEL: {
        int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        // Two notches away from the user give 240; a flipped device has its sign turned back
        // first.
        record_mouse_wheel(notches * 120);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int button = game_button(event.button.button);
        if (button < 0)
            break;
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        record_mouse_button(button, down);
        if (down) {
            WindowEvent message = {};
            message.message = WINDOW_MOUSE_BUTTON_DOWN;
            message.button = button;
            send(message);
        }
        break;
    }
    default:
        if (quit_event_type != 0 && event.type == quit_event_type) {
            if (event.user.code == REQUEST_CLOSE) {
                run_close_path();
            } else {
                quit_requested = 1;
                quit_code = static_cast<int>(reinterpret_cast<intptr_t>(event.user.data1));
            }
        }
        break;
    }
}

void push_request(int kind, int code)
{
    if (quit_event_type == 0)
        quit_event_type = SDL_RegisterEvents(1);
    // SDL had no event type left to hand out, so the request is dropped.
    if (quit_event_type == static_cast<Uint32>(-1))
        return;
    SDL_Event event = {};
    event.type = quit_event_type;
    event.user.code = kind;
    // The code travels in the pointer value itself, so nothing is allocated and even -1 comes back
    // unchanged in handle_event.
    event.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(code));
    SDL_PushEvent(&event);
}

} // namespace

void set_window_proc(WindowProc proc)
{
    window_proc = proc;
}

void dispatch_messages()
{
    if (quit_event_type == 0)
        quit_event_type = SDL_RegisterEvents(1);
    SDL_Event event;
    while (!quit_requested && SDL_PollEvent(&event))
        handle_event(event);
}

void request_quit()
{
    push_request(REQUEST_CLOSE, 0);
}

void post_quit_message(int code)
{
    push_request(REQUEST_QUIT, code);
}
