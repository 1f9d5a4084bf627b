/*
 * Builds test inputs in memory and a control that logs what reaches it. MakeBmp writes a 24-bit
 * BMP header and its pixel rows byte by byte with the little-endian helpers, SolidBitmap loads
 * such bytes into a TBitmap, and MakeJpeg feeds rows to the platform JPEG encoder through a
 * per-line callback. RecordingControl appends a named entry to a caller-owned log for each
 * mouse-enter or mouse-leave message, click and mouse event, then hands it on to TGraphicControl
 * so normal handling continues. The log is held by reference, so it must outlive the control.
 */
#include "TestSupport.h"

#include "platform/common/JpegSetup.h"

namespace forms::testing {

namespace {

// Lowest byte first: 54 is written as 0x36, 0x00, 0x00, 0x00.
void PutU32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<std::uint8_t>& b, std::uint16_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

std::vector<std::uint8_t> MakeBmp(const PixelRows& rows, bool topDown)
{
    const int height = static_cast<int>(rows.size());
    // An empty rows vector gives width 0 and a header-only file instead of reading rows[0].
    const int width = height ? static_cast<int>(rows[0].size()) : 0;
    // Rows are padded to a multiple of four bytes: width 5 needs 15 bytes and is rounded up to 16,
    // while width 8 needs exactly 24.
    const std::uint32_t stride = (width * 3 + 3) & ~3u;
    std::vector<std::uint8_t> b{'B', 'M'};
    // The file size is the 54 header bytes plus the padded pixel data; 54 is also written below as
    // the pixel data offset.
    PutU32(b, 54 + stride * height);
    PutU32(b, 0);
    PutU32(b, 54);
    PutU32(b, 40);
    PutU32(b, static_cast<std::uint32_t>(width));
    // A negative height marks rows stored top-down.
    PutU32(b, static_cast<std::uint32_t>(topDown ? -height : height));
    PutU16(b, 1);
    PutU16(b, 24);
    PutU32(b, 0);
    PutU32(b, stride * height);
    for (int i = 0; i < 4; ++i) PutU32(b, 0);
    for (int i = 0; i < height; ++i) {
        // A bottom-up file stores the last row first, so file row i comes from rows[height - 1 -
        // i].
        const auto& row = rows[topDown ? i : height - 1 - i];
        for (std::uint32_t p : row) {
            // Pixels are written blue, green, red, which is the low byte of 0xRRGGBB first.
            b.push_back(static_cast<std::uint8_t>(p));
            b.push_back(static_cast<std::uint8_t>(p >> 8));
            b.push_back(static_cast<std::uint8_t>(p >> 16));
        }
        // Padding bytes that are not zero catch a reader that takes them
        // for pixels.
        for (std::uint32_t pad = width * 3; pad < stride; ++pad) b.push_back(0xEE);
    }
    return b;
}

std::unique_ptr<TBitmap> SolidBitmap(int width, int height, std::uint32_t rgb)
{
    PixelRows rows(height, std::vector<std::uint32_t>(width, rgb));
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromBytes(MakeBmp(rows));
    return bitmap;
}

std::vector<std::uint8_t> MakeJpeg(const PixelRows& rows, bool greyscale)
{
    // Unlike MakeBmp, this reads rows[0] without a check, so rows must hold at least one row.
    const int width = static_cast<int>(rows[0].size());
    // One component for greyscale or three for colour, at quality 100.
    return platform::jpeg::EncodeInMemory(width, static_cast<int>(rows.size()), greyscale ? 1 : 3, 100,
                                          [&](int y, JSAMPLE* line) {
                                              const auto& row = rows[static_cast<std::size_t>(y)];
                                              for (std::size_t x = 0; x < row.size(); ++x) {
                                                  if (greyscale) {
                                                      // The grey level is the low (blue) byte: 0x336699
                                                      // gives 0x99.
                                                      line[x] = static_cast<JSAMPLE>(row[x] & 0xFF);
                                                      continue;
                                                  }
                                                  // The line buffer takes red, green, blue in that
                                                  // order, three samples per pixel.
                                                  line[x * 3] = static_cast<JSAMPLE>(row[x] >> 16);
                                                  line[x * 3 + 1] = static_cast<JSAMPLE>(row[x] >> 8);
                                                  line[x * 3 + 2] = static_cast<JSAMPLE>(row[x]);
                                              }
                                          });
}

RecordingControl::RecordingControl(TForm& form, const std::string& name, TRect bounds, std::uint32_t rgb,
                                   std::vector<std::string>& log)
    : TGraphicControl(&form), rgb_(rgb), log_(log)
{
    SetName(name);
    SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
    SetParent(&form);
}

void RecordingControl::Dispatch(TMessage& message)
{
    // Enter and leave arrive only as messages, so they are logged here before the base dispatch.
    if (message.Msg == CM_MOUSEENTER) log_.push_back(Name() + ".Enter");
    if (message.Msg == CM_MOUSELEAVE) log_.push_back(Name() + ".Leave");
    TGraphicControl::Dispatch(message);
}

void RecordingControl::Paint()
{
    // Red and blue bytes are swapped to build the TColor: an rgb_ of 0xFF0000 becomes 0x0000FF.
    Canvas().Brush().SetColor(static_cast<TColor>(((rgb_ & 0xFF) << 16) | (rgb_ & 0xFF00) | ((rgb_ >> 16) & 0xFF)));
    Canvas().Brush().SetStyle(bsSolid);
    Canvas().FillRect(ClientRect());
}

void RecordingControl::Click()
{
    log_.push_back(Name() + ".Click");
    TGraphicControl::Click();
}

void RecordingControl::DblClick()
{
    log_.push_back(Name() + ".DblClick");
    TGraphicControl::DblClick();
}

// Any button other than right or middle, left included, is logged as "L".
std::string ButtonName(TMouseButton button)
{
    switch (button) {
    case mbRight: return "R";
    case mbMiddle: return "M";
    default: return "L";
    }
}

void RecordingControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // A double-click press with the left button at 3,4 on a control named A logs "A.Down(L,double
    // 3,4)".
    log_.push_back(Name() + ".Down(" + ButtonName(button) + (shift & ssDouble ? ",double" : "") + " " +
                   std::to_string(x) + "," + std::to_string(y) + ")");
    // Logging before the base call puts the entry ahead of anything the base method goes on to do.
    TGraphicControl::MouseDown(button, shift, x, y);
}

void RecordingControl::MouseMove(TShiftState shift, int x, int y)
{
    log_.push_back(Name() + ".Move(" + std::to_string(x) + "," + std::to_string(y) + ")");
    TGraphicControl::MouseMove(shift, x, y);
}

void RecordingControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    log_.push_back(Name() + ".Up(" + ButtonName(button) + " " + std::to_string(x) + "," + std::to_string(y) + ")");
    TGraphicControl::MouseUp(button, shift, x, y);
}

}  // namespace forms::testing
