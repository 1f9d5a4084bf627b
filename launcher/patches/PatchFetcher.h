// The patch session's names for the network it is given (platform/PatchFetcher.h).
#pragma once

#include "platform/PatchFetcher.h"

namespace patches {

using platform::DownloadProgress;
using platform::FetchError;
using platform::FetchResult;
using platform::PatchFetcher;

}  // namespace patches
