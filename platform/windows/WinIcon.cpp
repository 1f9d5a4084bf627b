/*
 * Builds Win32 icons, either from in-memory images or from the program's own icon resource.
 * FromImages asks ClosestImage for the usable image nearest the wanted size and copies its pixels
 * into a 32-bit top-down DIB section with an alpha mask. It pairs that with an all-zero monochrome
 * mask and passes both to CreateIconIndirect. The two bitmaps are deleted afterwards, since the
 * icon keeps its own copies.
 */
#include "platform/windows/WinIcon.h"

#include <cstdlib>
#include <cstring>

namespace platform::windows {

namespace {

// Images with a non-positive side, or fewer pixels than width times height, are skipped, and the
// first usable one is the starting best. Example: for size 32 with widths 24 and 40, both are 8
// away and 40 wins.
const IconImage* ClosestImage(const std::vector<IconImage>& images, int size)
{
    const IconImage* best = nullptr;
    for (const IconImage& image : images) {
        if (image.width <= 0 || image.height <= 0) continue;
        if (image.pixels.size() < static_cast<std::size_t>(image.width) * image.height) continue;
        if (best == nullptr) {
            best = &image;
            continue;
        }
        const int distance = std::abs(image.width - size);
        const int bestDistance = std::abs(best->width - size);
        if (distance < bestDistance || (distance == bestDistance && image.width > best->width)) best = &image;
    }
    return best;
}

}  // namespace

HICON WinIcon::FromImages(const std::vector<IconImage>& images, int size)
{
    const IconImage* image = ClosestImage(images, size);
    if (image == nullptr) return nullptr;

    // A 32-bit top-down colour bitmap carries the alpha; the monochrome mask
    // is still required by CreateIconIndirect and is left all zero (opaque),
    // the alpha channel decides.
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = image->width;
    // A negative height makes the DIB top-down, so the first pixel row copied in is the icon's top
    // row.
    header.bV5Height = -image->height;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;

    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    HBITMAP color = ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr,
                                       0);
    ::ReleaseDC(nullptr, screen);
    if (color == nullptr) return nullptr;
    // ClosestImage has already checked that `pixels` holds at least width times height entries, so
    // this copy of that many four-byte pixels stays within the vector.
    std::memcpy(bits, image->pixels.data(), static_cast<std::size_t>(image->width) * image->height * 4);

    HBITMAP mask = ::CreateBitmap(image->width, image->height, 1, 1, nullptr);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = color;
    info.hbmMask = mask;
    HICON icon = ::CreateIconIndirect(&info);
    ::DeleteObject(color);
    if (mask) ::DeleteObject(mask);
    return icon;
}

HICON WinIcon::FromProgramResource(int size)
{
    // No load flags means the icon group is read from the running executable at exactly `size` by
    // `size`; the result is null when there is no MAINICON.
    return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, size, size, 0));
}

}  // namespace platform::windows
