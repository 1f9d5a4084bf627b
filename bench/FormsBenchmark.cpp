// How long the launcher's window takes to decode, read and paint, and how
// much memory its pictures and surface hold. The window is built like the
// launcher's, at the places its stored description (ui/MainForm.dfm) gives: a
// JPEG background of the window's size, a bold title label, an empty title
// strip and the image buttons, with made-up pictures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>
#include <sys/resource.h>

#include "platform/common/JpegSetup.h"

#include "components/image_button/ImageButton.h"
#include "forms/Bitmap.h"
#include "forms/Form.h"
#include "forms/FormLayout.h"
#include "forms/FormReader.h"
#include "forms/Image.h"
#include "forms/FormText.h"
#include "forms/Label.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A noisy picture compresses like artwork rather than like a flat fill.
std::uint32_t Noise(int x, int y)
{
    // Mixes the coordinates into one 32-bit value with wrapping unsigned multiplies and
    // xor-shifts, so neighbouring pixels get unrelated values while the same x and y give the same
    // result, keeping the pictures identical from run to run.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

Bytes MakeJpeg(int width, int height)
{
    // The callback fills row y with three samples per pixel; each sample is a base value plus 6
    // bits (0 to 63) of the noise for its 3 x 3 block, e.g. x 0, 1 and 2 all use column 0. Red
    // also climbs by x/8 across the width and blue by y/8 down the height, so the picture is not
    // uniform noise.
    return platform::jpeg::EncodeInMemory(width, height, 3, 92, [&](int y, JSAMPLE* row) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t n = Noise(x / 3, y / 3);
            row[x * 3] = static_cast<JSAMPLE>(40 + (n & 0x3F) + x / 8);
            row[x * 3 + 1] = static_cast<JSAMPLE>(30 + ((n >> 8) & 0x3F));
            row[x * 3 + 2] = static_cast<JSAMPLE>(60 + ((n >> 16) & 0x3F) + y / 8);
        }
    });
}

// Each pixel takes the low 24 bits of the noise as its colour; adding the seed to x shifts the
// pattern, so buttons with different seeds get different pictures at the same size.
Bytes MakeBmp(int width, int height, std::uint32_t seed)
{
    forms::TBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.Canvas().SetPixel(x, y, static_cast<forms::TColor>(Noise(x + seed, y) & 0xFFFFFF));
    return bitmap.SaveToBytes();
}

// One image button of the stored window: its place as the layout gives it, and whether its stored
// object names a pressed picture.
struct Button {
    std::string name;
    int left, top, width, height;
    bool down;  // has a pressed picture
};

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The launcher window's places, and its image buttons with their looks.
struct LauncherWindow {
    // Reads the stored form named by TOLV_MAIN_FORM once, takes every control's place from its
    // layout, and keeps the top-level TImageButton objects in stored order. A button counts as
    // having a pressed picture when any of its properties is named DownImage.Resource.
    LauncherWindow()
    {
        const std::string text = ReadText(TOLV_MAIN_FORM);
        layout = forms::ReadStoredLayout(text);
        for (const forms::TStoredObject& object : forms::ParseFormText(text).children) {
            if (object.className != "TImageButton") continue;
            const forms::TStoredPlace& place = layout.Control(object.name);
            bool down = false;
            for (const forms::TStoredProperty& property : object.properties)
                down = down || property.name == "DownImage.Resource";
            buttons.push_back(Button{object.name, place.left, place.top, place.width, place.height, down});
        }
    }
    // Renders a control's stored place as the four indented property lines the description splices
    // in, e.g. left 12 gives "    Left = 12".
    std::string Place(const char* name) const
    {
        const forms::TStoredPlace& place = layout.Control(name);
        return "    Left = " + std::to_string(place.left) + "\n    Top = " + std::to_string(place.top) +
               "\n    Width = " + std::to_string(place.width) + "\n    Height = " + std::to_string(place.height) + "\n";
    }

    forms::TStoredLayout layout;
    std::vector<Button> buttons;
};

// A function-local static, so the form file is read and parsed once, on first use, and shared by
// the skin and the benchmarks' counters.
const LauncherWindow& TheWindow()
{
    static const LauncherWindow window;
    return window;
}

