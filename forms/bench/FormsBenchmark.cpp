// How long the launcher's window takes to decode, read and paint, and how
// much memory its pictures and surface hold. The window is built like the
// launcher's: an 806 x 633 JPEG background, a bold title label, an empty title
// strip and seven image buttons.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <sys/resource.h>

#include "platform/common/JpegSetup.h"

#include "components/image_button/ImageButton.h"
#include "forms/Bitmap.h"
#include "forms/Form.h"
#include "forms/FormReader.h"
#include "forms/Image.h"
#include "forms/Label.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A noisy picture compresses like artwork rather than like a flat fill.
std::uint32_t Noise(int x, int y)
{
    // A hash of the coordinates. Unsigned arithmetic wraps modulo 2^32, so each (x, y) always
    // gives the same value.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

Bytes MakeJpeg(int width, int height)
{
    // The callback writes row y as 3 samples per pixel.
    return platform::jpeg::EncodeInMemory(width, height, 3, 92, [&](int y, JSAMPLE* row) {
        for (int x = 0; x < width; ++x) {
            // x/3 and y/3 give 3x3 blocks of equal noise. Each channel takes 6 bits of it (0..63)
            // on a base, with a ramp of x/8 in red and y/8 in blue. At x = 805 the red peak is 40
            // + 63 + 100 = 203, which fits in a sample.
            const std::uint32_t n = Noise(x / 3, y / 3);
            row[x * 3] = static_cast<JSAMPLE>(40 + (n & 0x3F) + x / 8);
            row[x * 3 + 1] = static_cast<JSAMPLE>(30 + ((n >> 8) & 0x3F));
            row[x * 3 + 2] = static_cast<JSAMPLE>(60 + ((n >> 16) & 0x3F) + y / 8);
        }
    });
}

Bytes MakeBmp(int width, int height, std::uint32_t seed)
{
    // The seed shifts the noise along x so each bitmap differs, and the mask keeps 24 bits of
    // colour.
    forms::TBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.Canvas().SetPixel(x, y, static_cast<forms::TColor>(Noise(x + seed, y) & 0xFFFFFF));
    return bitmap.SaveToBytes();
}

struct Button {
    const char* name;
    int left, top, width, height;
    bool down;
};
// down marks the buttons that get a pressed picture; the others get only normal and hover
// pictures. That makes 6 * 3 + 2 = 20 bitmaps.
const Button kButtons[] = {
    {"btnPlay", 679, 533, 105, 76, true},    {"btnExit", 779, 4, 21, 21, true},
    {"btnMinimize", 756, 4, 21, 21, true},   {"btnSystem", 11, 6, 19, 20, false},
    {"btnOptions", 22, 580, 111, 33, true},  {"btnRealm", 139, 580, 111, 33, true},
    {"btnSupport", 255, 580, 39, 33, true},
};

// The built-in files and the description of a window like the launcher's.
struct Skin {
    Skin()
    {
        files["background.jpg"] = MakeJpeg(806, 633);
        // seed goes up by one for each bitmap, so no two button pictures share a pattern.
        std::uint32_t seed = 1;
        description = R"(object frmMain: TfrmMain
  BorderStyle = bsNone
  Caption = 'Tolvendrik'
  ClientHeight = 633
  ClientWidth = 806
  Color = clBtnFace
  KeyPreview = True
  Position = poDesktopCenter
  object imgBackground: TImage
    Width = 806
    Height = 633
    Align = alClient
    Center = True
    Picture.Resource = 'background.jpg'
  end
  object lblTitle: TLabel
    Left = 35
    Top = 10
    Width = 720
    Height = 16
    AutoSize = False
    Caption = 'Tolvendrik 3.3.5.12340 '#286#252'rk'#231'e &Ba'#351'l'#305'k'
    Font.Charset = TURKISH_CHARSET
    Font.Color = clWhite
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
  end
  object imgTitleBar: TImage
    Width = 806
    Height = 30
    Transparent = True
  end
)";
        // Each button adds an object block with its Left, Top and resource names. No Width or
        // Height is written; AutoSize = True is set instead.
        for (const Button& b : kButtons) {
            const std::string name = b.name;
            files[name + "_normal.bmp"] = MakeBmp(b.width, b.height, seed++);
            files[name + "_hover.bmp"] = MakeBmp(b.width, b.height, seed++);
            if (b.down) files[name + "_down.bmp"] = MakeBmp(b.width, b.height, seed++);
            description += "  object " + name + ": TImageButton\n    Left = " + std::to_string(b.left) +
                           "\n    Top = " + std::to_string(b.top) + "\n    Image.Resource = '" + name +
                           "_normal.bmp'\n";
            if (b.down) description += "    DownImage.Resource = '" + name + "_down.bmp'\n";
            description += "    OverImage.Resource = '" + name + "_hover.bmp'\n    AutoSize = True\n  end\n";
        }
        // Closes the frmMain object opened at the top of the description.
        description += "end\n";
        // TImageButton is registered before any Build reads a description naming it.
        components::RegisterImageButton();
    }

    std::unique_ptr<forms::TForm> Build() const
    {
        auto form = std::make_unique<forms::TForm>(nullptr);
        // Resource names are looked up with files.at, so a name missing from files throws
        // std::out_of_range. The span views bytes owned by files.
        forms::ReadForm(*form, description, forms::TFormBindings{}, [this](std::string_view name) {
            return std::span<const std::uint8_t>(files.at(std::string(name)));
        });
        return form;
    }

    std::map<std::string, Bytes> files;
    std::string description;
};

