/*
 * Runs a virtual X server, sends it keys and mouse input, and captures its screen as pixels or a
 * PNG. start_x_session forks Xvfb, learns the display number through a pipe and opens the
 * connection that the input and capture functions share; without a connection they do nothing or
 * report failure. Scan codes and characters are first turned into X key codes, which send_key
 * passes to the XTest extension. stop_x_session undoes the start, and the destructor calls it as
 * well.
 */
#include "tests/support/x_session.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Xvfb with the usual evdev key map numbers a key by its Linux key code + 8;
// the main block's Linux codes are the set-1 scan codes themselves, the
// extended keys have codes of their own.
struct ExtendedKey {
    int scan_code;
    int key_code;
};

// The key codes listed here already include the 8 that get_key_code adds for the main block.
const ExtendedKey EXTENDED_KEYS[] = {
    {0x9C, 104}, {0x9D, 105}, {0xB5, 106}, {0xB7, 107}, {0xB8, 108}, {0xC5, 127},
    {0xC7, 110}, {0xC8, 111}, {0xC9, 112}, {0xCB, 113}, {0xCD, 114}, {0xCF, 115},
    {0xD0, 116}, {0xD1, 117}, {0xD2, 118}, {0xD3, 119}, {0xDB, 133}, {0xDC, 134},
};

// Scan code 0x1E (30) gives key code 38. An unknown code gives 0, which send_key ignores.
int get_key_code(int scan_code)
{
    if (scan_code > 0 && scan_code < 0x80)
        return scan_code + 8;
    for (const ExtendedKey& key : EXTENDED_KEYS)
        if (key.scan_code == scan_code)
            return key.key_code;
    return 0;
}

void send_key(XSession* session, int key_code, bool down)
{
    if (!session->display || key_code == 0)
        return;
    XTestFakeKeyEvent(session->display, (unsigned)key_code, down ? True : False, CurrentTime);
    // Xlib collects requests in a buffer; without the flush the key could sit there while the test
    // waits for its effect.
    XFlush(session->display);
}

// Reads the display number Xvfb writes to the descriptor once it listens.
int read_display_number(int fd, int timeout_ms)
{
    std::string text;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        char c = 0;
        // One byte at a time up to the line break, so "99\n" gives 99. A result of 0 means that
        // the writing end is closed, so Xvfb has gone and waiting longer is useless; a negative
        // one mostly means nothing has arrived yet.
        ssize_t n = read(fd, &c, 1);
        if (n == 1) {
            if (c == '\n')
                return text.empty() ? -1 : atoi(text.c_str());
            text += c;
        } else if (n == 0) {
            return -1;
        } else {
            pause_ms(10);
        }
    }
    return -1;
}

} // namespace

XSession::~XSession()
{
    stop_x_session(this);
}

namespace {

// One attempt. On failure it leaves the process and connection in the record, for stop_x_session
// to clean up.
int start_x_session_once(XSession* session, int width, int height)
{
    int fds[2];
    // Made without close-on-exec, because Xvfb inherits the writing end and reports its display
    // number there.
    if (pipe(fds) != 0)
        return 1;
    // A blocking read would hang past the timeout if Xvfb never wrote anything.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::string fd_text = std::to_string(fds[1]);
    pid_t pid = fork();
    if (pid < 0)
        return 1;
    if (pid == 0) {
        close(fds[0]);
        int null_fd = open("/dev/null", O_RDWR);
        // Keeps Xvfb's own messages out of the test's output.
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", (char*)nullptr);
        _exit(127);
    }
    // Only Xvfb may hold the writing end now; otherwise its early death would not show as an end
    // of the pipe.
    close(fds[1]);
    session->server_pid = pid;
    session->display_number = read_display_number(fds[0], 20000);
    close(fds[0]);
    if (session->display_number < 0)
        return 1;
    std::string name = get_x_display_name(session);
    // Up to 100 tries with 50 ms between them, about five seconds in all.
    for (int i = 0; i < 100 && !session->display; i++) {
        session->display = XOpenDisplay(name.c_str());
        if (!session->display)
            pause_ms(50);
    }
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    // Keys, buttons and relative motion all go through XTest, so a server without it counts as a
    // failed start.
    if (!session->display || !XTestQueryExtension(session->display, &event_base, &error_base, &major, &minor))
        return 1;
    session->width = width;
    session->height = height;
    return 0;
}

} // namespace

int start_x_session(XSession* session, int width, int height)
{
    // Servers that start at the same moment can race for one display
    // number; the loser is tried again.
    for (int attempt = 0; attempt < 5; attempt++) {
        if (start_x_session_once(session, width, height) == 0)
            return 0;
        // Clears the connection and the pid. With an old connection left in place, the next
        // attempt would skip opening a new one. The pauses grow from 200 to 1000 ms.
        stop_x_session(session);
        pause_ms(200 * (attempt + 1));
    }
    return 1;
}

void stop_x_session(XSession* session)
{
    // The connection closes before the server is stopped, since Xlib by default ends the whole
    // process when it loses its server. Resetting both fields makes a second call harmless.
    if (session->display) {
        XCloseDisplay(session->display);
        session->display = nullptr;
    }
    if (session->server_pid > 0) {
        kill(session->server_pid, SIGTERM);
        // Waits for the end, so that no dead child process is left behind.
        waitpid(session->server_pid, nullptr, 0);
        session->server_pid = -1;
    }
}

std::string get_x_display_name(const XSession* session)
{
    char name[16];
    snprintf(name, sizeof name, ":%d", session->display_number);
    return name;
}

