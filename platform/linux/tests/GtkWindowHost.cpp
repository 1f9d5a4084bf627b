// A window of the GTK window system on its own, with the launcher's size,
// outline and frame behaviour, for the end-to-end check of the window as a
// process (tests/e2e/gtk_window.sh) and for trying it by hand: four coloured
// quadrants, centred on the screen; any button on the top 30 rows moves it,
// Esc or a close request ends it, M minimises it, B shows a message box.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/WindowSystem.h"
#include "platform/common/JournalingWindowSystem.h"

namespace {

using namespace platform;

constexpr int kWidth = 806;
constexpr int kHeight = 633;

std::vector<Rect> Outline()
{
    // Rows 0 to 4 cut along a 15-pixel corner circle, full rows below.
    const int cuts[5] = {5, 3, 2, 1, 1};
    std::vector<Rect> rects;
    for (int y = 0; y < 5; ++y) rects.push_back({cuts[y], y, kWidth + 1 - cuts[y], y + 1});
    rects.push_back({0, 5, kWidth, kHeight});
    return rects;
}

class Host : public WindowEvents {
public:
    explicit Host(WindowSystem& system) : system_(system), pixels_(static_cast<size_t>(kWidth) * kHeight)
    {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels_[static_cast<size_t>(y) * kWidth + x] = y < kHeight / 2
                                                                   ? (x < kWidth / 2 ? 0xFFC02818 : 0xFF20A040)
                                                                   : (x < kWidth / 2 ? 0xFF3050D0 : 0xFFE0D070);
        window_ = system_.CreateMainWindow(kWidth, kHeight, {pixels_.data(), kWidth, kHeight}, *this);
        window_->SetShape(Outline());
        window_->SetCaption("Tolvendrik window host");
    }

    void Show()
    {
        int width = 0, height = 0;
        system_.VirtualScreenSize(width, height);
        window_->ShowAt(width > kWidth ? (width - kWidth) / 2 : 0, height > kHeight ? (height - kHeight) / 2 : 0);
    }

    void HostMouseDown(MouseButton, std::uint32_t, int, int y, bool) override
    {
        if (y >= 30) return;
        window_->ReleaseMouseCapture();
        window_->BeginSystemMove();
    }
    void HostMouseMove(std::uint32_t, int, int) override {}
    void HostMouseUp(MouseButton, std::uint32_t, int, int) override {}
    void HostMouseLeft() override {}
    void HostKeyChar(char key) override
    {
        if (key == 27) system_.PostQuit();
        if (key == 'm' || key == 'M') system_.MinimizeApplication();
        if (key == 'b' || key == 'B')
            system_.ShowMessageBox("A message box over the window.", "Window host", mbIconInformation);
    }
    void HostCloseRequested() override { system_.PostQuit(); }

private:
    WindowSystem& system_;
    std::vector<std::uint32_t> pixels_;
    std::unique_ptr<NativeWindow> window_;
};

}  // namespace

int main()
{
    // With the test journal, which the end-to-end check reads.
    auto system = std::make_unique<JournalingWindowSystem>(CreateSystemWindowSystem());
    system->Initialize();
    system->SetApplicationTitle("Window host");
    {
        Host host(*system);
        host.Show();
        system->RunMessageLoop(nullptr);
    }
    return 0;
}