const Skin& TheSkin()
{
    // A function-local static, built once on first call; later calls reuse the same files and
    // description.
    static const Skin skin;
    return skin;
}

long PeakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the process's peak resident set size, in kilobytes on Linux.
    return usage.ru_maxrss;
}

void BM_DecodeBackgroundJpeg(benchmark::State& state)
{
    const Bytes& jpeg = TheSkin().files.at("background.jpg");
    for (auto _ : state) {
        forms::TPicture picture;
        // Each iteration decodes the same bytes into a fresh picture.
        picture.LoadFromBytes(jpeg);
        benchmark::DoNotOptimize(picture.Graphic());
    }
    state.counters["jpeg_bytes"] = static_cast<double>(jpeg.size());
}
BENCHMARK(BM_DecodeBackgroundJpeg)->Unit(benchmark::kMillisecond);

void BM_ReadStoredWindow(benchmark::State& state)
{
    for (auto _ : state) {
        auto form = TheSkin().Build();
        benchmark::DoNotOptimize(form.get());
    }
    // This is the peak for the whole process so far, not for this benchmark alone.
    state.counters["peak_rss_kB"] = static_cast<double>(PeakResidentKilobytes());
}
BENCHMARK(BM_ReadStoredWindow)->Unit(benchmark::kMillisecond);

void BM_RepaintWholeWindow(benchmark::State& state)
{
    auto form = TheSkin().Build();
    for (auto _ : state) {
        form->Invalidate();
        form->Update();
        benchmark::DoNotOptimize(form->Surface().Pixels().data());
    }
    // What the window holds in memory: its surface and decoded pictures.
    double pictureBytes = 806.0 * 633 * 4;
    for (const Button& b : kButtons) pictureBytes += (b.down ? 3 : 2) * 4.0 * b.width * b.height;
    // Taken from the surface itself, at 4 bytes per uint32 pixel.
    state.counters["surface_bytes"] = static_cast<double>(form->Surface().Pixels().size() * 4);
    state.counters["picture_bytes"] = pictureBytes;
}
BENCHMARK(BM_RepaintWholeWindow)->Unit(benchmark::kMicrosecond);

void BM_RepaintTitleStrip(benchmark::State& state)
{
    auto form = TheSkin().Build();
    // One full paint first, so the timed loop measures only the 806 x 30 strip.
    form->Repaint();
    for (auto _ : state) {
        form->InvalidateRect(forms::TRect{0, 0, 806, 30});
        form->Update();
    }
}
BENCHMARK(BM_RepaintTitleStrip)->Unit(benchmark::kMicrosecond);

void BM_PlayButtonHoverAndLeave(benchmark::State& state)
{
    auto form = TheSkin().Build();
    form->Repaint();
    auto* play = dynamic_cast<components::TImageButton*>(form->FindComponent("btnPlay"));
    for (auto _ : state) {
        // Each iteration enters and then leaves, so every iteration starts from the same non-hover
        // state.
        play->Perform(forms::CM_MOUSEENTER, 0, 0);
        play->Perform(forms::CM_MOUSELEAVE, 0, 0);
    }
}
BENCHMARK(BM_PlayButtonHoverAndLeave)->Unit(benchmark::kMicrosecond);

}  // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
