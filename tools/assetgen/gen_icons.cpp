// The BMP icons under png/. Black is transparent; a grey pixel takes the
// tint (white becomes exactly the tint colour); any other colour is drawn as
// it is. So tintable art is grey only, edges are dark grey rather than black,
// and the icons turned on the maps point up at angle 0.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "client/presentation/asset_files.h"
#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/canvas.h"
#include "tools/assetgen/writers/file_writers.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t LIGHT = 0xC8C8C8;
constexpr uint32_t MID = 0x909090;
constexpr uint32_t DARK = 0x585858;
constexpr uint32_t EDGE = 0x202020;

// Rows of a small icon: '#' white, '+' light grey, '.' black.
Canvas from_rows(const char* const* rows, int width, int height)
{
    Canvas c(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            c.at(x, y) = rows[y][x] == '#' ? WHITE : rows[y][x] == '+' ? LIGHT : 0;
    return c;
}

// A red wedge at the top edge, pointing out from the centre: the direction
// damage came from once turned. Red is not grey, so it stays red.
Canvas paint_indicator()
{
    Canvas c(160, 160);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x) {
            double dx = x + 0.5 - 80, dy = 80 - (y + 0.5);
            double r = std::hypot(dx, dy), a = std::atan2(dx, dy);
            double spread = 0.42 * (1.0 - (r - 58) / 30.0);
            if (r >= 58 && r <= 79 && std::fabs(a) <= spread)
                c.at(x, y) = std::fabs(a) > spread - 0.05 ? 0x901818 : 0xE02828;
        }
    return c;
}

Canvas paint_tracer()
{
    Canvas c(3, 7);
    c.at(1, 0) = 0xFFFF80;
    for (int y = 1; y < 7; ++y) {
        c.at(1, y) = 0xFFF040;
        if (y >= 2)
            c.at(0, y) = c.at(2, y) = 0xA09000;
    }
    return c;
}

Canvas paint_health()
{
    Canvas c(28, 32);
    fill_rect(c, 8, 4, 12, 24, EDGE);
    fill_rect(c, 2, 10, 24, 12, EDGE);
    fill_rect(c, 10, 6, 8, 20, WHITE);
    fill_rect(c, 4, 12, 20, 8, WHITE);
    return c;
}

Canvas paint_block()
{
    Canvas c(28, 32);
    const double top[] = {14, 3, 26, 9, 14, 15, 2, 9};
    const double left[] = {2, 9, 14, 15, 14, 29, 2, 23};
    const double right[] = {14, 15, 26, 9, 26, 23, 14, 29};
    fill_polygon(c, top, 4, WHITE);
    fill_polygon(c, left, 4, LIGHT);
    fill_polygon(c, right, 4, DARK);
    return c;
}

// Guns drawn along the icon's diagonal, muzzle at the top right.
Canvas paint_gun(int kind)
{
    Canvas c(28, 32);
    const double x0 = 4, y0 = 28, x1 = 25, y1 = 4;
    auto along = [&](double t, double* x, double* y) {
        *x = x0 + (x1 - x0) * t;
        *y = y0 + (y1 - y0) * t;
    };
    double ax, ay, bx, by;
    if (kind == 0) { // semi-automatic rifle: long and thin, a scope on top
        along(0.0, &ax, &ay), along(0.35, &bx, &by);
        fill_segment(c, ax, ay, bx, by, 2.6, MID);
        along(0.3, &ax, &ay), along(1.0, &bx, &by);
        fill_segment(c, ax, ay, bx, by, 1.3, WHITE);
        along(0.42, &ax, &ay), along(0.62, &bx, &by);
        fill_segment(c, ax - 2.5, ay - 2.5, bx - 2.5, by - 2.5, 1.4, LIGHT);
    } else if (kind == 1) { // submachine gun: short, a magazine below
        along(0.15, &ax, &ay), along(0.85, &bx, &by);
        fill_segment(c, ax, ay, bx, by, 2.4, WHITE);
        along(0.45, &ax, &ay);
        fill_segment(c, ax, ay, ax + 5, ay + 6, 1.8, LIGHT);
        along(0.15, &ax, &ay);
        fill_segment(c, ax, ay, ax - 2, ay - 5, 1.5, MID);
    } else { // shotgun: heavy barrel and a pump
        along(0.0, &ax, &ay), along(0.3, &bx, &by);
        fill_segment(c, ax, ay, bx, by, 3.0, MID);
        along(0.25, &ax, &ay), along(1.0, &bx, &by);
        fill_segment(c, ax, ay, bx, by, 2.0, WHITE);
        along(0.55, &ax, &ay), along(0.75, &bx, &by);
        fill_segment(c, ax + 1.5, ay + 1.5, bx + 1.5, by + 1.5, 2.0, LIGHT);
    }
    return c;
}

