// Cost of showing a changed area of the GTK window at once (PresentNow),
// as the image buttons do at every change of look, and of a whole-window
// repaint. Each iteration changes the area's pixels, presents it and waits
// until the X server has drawn it, so the server's share is counted too.
// Needs an X display: run it under tests/e2e/with_display.sh.
#include <benchmark/benchmark.h>
#include <gdk/gdk.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/WindowSystem.h"
#include "platform/testing/FakeWindowSystem.h"

#include "BenchWindowPlace.h"

namespace {

using namespace platform;

using bench::kHeight;
using bench::kWidth;

struct ShownWindow {
    std::unique_ptr<WindowSystem> system = CreateSystemWindowSystem();
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(static_cast<size_t>(kWidth) * kHeight, 0xFF203040);
    testing::IgnoredWindowEvents events;
    std::unique_ptr<NativeWindow> window;

    ShownWindow()
    {
        system->Initialize();
        window = system->CreateMainWindow(kWidth, kHeight, {pixels.data(), kWidth, kHeight}, events);
        window->ShowAt(100, 100);
        for (int i = 0; i < 50; ++i) {
            system->ProcessPendingMessages();
            g_usleep(10000);
        }
    }
};

ShownWindow& Shown()
{
    static ShownWindow shown;
    return shown;
}

void BM_PresentNow(benchmark::State& state)
{
    ShownWindow& shown = Shown();
    const Rect area{10, 40, 10 + static_cast<int>(state.range(0)), 40 + static_cast<int>(state.range(1))};
    std::uint32_t colour = 0xFF000000;
    for (auto _ : state) {
        colour ^= 0x00FFFFFF;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) shown.pixels[static_cast<size_t>(y) * kWidth + x] = colour;
        shown.window->PresentNow(area);
        gdk_display_sync(gdk_display_get_default());
    }
    state.SetItemsProcessed(state.iterations());
}
// A caption button, the Play button, the whole window.
BENCHMARK(BM_PresentNow)->Args({21, 21})->Args({105, 76})->Args({796, 593})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