// The built-in files and the description of a window like the launcher's.
struct Skin {
    // Makes the pictures first and then a form description that names them. Seeds start at 1 and
    // rise by one per picture, so the first button gets seeds 1 and 2, plus 3 when it has a
    // pressed picture.
    Skin()
    {
        const LauncherWindow& window = TheWindow();
        const int width = window.layout.clientWidth;
        const int height = window.layout.clientHeight;
        files["background.jpg"] = MakeJpeg(width, height);
        std::uint32_t seed = 1;
        description = R"(object frmMain: TfrmMain
  BorderStyle = bsNone
  Caption = 'Tolvendrik'
  ClientHeight = )" + std::to_string(height) +
                      R"(
  ClientWidth = )" + std::to_string(width) +
                      R"(
  Color = clBtnFace
  KeyPreview = True
  Position = poDesktopCenter
  object imgBackground: TImage
)" + window.Place("imgBackground") +
                      R"(    Align = alClient
    Center = True
    Picture.Resource = 'background.jpg'
  end
  object lblTitle: TLabel
)" + window.Place("lblTitle") +
                      R"(    AutoSize = False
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
)" + window.Place("imgTitleBar") +
                      R"(    Transparent = True
  end
)";
        for (const Button& b : window.buttons) {
            const std::string& name = b.name;
            files[name + "_normal.bmp"] = MakeBmp(b.width, b.height, seed++);
            files[name + "_hover.bmp"] = MakeBmp(b.width, b.height, seed++);
            if (b.down) files[name + "_down.bmp"] = MakeBmp(b.width, b.height, seed++);
            // Only Left and Top are written: AutoSize, stored after the normal picture, sizes the
            // button from that picture, which MakeBmp made at the stored width and height.
            description += "  object " + name + ": TImageButton\n    Left = " + std::to_string(b.left) +
                           "\n    Top = " + std::to_string(b.top) + "\n    Image.Resource = '" + name +
                           "_normal.bmp'\n";
            if (b.down) description += "    DownImage.Resource = '" + name + "_down.bmp'\n";
            description += "    OverImage.Resource = '" + name + "_hover.bmp'\n    AutoSize = True\n  end\n";
        }
        description += "end\n";
        // The class must be registered before Build reads a description holding TImageButton
        // objects.
        components::RegisterImageButton();
    }

    // Each Picture.Resource name is looked up in files; files.at throws std::out_of_range for a
    // name the skin did not make.
    std::unique_ptr<forms::TForm> Build() const
    {
        auto form = std::make_unique<forms::TForm>(nullptr);
        forms::ReadForm(*form, description, forms::TFormBindings{}, [this](std::string_view name) {
            return std::span<const std::uint8_t>(files.at(std::string(name)));
        });
        return form;
    }

    std::map<std::string, Bytes> files;
    std::string description;
};

// Built once on first use, so the cost of encoding the pictures stays out of the timed loops.
const Skin& TheSkin()
{
    static const Skin skin;
    return skin;
}

// ru_maxrss is the process's peak so far, in kilobytes on Linux; it never falls, so the counter
// also holds everything built before this benchmark ran.
long PeakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Each iteration decodes into a fresh picture that is destroyed at the end of the pass, so only
// decoding is timed.
void BM_DecodeBackgroundJpeg(benchmark::State& state)
{
    const Bytes& jpeg = TheSkin().files.at("background.jpg");
    for (auto _ : state) {
        forms::TPicture picture;
        picture.LoadFromBytes(jpeg);
        benchmark::DoNotOptimize(picture.Graphic());
    }
    state.counters["jpeg_bytes"] = static_cast<double>(jpeg.size());
}
BENCHMARK(BM_DecodeBackgroundJpeg)->Unit(benchmark::kMillisecond);

// Each iteration reads the whole description, decoding every picture and creating every control,
// and destroys the form again.
void BM_ReadStoredWindow(benchmark::State& state)
{
    for (auto _ : state) {
        auto form = TheSkin().Build();
        benchmark::DoNotOptimize(form.get());
    }
    state.counters["peak_rss_kB"] = static_cast<double>(PeakResidentKilobytes());
}
BENCHMARK(BM_ReadStoredWindow)->Unit(benchmark::kMillisecond);

// Invalidate followed by Update repaints the whole window once per iteration.
void BM_RepaintWholeWindow(benchmark::State& state)
{
    auto form = TheSkin().Build();
    for (auto _ : state) {
        form->Invalidate();
        form->Update();
        benchmark::DoNotOptimize(form->Surface().Pixels().data());
    }
    // What the window holds in memory: its surface and decoded pictures.
    double pictureBytes = 4.0 * TheWindow().layout.clientWidth * TheWindow().layout.clientHeight;
    // Four bytes per pixel for each decoded picture: a button with a pressed picture holds three
    // pictures, one without holds two, e.g. 100 x 40 with a pressed picture gives 3 * 4 * 100 * 40
    // = 48000 bytes.
    for (const Button& b : TheWindow().buttons) pictureBytes += (b.down ? 3 : 2) * 4.0 * b.width * b.height;
    state.counters["surface_bytes"] = static_cast<double>(form->Surface().Pixels().size() * 4);
    state.counters["picture_bytes"] = pictureBytes;
}
BENCHMARK(BM_RepaintWholeWindow)->Unit(benchmark::kMicrosecond);

// The full repaint beforehand leaves only the strip's rectangle to invalidate and update in each
// iteration.
void BM_RepaintTitleStrip(benchmark::State& state)
{
    auto form = TheSkin().Build();
    form->Repaint();
    const forms::TStoredPlace& strip = TheWindow().layout.Control("imgTitleBar");
    for (auto _ : state) {
        form->InvalidateRect(forms::TRect{strip.left, strip.top, strip.Right(), strip.Bottom()});
        form->Update();
    }
}
BENCHMARK(BM_RepaintTitleStrip)->Unit(benchmark::kMicrosecond);

// Each pass sends enter and then leave, the two messages TImageButton::Dispatch turns into the
// normal-to-hover and hover-to-normal changes, each followed by a redraw.
void BM_PlayButtonHoverAndLeave(benchmark::State& state)
{
    auto form = TheSkin().Build();
    form->Repaint();
    auto* play = dynamic_cast<components::TImageButton*>(form->FindComponent("btnPlay"));
    for (auto _ : state) {
        play->Perform(forms::CM_MOUSEENTER, 0, 0);
        play->Perform(forms::CM_MOUSELEAVE, 0, 0);
    }
}
BENCHMARK(BM_PlayButtonHoverAndLeave)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
