// Helpers shared by the form library's tests: pictures made in memory, a
// window system double installed with an application object, and a control
// that records what reaches it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "forms/Application.h"
#include "forms/Bitmap.h"
#include "forms/Form.h"
#include "forms/GraphicControl.h"
#include "platform/testing/FakeWindowSystem.h"

namespace forms::testing {

// Pixels as 0xRRGGBB, rows from the top.
using PixelRows = std::vector<std::vector<std::uint32_t>>;

// The bytes of a 24-bit uncompressed BMP file, rows stored bottom-up or
// top-down (negative height).
std::vector<std::uint8_t> MakeBmp(const PixelRows& rows, bool topDown = false);

// A bitmap of one colour (0xRRGGBB).
std::unique_ptr<TBitmap> SolidBitmap(int width, int height, std::uint32_t rgb);

// The bytes of a baseline JPEG with no chroma subsampling (quality 100), or
// of a greyscale one.
std::vector<std::uint8_t> MakeJpeg(const PixelRows& rows, bool greyscale = false);

// The 0xRRGGBB of a surface pixel.
inline std::uint32_t Rgb(const TSurface& s, int x, int y) { return s.Pixel(x, y) & 0xFFFFFFu; }

// An application object over a headless window system, for one test.
class AppFixture {
public:
    AppFixture() : scope_(windows), app_(std::make_unique<TApplication>()) {}
    ~AppFixture() { app_.reset(); }

    platform::testing::FakeWindowSystem windows;

private:
    platform::testing::ScopedWindowSystem scope_;
    std::unique_ptr<TApplication> app_;
};

// A plain form of the given size with a grey background.
class TestForm : public TForm {
public:
    TestForm(int width, int height) : TForm(nullptr)
    {
        SetBounds(0, 0, width, height);
        SetColor(0x808080);
    }
};

// A graphic control that fills itself with one colour and records every
// event and message that reaches it.
class RecordingControl : public TGraphicControl {
public:
    RecordingControl(TForm& form, const std::string& name, TRect bounds, std::uint32_t rgb,
                     std::vector<std::string>& log);

    void Dispatch(TMessage& message) override;

protected:
    void Paint() override;
    void Click() override;
    void DblClick() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    std::uint32_t rgb_;
    std::vector<std::string>& log_;
};

std::string ButtonName(TMouseButton button);

}  // namespace forms::testing
