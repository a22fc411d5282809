/*
 * Runs the client from start to exit: client_main checks the processor, connects through
 * init_client, brings up window, drawing, sound and input, then alternates a frame with message
 * dispatch until quit_requested is set. window_proc turns window events into key records, input
 * resets and the active state. The start order matters, since the window takes its size from the
 * settings that init_client loads. Device failures unwind through fail_device_start, while
 * fatal_exit uses release_all.
 */
#include "client/game/client_main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include "client/game/client_config.h"
#include "client/game/client_startup.h"
#include "client/game/fatal_exit.h"
#include "client/game/frame_loop.h"
#include "client/game/input_devices.h"
#include "client/game/key_ring.h"
#include "client/game/movement_input.h"
#include "client/presentation/asset_files.h"
#include "client/presentation/fonts.h"
#include "engine/platform/frame_buffer.h"
#include "engine/platform/keyboard.h"
#include "engine/platform/message_box.h"
#include "engine/platform/mouse.h"
#include "engine/platform/sound.h"
#include "engine/platform/system.h"
#include "shared/problem_report.h"

uint32_t cpu_features = 0;

namespace {

constexpr uint32_t CPU_FPU = 1u << 0;
constexpr uint32_t CPU_TSC = 1u << 4;

void release_all()
{
    deinit_client();
    release_devices();
}

// A font that did not load draws nothing; the file is named.
void report_unloaded_fonts()
{
    for (int i = 0; i < FONT_FILE_COUNT; i++)
        if (!fonts[i] || !fonts[i]->sheet)
            report_unloaded_file(FONT_FILES[i], "font file");
}

// Unwinds a failed device start-up: what exists is released, the
// connection is closed in order.
int fail_device_start()
{
    deinit_client();
    release_devices();
    return EXIT_DEVICES;
}

} // namespace

// Returns the EDX flags of CPUID leaf 1, or 0 when the processor lacks that leaf, which then fails
// the check in client_main.
uint32_t get_cpu_features()
{
#if defined(__i386__) || defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d))
        return d;
    return 0;
#else
    return CPU_FPU | CPU_TSC; // the features the check asks for have equivalents everywhere else
#endif
}

// The result points into argv and is no copy. A closing quote stays on and is cut by
// parse_server_address.
const char* get_client_argument(int argc, char** argv)
{
    if (argc < 2 || !argv[1])
        return nullptr;
    const char* argument = argv[1];
    return argument[0] == '"' ? argument + 1 : argument;
}

void release_devices()
{
    release_mouse();
    release_keyboard();
    release_directinput();
    release_sound();
    release_directdraw();
    destroy_main_window();
}

void window_proc(const WindowEvent& event)
{
    switch (event.message) {
    case WINDOW_MINIMIZE:
        set_app_active(0);
        // While inactive no input step runs: nothing may stay held.
        release_input_flags();
        break;
    case WINDOW_ACTIVATE:
        set_app_active(event.active);
        if (!event.active)
            release_input_flags();
        break;
    case WINDOW_ACTIVATE_APP:
        // Modifier state from before the switch may be stale, as a key can be released while
        // another program has the input.
        key_modifiers = 0;
        mouse_buttons_reset = 1;
        break;
    case WINDOW_CLOSE:
        unlock_frame_buffer();
        deinit_client();
        release_mouse();
        release_keyboard();
        release_directinput();
        release_sound();
        release_directdraw();
        break;
    case WINDOW_KEY_DOWN:
        record_key_press(event.scan_code, event.extended);
        break;
    case WINDOW_KEY_UP:
        record_key_release(event.scan_code, event.extended);
        break;
    case WINDOW_CHAR:
        record_key_char(event.character);
        break;
    case WINDOW_MOUSE_BUTTON_DOWN:
        // A click into the inactive window takes the input back.
        if (!app_active)
            set_app_active(1);
        break;
    default:
        break;
    }
}

int client_main(int argc, char** argv)
{
    // Set before init_client, which can already end in fatal_exit, for example when no address was
    // given.
    set_fatal_cleanup(release_all);
    set_message_box_stop_status(EXIT_FATAL);
    cpu_features = get_cpu_features();
    // Both bits must be set: the mask is 1 + 16 = 17, so a processor with the FPU bit alone gives
    // 1 and is refused.
    if ((cpu_features & (CPU_FPU | CPU_TSC)) != (CPU_FPU | CPU_TSC)) {
        show_message_box("Kelmora", "Sorry, this program requires FPU&RDTSC support (>=Pentium)", 0);
        return -1;
    }
    memset(prev_key_state, 0, sizeof prev_key_state);
    memset(key_state, 0, sizeof key_state);
    const char* argument = get_client_argument(argc, argv);
    // init_client changes into this folder, so it has to be known first.
    if (get_program_folder(program_folder, sizeof program_folder) != 0)
        return -1;
    if (init_client(argument) < 0) {
        // A connection made before the failure is closed in order.
        deinit_client();
        return -1;
    }

    // Installed before the window exists, so that its first events already find their handler.
    set_window_proc(window_proc);
    const ClientConfig& config = client_config;
    if (!create_main_window(config.screen_width, config.screen_height, config.windowed_mode))
        return fail_device_start();
    windowed_active = config.windowed_mode ? 1 : 0;
    if (initdirectdraw(config.screen_width, config.screen_height, config.windowed_mode) == 0)
        return fail_device_start();
    // Nothing here tests for a sound failure; only window, drawing and input can stop the start at
    // this stage.
    init_sound();
    apply_volume();
    if (!initdirectinput() || !init_keyboard() || !init_mouse())
        return fail_device_start();

    install_screen_handlers();
    dispatch_messages();
    load_fonts();
    report_unloaded_fonts();
    while (!quit_requested) {
        run_client_frame();
        dispatch_messages();
    }
    return quit_code;
}
