// The PNG pictures: scope overlays, splash, white, crosshair and digit strip.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "client/presentation/asset_files.h"
#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/canvas.h"
#include "tools/assetgen/font_raster.h"
#include "tools/assetgen/writers/file_writers.h"

namespace {

constexpr uint32_t OPAQUE_BLACK = 0xFF000000;
constexpr double PI = 3.14159265358979323846;

// count black strokes pointing out from the centre, between two radii.
void paint_spokes(Canvas& c, double cx, double cy, int count, double inner, double outer, double half_width)
{
    for (int k = 0; k < count; ++k) {
        // Angles are spread evenly from the right-hand direction: four spokes point right, down,
        // left and up, since y grows downwards.
        double a = k * 2 * PI / count;
        fill_segment(c, cx + inner * std::cos(a), cy + inner * std::sin(a), cx + outer * std::cos(a),
                     cy + outer * std::sin(a), half_width, OPAQUE_BLACK);
    }
}

// Chooses the strokes paint_scope adds over the common lens; generate_pictures uses one for each
// of the three scope pictures.
enum Reticle { RETICLE_CROSS, RETICLE_RING_DOT, RETICLE_WIDE_RING };

// Black all round a round lens, transparent inside with a soft dark rim,
// and the gun's reticle in black.
Canvas paint_scope(Reticle reticle)
{
    // The centre falls on a corner between pixels, so strokes of even width lie evenly around it:
    // the 2-pixel line at 299 covers rows 299 and 300.
    const double cx = 400, cy = 300, radius = 280;
    Canvas c(800, 600);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // The rim grows from 0 at distance 250 to 1 at 280. Squared and scaled by 0.6 it stays
            // faint for longer: at 265 it is 0.5, giving alpha 0.15, stored as 38.
            double rim = std::clamp((d - (radius - 30)) / 30.0, 0.0, 1.0);
            double edge = std::clamp(d - radius + 0.5, 0.0, 1.0); // one pixel of smoothing
            // The larger value wins, so the rim's 0.6 gives way to full black where the lens ends.
            double alpha = std::max(edge, rim * rim * 0.6);
            c.at(x, y) = static_cast<uint32_t>(std::floor(alpha * 255 + 0.5)) << 24;
        }
    switch (reticle) {
    case RETICLE_CROSS:
        // Both hairlines are 560 long, the lens diameter, and so run from edge to edge.
        fill_rect(c, 120, 299, 560, 2, OPAQUE_BLACK);
        fill_rect(c, 399, 20, 2, 560, OPAQUE_BLACK);
        fill_rect(c, 120, 297, 150, 6, OPAQUE_BLACK); // heavy posts towards the rim
        fill_rect(c, 530, 297, 150, 6, OPAQUE_BLACK);
        fill_rect(c, 397, 450, 6, 130, OPAQUE_BLACK);
        // Dots every 22 pixels, out to 110 from the centre. The centre itself is skipped so that a
        // dot does not cover the aiming point.
        for (int k = -5; k <= 5; ++k) {
            if (k == 0)
                continue;
            fill_circle(c, cx + 22 * k, cy, 2.6, OPAQUE_BLACK);
            fill_circle(c, cx, cy + 22 * k, 2.6, OPAQUE_BLACK);
        }
        break;
    case RETICLE_RING_DOT:
        fill_ring(c, cx, cy, 38, 41, OPAQUE_BLACK);
        fill_circle(c, cx, cy, 3, OPAQUE_BLACK);
        // The spokes start at 60, leaving a gap outside the ring, which ends at 41.
        paint_spokes(c, cx, cy, 4, 60, 120, 1.2);
        break;
    case RETICLE_WIDE_RING:
        fill_ring(c, cx, cy, 108, 112, OPAQUE_BLACK);
        fill_circle(c, cx, cy, 2, OPAQUE_BLACK);
        // These spokes run from 100 to 120 and so cross the ring at 108 to 112 as short ticks.
        paint_spokes(c, cx, cy, 8, 100, 120, 1.5);
        break;
    }
    return c;
}

