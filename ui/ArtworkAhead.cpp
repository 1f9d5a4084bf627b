/*
 * Starts decoding the background picture on a worker thread in the constructor. HandOver joins
 * that worker, then passes the bytes and the decoded result to the picture class. The destructor
 * joins a worker that was never handed over. bytes_ and decoded_ are declared before worker_, so
 * both exist before the thread reads them.
 */
#include "ui/ArtworkAhead.h"

#include <exception>
#include <utility>

#include "forms/Picture.h"
#include "ui/Resources.h"

namespace ui {

ArtworkAhead::ArtworkAhead()
    : bytes_(FindResource("background.jpg")),
      worker_([this] {
          try {
              decoded_ = forms::TPicture::Decode(bytes_);
          } catch (const std::exception&) {
              // Left to the form's own reading, which reports it.
          }
      })
{
}

ArtworkAhead::~ArtworkAhead()
{
    if (worker_.joinable()) worker_.join();
}

void ArtworkAhead::HandOver()
{
    if (worker_.joinable()) worker_.join();
    forms::TPicture::UseDecoded(bytes_, std::move(decoded_));
}

}  // namespace ui
