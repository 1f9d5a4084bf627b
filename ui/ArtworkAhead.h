// The window's background picture is most of the work of loading the main
// form. Decoded on a second thread while the window system starts, it is
// ready by the time the form reads it, and the window opens that much
// sooner.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <thread>

#include "forms/Graphic.h"

namespace ui {

class ArtworkAhead {
public:
    // Starts decoding the background picture.
    ArtworkAhead();
    ~ArtworkAhead();

    ArtworkAhead(const ArtworkAhead&) = delete;
    ArtworkAhead& operator=(const ArtworkAhead&) = delete;

    // Waits for the picture and hands it to the form library, which takes it
    // when the main form loads its background. Call it before the main form
    // is created, on the thread that creates it. A picture that cannot be
    // decoded is not handed over: the form then reads it and fails as it
    // would have.
    void HandOver();

private:
    std::span<const std::uint8_t> bytes_;
    std::unique_ptr<forms::TGraphic> decoded_;
    std::thread worker_;
};

}  // namespace ui