// Blends channel by channel, from a at t = 0 to b at t = 1, and the result is opaque whatever the
// inputs' alpha. t must stay within 0..1, or a channel could run into its neighbours; the callers
// here keep to that.
uint32_t mix(uint32_t a, uint32_t b, double t)
{
    uint32_t out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        double v = ((a >> shift) & 255) * (1 - t) + ((b >> shift) & 255) * t;
        out |= static_cast<uint32_t>(std::floor(v + 0.5)) << shift;
    }
    return out;
}

// Scales a colour towards black: f = 1 keeps it, and f = 0.5 turns a channel of 200 into 100.
uint32_t shade(uint32_t color, double f)
{
    return mix(0xFF000000, color, f);
}

// Paints text centred on centre_x with its baseline at baseline_y.
int paint_text(Canvas& c, const char* font, int pixel_size, const char* text, int centre_x, int baseline_y,
               uint32_t color)
{
    FT_Face face = open_dejavu_face(font, pixel_size);
    if (!face)
        return 1;
    // The glyphs are kept because the total width must be known before the first one is placed: a
    // text 100 wide centred on 400 starts at 350.
    std::vector<GlyphImage> glyphs;
    int width = 0;
    for (const char* p = text; *p; ++p) {
        GlyphImage g;
        // Each byte is taken as a code point of its own, which suits the ASCII texts used here but
        // not multi-byte UTF-8.
        if (render_glyph(face, static_cast<unsigned char>(*p), false, &g) != 0) {
            close_face(face);
            return 1;
        }
        width += g.advance;
        glyphs.push_back(std::move(g));
    }
    close_face(face);
    int pen = centre_x - width / 2;
    for (const GlyphImage& g : glyphs) {
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x) {
                uint32_t coverage = g.coverage[size_t(y) * g.width + x];
                // Coverage serves as the alpha, which smooths the edges, and the colour's own top
                // byte is ignored. blend_pixel drops what falls outside the canvas.
                blend_pixel(c, pen + g.left + x, baseline_y - g.top + y, (coverage << 24) | (color & 0xFFFFFF));
            }
        pen += g.advance;
    }
    return 0;
}

