// The brand this program is built for: its name, its server and its id, as
// the build wrote them into Brand.h (cmake/Brand.cmake). The program's files
// take them from here and only BrandValues.cpp includes Brand.h, so a build
// for another brand compiles that one small file again, not every file that
// uses a value. Texts are 8-bit, in code page 1254 where not said otherwise.
#pragma once

namespace brand {

extern const char* const kName;             // the launcher's title by default
extern const char* const kProductName;      // "<name> Launcher"
extern const char* const kProductNameUtf8;  // the same in UTF-8
extern const char* const kApplicationId;    // "<id>-launcher": ASCII, for names of files and objects
extern const char* const kHost;             // the realm list's server
extern const char* const kLauncherURL;      // the news page
extern const char* const kOptionsURL;
extern const char* const kRealmURL;
extern const char* const kSupportURL;
extern const char* const kVersion;  // the launcher's own version, as written
extern const char* const kPatchURL;  // the patch list's addresses, blank-separated; empty: none
extern const char* const kPatchKey;  // the minisign public key of the patch list; empty: none

}  // namespace brand
