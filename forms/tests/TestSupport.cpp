#include "TestSupport.h"

#include <cstdio>
#include <jpeglib.h>

namespace forms::testing {

namespace {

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
    const int width = height ? static_cast<int>(rows[0].size()) : 0;
    const std::uint32_t stride = (width * 3 + 3) & ~3u;
    std::vector<std::uint8_t> b{'B', 'M'};
    PutU32(b, 54 + stride * height);
    PutU32(b, 0);
    PutU32(b, 54);
    PutU32(b, 40);
    PutU32(b, static_cast<std::uint32_t>(width));
    PutU32(b, static_cast<std::uint32_t>(topDown ? -height : height));
    PutU16(b, 1);
    PutU16(b, 24);
    PutU32(b, 0);
    PutU32(b, stride * height);
    for (int i = 0; i < 4; ++i) PutU32(b, 0);
    for (int i = 0; i < height; ++i) {
        const auto& row = rows[topDown ? i : height - 1 - i];
        for (std::uint32_t p : row) {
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
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_height = static_cast<JDIMENSION>(rows.size());
    info.image_width = static_cast<JDIMENSION>(rows[0].size());
    info.input_components = greyscale ? 1 : 3;
    info.in_color_space = greyscale ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> line(info.image_width * info.input_components);
    for (const auto& row : rows) {
        for (std::size_t x = 0; x < row.size(); ++x) {
            if (greyscale) {
                line[x] = static_cast<JSAMPLE>(row[x] & 0xFF);
                continue;
            }
            line[x * 3] = static_cast<JSAMPLE>(row[x] >> 16);
            line[x * 3 + 1] = static_cast<JSAMPLE>(row[x] >> 8);
            line[x * 3 + 2] = static_cast<JSAMPLE>(row[x]);
        }
        JSAMPROW pointer = line.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return bytes;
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
    if (message.Msg == CM_MOUSEENTER) log_.push_back(Name() + ".Enter");
    if (message.Msg == CM_MOUSELEAVE) log_.push_back(Name() + ".Leave");
    TGraphicControl::Dispatch(message);
}

void RecordingControl::Paint()
{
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
    log_.push_back(Name() + ".Down(" + ButtonName(button) + (shift & ssDouble ? ",double" : "") + " " +
                   std::to_string(x) + "," + std::to_string(y) + ")");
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