Canvas paint_grenade()
{
    Canvas c(28, 32);
    fill_circle(c, 14, 19, 10, EDGE);
    fill_circle(c, 14, 19, 8.5, LIGHT);
    fill_circle(c, 11, 16, 3.5, WHITE);
    fill_rect(c, 11, 5, 7, 5, MID);
    fill_segment(c, 17, 6, 23, 12, 1.2, WHITE);
    fill_ring(c, 9, 6, 1.5, 3, LIGHT);
    for (int k = 0; k < 3; ++k) // grooves of the body
        fill_segment(c, 7, 14.0 + 5 * k, 21, 14.0 + 5 * k, 0.5, MID);
    return c;
}

struct Icon {
    const char* path;
    Canvas canvas;
};

std::vector<Icon> paint_icons()
{
    static const char* const player[] = {"....#....", "...###...", "..#####..", ".#######.", "#########",
                                         "...###...", "...###...", "...###...", "...###..."};
    static const char* const intel[] = {".........", "...###...", "...+.+...", ".#######.", ".#######.",
                                        ".+++++++.", ".#######.", ".#######.", "........."};
    static const char* const medical[] = {"...###...", "...###...", "...###...", "#########", "#########",
                                          "#########", "...###...", "...###...", "...###..."};
    static const char* const command[] = {"+######..", "+#######.", "+######..", "+#####...", "+........",
                                          "+........", "+........", "+........", "+........"};
    std::vector<Icon> icons;
    icons.push_back({"png/indicator.bmp", paint_indicator()});
    icons.push_back({"png/player.bmp", from_rows(player, 9, 9)});
    icons.push_back({"png/tracer.bmp", paint_tracer()});
    icons.push_back({"png/intel.bmp", from_rows(intel, 9, 9)});
    icons.push_back({"png/medical.bmp", from_rows(medical, 9, 9)});
    icons.push_back({"png/command.bmp", from_rows(command, 9, 9)});
    icons.push_back({"png/health.bmp", paint_health()});
    icons.push_back({"png/block.bmp", paint_block()});
    icons.push_back({"png/semi.bmp", paint_gun(0)});
    icons.push_back({"png/smg.bmp", paint_gun(1)});
    icons.push_back({"png/shotgun.bmp", paint_gun(2)});
    icons.push_back({"png/grenade.bmp", paint_grenade()});
    return icons;
}

} // namespace

int generate_icons(const AssetContext& context)
{
    if (make_folder(context.out_dir + "/png"))
        return 1;
    std::vector<Icon> icons = paint_icons();
    bool same = icons.size() == sizeof ICON_FILES / sizeof ICON_FILES[0];
    for (size_t i = 0; same && i < icons.size(); ++i)
        same = strcmp(icons[i].path, ICON_FILES[i]) == 0;
    if (!same) {
        fprintf(stderr, "assetgen: the icon list and the painters disagree\n");
        return 1;
    }
    for (const Icon& icon : icons) {
        Canvas rgb = icon.canvas;
        for (uint32_t& p : rgb.pixels)
            p &= 0xFFFFFF;
        std::vector<uint8_t> bmp = encode_bmp(rgb.pixels.data(), rgb.width, rgb.height);
        if (write_file_bytes(context.out_dir + "/" + icon.path, bmp.data(), bmp.size()))
            return 1;
    }
    return 0;
}
