/*
 * Turns a drawing error code into the name of its constant. The lookup walks one constant table
 * and returns a pointer to a string literal, so a caller may keep the pointer and must not free
 * it. report_ddraw_error puts the name in its message box, and the text drawing in fonts.cpp goes
 * through that function when a draw returns something other than 0. A code that is not in the
 * table, 0 included, gets a fixed text and not null, so the result can be shown without a check.
 */
#include <cstdint>

#include "client/presentation/bitmap_blit.h"

namespace {

// The drawing system's error codes: most are its own codes in facility
// 0x876; five are the system's general failure codes.
constexpr uint32_t own(uint32_t code)
{
    // The top bit marks a failure, the facility sits in the upper half and the code in the lower
    // 16 bits. own(10) is 0x88760000 | 0xA = 0x8876000A. The OR equals an addition only while the
    // code stays below 0x10000; the largest one in the table is 680.
    return 0x88760000u | code;
}

// The name points at a literal, so an entry owns nothing and the table needs no release.
struct DrawError {
    uint32_t code;
    const char* name;
};

// Codes rise within each of the two groups, but the search does not depend on the order. They do
// have to be unique: of two entries with the same code the later one would never be found.
const DrawError DRAW_ERRORS[] = {
    {0x80004001u, "DDERR_UNSUPPORTED"},
    {0x80004005u, "DDERR_GENERIC"},
    {0x800401F0u, "DDERR_NOTINITIALIZED"},
    {0x8007000Eu, "DDERR_OUTOFMEMORY"},
    {0x80070057u, "DDERR_INVALIDPARAMS"},
    {own(5), "DDERR_ALREADYINITIALIZED"},
    {own(10), "DDERR_CANNOTATTACHSURFACE"},
    {own(20), "DDERR_CANNOTDETACHSURFACE"},
    {own(40), "DDERR_CURRENTLYNOTAVAIL"},
    {own(55), "DDERR_EXCEPTION"},
    {own(90), "DDERR_HEIGHTALIGN"},
    {own(95), "DDERR_INCOMPATIBLEPRIMARY"},
    {own(100), "DDERR_INVALIDCAPS"},
    {own(110), "DDERR_INVALIDCLIPLIST"},
    {own(120), "DDERR_INVALIDMODE"},
    {own(130), "DDERR_INVALIDOBJECT"},
    {own(145), "DDERR_INVALIDPIXELFORMAT"},
    {own(150), "DDERR_INVALIDRECT"},
    {own(160), "DDERR_LOCKEDSURFACES"},
    {own(170), "DDERR_NO3D"},
    {own(180), "DDERR_NOALPHAHW"},
    {own(205), "DDERR_NOCLIPLIST"},
    {own(210), "DDERR_NOCOLORCONVHW"},
    {own(212), "DDERR_NOCOOPERATIVELEVELSET"},
    {own(215), "DDERR_NOCOLORKEY"},
    {own(220), "DDERR_NOCOLORKEYHW"},
    {own(222), "DDERR_NODIRECTDRAWSUPPORT"},
    {own(225), "DDERR_NOEXCLUSIVEMODE"},
    {own(230), "DDERR_NOFLIPHW"},
    {own(240), "DDERR_NOGDI"},
    {own(250), "DDERR_NOMIRRORHW"},
    {own(255), "DDERR_NOTFOUND"},
    {own(260), "DDERR_NOOVERLAYHW"},
    {own(280), "DDERR_NORASTEROPHW"},
    {own(290), "DDERR_NOROTATIONHW"},
    {own(310), "DDERR_NOSTRETCHHW"},
    {own(316), "DDERR_NOT4BITCOLOR"},
    {own(317), "DDERR_NOT4BITCOLORINDEX"},
    {own(320), "DDERR_NOT8BITCOLOR"},
    {own(330), "DDERR_NOTEXTUREHW"},
    {own(335), "DDERR_NOVSYNCHW"},
    {own(340), "DDERR_NOZBUFFERHW"},
    {own(350), "DDERR_NOZOVERLAYHW"},
    {own(360), "DDERR_OUTOFCAPS"},
    {own(380), "DDERR_OUTOFVIDEOMEMORY"},
    {own(382), "DDERR_OVERLAYCANTCLIP"},
    {own(384), "DDERR_OVERLAYCOLORKEYONLYONEACTIVE"},
    {own(387), "DDERR_PALETTEBUSY"},
    {own(400), "DDERR_COLORKEYNOTSET"},
    {own(410), "DDERR_SURFACEALREADYATTACHED"},
    {own(420), "DDERR_SURFACEALREADYDEPENDENT"},
    {own(430), "DDERR_SURFACEBUSY"},
    {own(435), "DDERR_CANTLOCKSURFACE"},
    {own(440), "DDERR_SURFACEISOBSCURED"},
    {own(450), "DDERR_SURFACELOST"},
    {own(460), "DDERR_SURFACENOTATTACHED"},
    {own(470), "DDERR_TOOBIGHEIGHT"},
    {own(480), "DDERR_TOOBIGSIZE"},
    {own(490), "DDERR_TOOBIGWIDTH"},
    {own(510), "DDERR_UNSUPPORTEDFORMAT"},
    {own(520), "DDERR_UNSUPPORTEDMASK"},
    {own(537), "DDERR_VERTICALBLANKINPROGRESS"},
    {own(540), "DDERR_WASSTILLDRAWING"},
    {own(560), "DDERR_XALIGN"},
    {own(561), "DDERR_INVALIDDIRECTDRAWGUID"},
    {own(562), "DDERR_DIRECTDRAWALREADYCREATED"},
    {own(563), "DDERR_NODIRECTDRAWHW"},
    {own(564), "DDERR_PRIMARYSURFACEALREADYEXISTS"},
    {own(565), "DDERR_NOEMULATION"},
    {own(566), "DDERR_REGIONTOOSMALL"},
    {own(567), "DDERR_CLIPPERISUSINGHWND"},
    {own(568), "DDERR_NOCLIPPERATTACHED"},
    {own(569), "DDERR_NOHWND"},
    {own(570), "DDERR_HWNDSUBCLASSED"},
    {own(571), "DDERR_HWNDALREADYSET"},
    {own(572), "DDERR_NOPALETTEATTACHED"},
    {own(573), "DDERR_NOPALETTEHW"},
    {own(574), "DDERR_BLTFASTCANTCLIP"},
    {own(575), "DDERR_NOBLTHW"},
    {own(576), "DDERR_NODDROPSHW"},
    {own(577), "DDERR_OVERLAYNOTVISIBLE"},
    {own(578), "DDERR_NOOVERLAYDEST"},
    {own(579), "DDERR_INVALIDPOSITION"},
    {own(580), "DDERR_NOTAOVERLAYSURFACE"},
    {own(581), "DDERR_EXCLUSIVEMODEALREADYSET"},
    {own(582), "DDERR_NOTFLIPPABLE"},
    {own(583), "DDERR_CANTDUPLICATE"},
    {own(584), "DDERR_NOTLOCKED"},
    {own(585), "DDERR_CANTCREATEDC"},
    {own(586), "DDERR_NODC"},
    {own(587), "DDERR_WRONGMODE"},
    {own(588), "DDERR_IMPLICITLYCREATED"},
    {own(589), "DDERR_NOTPALETTIZED"},
    {own(590), "DDERR_UNSUPPORTEDMODE"},
    {own(591), "DDERR_NOMIPMAPHW"},
    {own(592), "DDERR_INVALIDSURFACETYPE"},
    {own(620), "DDERR_DCALREADYCREATED"},
    {own(640), "DDERR_CANTPAGELOCK"},
    {own(660), "DDERR_CANTPAGEUNLOCK"},
    {own(680), "DDERR_NOTPAGELOCKED"},
};
// Stops the build when an entry is lost or doubled by an edit; adding one on purpose means raising
// the number here.
static_assert(sizeof DRAW_ERRORS / sizeof DRAW_ERRORS[0] == 100);

} // namespace

const char* get_ddraw_error_name(uint32_t code)
{
    // All 32 bits are compared, so a bare 10 finds nothing while 0x8876000A gives
    // DDERR_CANNOTATTACHSURFACE.
    for (const DrawError& error : DRAW_ERRORS)
        if (error.code == code)
            return error.name;
    return "Unknown Error";
}