// Paints back to front: sky, hills, then the title. *out is assigned only on success.
int paint_splash(Canvas* out)
{
    Canvas c(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            c.at(x, y) = mix(0xFF1E3F7A, 0xFFB9D6F2, std::min(1.0, y / 420.0));
    // A blocky hill line, as the map's columns look from afar.
    const int block = 10;
    for (int bx = 0; bx < 800 / block; ++bx) {
        double t = bx * block;
        // Three waves of different length keep the line from visibly repeating. Their heights add
        // up to 90, so it stays between 240 and 420.
        double h = 330 + 50 * std::sin(t * 0.009 + 1.3) + 28 * std::sin(t * 0.023) + 12 * std::sin(t * 0.061 + 2);
        // Rounding down to whole blocks makes the steps: 347 becomes 340.
        int top = static_cast<int>(std::floor(h / block)) * block;
        for (int y = top; y < 600; ++y) {
            // Depth in blocks below the surface: the top block is green, the next two are brown
            // and the rest darker brown.
            int layer = (y - top) / block;
            uint32_t base = layer == 0 ? 0xFF4E9A3A : layer < 3 ? 0xFF7A5A36 : 0xFF5E4630;
            // Neighbouring blocks differ by 5% in a checker pattern, and the ground darkens with
            // depth until the loss stops at 35%, 315 pixels down.
            double light = 1.0 - 0.05 * ((bx + layer) & 1) - std::min(0.35, (y - top) / 900.0);
            for (int x = bx * block; x < (bx + 1) * block; ++x)
                c.at(x, y) = (y % block == 0 || x % block == 0) ? shade(base, light * 0.85) : shade(base, light);
        }
    }
    // The dark copy, 4 pixels right and down, must come first so that the white text covers it and
    // leaves a shadow.
    if (paint_text(c, "DejaVuSans-Bold.ttf", 112, "KELMORA", 404, 214, 0x10203A) != 0 ||
        paint_text(c, "DejaVuSans-Bold.ttf", 112, "KELMORA", 400, 210, 0xFFFFFF) != 0)
        return 1;
    *out = std::move(c);
    return 0;
}

// A light cross with a dark edge and an open middle.
Canvas paint_crosshair()
{
    Canvas c(16, 16);
    const uint32_t light = 0xFFF0F0F0, dark = 0xFF202020;
    // The dark rectangle is one pixel larger on each side, so what the light one leaves uncovered
    // forms the outline.
    auto arm = [&](int x, int y, int w, int h) {
        fill_rect(c, x - 1, y - 1, w + 2, h + 2, dark);
        fill_rect(c, x, y, w, h, light);
    };
    // The outlines end at 6 and resume at 10, so the 3 x 3 pixels in the middle stay transparent.
    // Those of the lower and right arms reach 16, just past the canvas, where plot drops them.
    arm(8, 1, 1, 5);
    arm(8, 11, 1, 5);
    arm(1, 8, 5, 1);
    arm(11, 8, 5, 1);
    return c;
}

// Eleven 24 x 32 cells: the digits 0..9 and a minus, white.
int paint_digit_strip(Canvas* out)
{
    Canvas c(24, 352);
    for (int i = 0; i < 11; ++i) {
        char text[2] = {i < 10 ? static_cast<char>('0' + i) : '-', 0};
        // The baseline lies 27 rows into each cell: digit 3 starts at row 96 and stands on 123.
        if (paint_text(c, "DejaVuSansMono-Bold.ttf", 34, text, 12, i * 32 + 27, 0xFFFFFF) != 0)
            return 1;
    }
    *out = std::move(c);
    return 0;
}

int write_picture(const AssetContext& context, const Canvas& canvas, const char* path)
{
    // The size must match the entry listed for the same path; checking before encoding means a
    // mismatch leaves no file written.
    for (const PictureFile& file : PICTURE_FILES)
        if (strcmp(file.path, path) == 0 && (file.width != canvas.width || file.height != canvas.height)) {
            fprintf(stderr, "assetgen: %s is %dx%d, not %dx%d\n", path, canvas.width, canvas.height, file.width,
                    file.height);
            return 1;
        }
    std::vector<uint8_t> png = encode_png(canvas.pixels.data(), canvas.width, canvas.height);
    return write_file_bytes(context.out_dir + "/" + path, png.data(), png.size());
}

} // namespace

int generate_pictures(const AssetContext& context)
{
    if (make_folder(context.out_dir + "/png"))
        return 1;
    // Canvas has no default constructor, so these start as single pixels and are replaced by the
    // painters. Both need fonts and run before the first write, so a missing font leaves no
    // picture half of the set.
    Canvas splash(1, 1), digits(1, 1);
    if (paint_splash(&splash) != 0 || paint_digit_strip(&digits) != 0)
        return 1;
    // The chain stops at the first picture that fails and yields 1, or 0 when all are written.
    return write_picture(context, paint_scope(RETICLE_CROSS), "png/semi.png") ||
           write_picture(context, paint_scope(RETICLE_RING_DOT), "png/smg.png") ||
           write_picture(context, paint_scope(RETICLE_WIDE_RING), "png/shotgun.png") ||
           write_picture(context, splash, "png/splash.png") ||
           write_picture(context, Canvas(4, 4, 0xFFFFFFFF), "png/white.png") ||
           write_picture(context, paint_crosshair(), "png/target.png") ||
           write_picture(context, digits, "png/knumb.png");
}
