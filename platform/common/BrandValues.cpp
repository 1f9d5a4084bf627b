/*
 * Defines the brand values that BrandValues.h declares, each pointing at the text of one macro
 * from Brand.h. Because BrandValues.h's extern declarations come first, these namespace-scope
 * const pointers get external linkage rather than the internal linkage a plain const would have.
 */
#include "platform/common/BrandValues.h"

#include "Brand.h"

namespace brand {

const char* const kName = TOLV_BRAND_NAME;
const char* const kProductName = TOLV_BRAND_PRODUCT_NAME;
const char* const kProductNameUtf8 = TOLV_BRAND_PRODUCT_NAME_UTF8;
const char* const kApplicationId = TOLV_BRAND_APPLICATION_ID;
const char* const kHost = TOLV_BRAND_HOST;
const char* const kLauncherURL = TOLV_BRAND_LAUNCHER_URL;
const char* const kOptionsURL = TOLV_BRAND_OPTIONS_URL;
const char* const kRealmURL = TOLV_BRAND_REALM_URL;
const char* const kSupportURL = TOLV_BRAND_SUPPORT_URL;
#ifdef TOLV_VERSION_FOR_TESTS
// The test builds' second program (app/CMakeLists.txt, LauncherNext).
const char* const kVersion = TOLV_VERSION_FOR_TESTS;
#else
// Ordinary builds take the brand's own version.
const char* const kVersion = TOLV_BRAND_VERSION;
#endif
const char* const kPatchURL = TOLV_BRAND_PATCH_URL;
const char* const kPatchKey = TOLV_BRAND_PATCH_KEY;

}  // namespace brand