void press_scan_code(XSession* session, int scan_code)
{
    send_key(session, get_key_code(scan_code), true);
}

void release_scan_code(XSession* session, int scan_code)
{
    send_key(session, get_key_code(scan_code), false);
}

// The second pause keeps the key up for as long as it was down, so a program that polls the
// keyboard can notice both states. The call takes twice hold_ms.
void tap_scan_code(XSession* session, int scan_code, int hold_ms)
{
    press_scan_code(session, scan_code);
    pause_ms(hold_ms);
    release_scan_code(session, scan_code);
    pause_ms(hold_ms);
}

void type_text(XSession* session, const std::string& text)
{
    if (!session->display)
        return;
    const int shift = XKeysymToKeycode(session->display, XK_Shift_L);
    for (char c : text) {
        // For printable ASCII characters the X symbol has the same number as the character.
        KeySym symbol = c == ' ' ? XK_space : (KeySym)(unsigned char)c;
        int key_code = XKeysymToKeycode(session->display, symbol);
        // A character that no key of the current map produces is left out.
        if (key_code == 0)
            continue;
        // Shifted when the key's first symbol is not the character itself.
        bool shifted = XkbKeycodeToKeysym(session->display, (KeyCode)key_code, 0, 0) != symbol;
        // With a US key map 'a' and 'A' share a key whose first symbol is 'a', so only 'A' needs
        // shift. Shift goes down before the key and up after it.
        if (shifted)
            send_key(session, shift, true);
        send_key(session, key_code, true);
        pause_ms(30);
        send_key(session, key_code, false);
        if (shifted)
            send_key(session, shift, false);
        pause_ms(30);
    }
}

// Splits the way into steps of at most step on each axis: 25,-5 with step 10 is sent as 10,-5 then
// 10,0 then 5,0. A step of 0 or less is refused, as the remainder would never reach zero.
void move_mouse_by(XSession* session, int dx, int dy, int step, int step_ms)
{
    if (!session->display || step <= 0)
        return;
    while (dx != 0 || dy != 0) {
        int sx = dx > step ? step : dx < -step ? -step : dx;
        int sy = dy > step ? step : dy < -step ? -step : dy;
        XTestFakeRelativeMotionEvent(session->display, sx, sy, CurrentTime);
        XFlush(session->display);
        dx -= sx;
        dy -= sy;
        pause_ms(step_ms);
    }
}

void warp_pointer_to(XSession* session, int x, int y)
{
    if (!session->display)
        return;
    // With None as the source window the pointer moves wherever it was; x and y count from the top
    // left corner of the screen.
    XWarpPointer(session->display, None, DefaultRootWindow(session->display), 0, 0, 0, 0, x, y);
    // Waits until the server has handled the move, where a flush would only send it.
    XSync(session->display, False);
}

void press_mouse_button(XSession* session, int button)
{
    if (!session->display)
        return;
    XTestFakeButtonEvent(session->display, (unsigned)button, True, CurrentTime);
    XFlush(session->display);
}

void release_mouse_button(XSession* session, int button)
{
    if (!session->display)
        return;
    XTestFakeButtonEvent(session->display, (unsigned)button, False, CurrentTime);
    XFlush(session->display);
}

void click_mouse_button(XSession* session, int button, int hold_ms)
{
    press_mouse_button(session, button);
    pause_ms(hold_ms);
    release_mouse_button(session, button);
    pause_ms(hold_ms);
}

// Pixels come row by row from the top left, each as 0xRRGGBB. An empty result means that there is
// no connection or that the capture failed.
std::vector<uint32_t> capture_x_screen(XSession* session)
{
    std::vector<uint32_t> pixels;
    if (!session->display)
        return pixels;
    Window root = DefaultRootWindow(session->display);
    // Has the server handle all earlier requests of this connection before the picture is taken.
    XSync(session->display, False);
    XImage* image = XGetImage(session->display, root, 0, 0, (unsigned)session->width, (unsigned)session->height,
                              AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    pixels.resize((size_t)session->width * session->height);
    // The mask clears the bits above the 24 colour bits, so that equal colours compare as equal.
    for (int y = 0; y < session->height; y++)
        for (int x = 0; x < session->width; x++)
            pixels[(size_t)y * session->width + x] = (uint32_t)XGetPixel(image, x, y) & 0xFFFFFF;
    XDestroyImage(image);
    return pixels;
}

// Returns 1 without creating a file when the capture is empty. A later PNG error also gives 1, but
// may leave a partial file at path.
int save_x_screenshot(XSession* session, const std::string& path, std::vector<uint32_t>* pixels_out)
{
    std::vector<uint32_t> pixels = capture_x_screen(session);
    if (pixels.empty())
        return 1;
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return 1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in any PNG call below
    // ends in this branch, which frees the writer and closes the file.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return 1;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, (png_uint_32)session->width, (png_uint_32)session->height, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row((size_t)session->width * 3);
    for (int y = 0; y < session->height; y++) {
        for (int x = 0; x < session->width; x++) {
            uint32_t p = pixels[(size_t)y * session->width + x];
            // Red, green, blue: 0x112233 is written as 11 22 33.
            row[x * 3] = (uint8_t)(p >> 16);
            row[x * 3 + 1] = (uint8_t)(p >> 8);
            row[x * 3 + 2] = (uint8_t)p;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    fclose(file);
    // Handed over only after the file is complete; on failure the caller's vector stays as it was.
    // pixels_out may be null.
    if (pixels_out)
        *pixels_out = std::move(pixels);
    return 0;
}
