# The brand: the server's name, its host, its pages and the launcher's own
# version, which one build of the launcher is made for. Without a brand file
# the built-in Tolvendrik brand applies and nothing is generated beyond the
# header below; the committed artwork is used.
#
# Gives:
#   target tolv_brand       an interface library whose include folder holds
#                           Brand.h (TOLV_BRAND_NAME, _NAME_UTF8, _ID, _HOST, _LAUNCHER_URL,
#                           _OPTIONS_URL, _REALM_URL, _SUPPORT_URL, _VERSION,
#                           _VERSION_MAJOR/_MINOR/_PATCH/_BUILD, _VERSION_TEXT)
#   TOLV_BRAND_*            the same values for the build and the packaging
#   TOLV_BRAND_ARTWORK_DIR  where the window's pictures come from
#   TOLV_BRAND_FORM         the stored window description to build in
#   TOLV_BRAND_UI_DIR       a folder laid out like ui/ (artwork/generated,
#                           MainForm.dfm) for the resource compiler, or empty
# and writes <build>/brand/Launcher.ini, the settings file to hand out.
#
# A brand's values may hold anything a brand file allows (";", "]==]",
# quotes, blanks), and so may the brand file's path: every expansion of them
# here is quoted, so that each reaches a command as one argument, unchanged.
# A path with ";" is given typed (-DTOLV_BRAND_FILE:FILEPATH=...): CMake cuts
# an untyped one at each ";" and makes each piece an absolute path.
set(TOLV_BRAND_FILE "" CACHE FILEPATH
    "Brand file ([Brand] Name, Host, LauncherURL, OptionsURL, RealmURL, SupportURL, Version, PatchURL, PatchKey); empty: Tolvendrik")
set(TOLV_ARTWORK_FONTS /usr/share/fonts/truetype/dejavu CACHE PATH "The folder with the DejaVu fonts of the artwork")

set(TOLV_BRAND_DIR ${CMAKE_BINARY_DIR}/brand)
# The build machine's tools (brand reader, artwork generator) may be shared by
# several build trees: scripts/release.sh builds them once for all presets.
set(TOLV_HOST_TOOLS_DIR ${TOLV_BRAND_DIR} CACHE PATH "Where the tools of the build machine are built")
set(_tolv_generator_source ${CMAKE_SOURCE_DIR}/tools/artwork)

# Builds a small tool of the build machine on its own (also in a cross
# build, whose compiler makes Windows programs) and sets <out> to its path.
# A unity build: the tools' files share most of their headers, and a first
# release finds none of this build's objects in the compiler cache, so it
# compiles them all (in half the time of one file at a time).
function(_tolv_host_tool source_dir target out)
  set(build_dir "${TOLV_HOST_TOOLS_DIR}/host-${target}")
  # Build trees configured side by side may share the tools' folder.
  file(MAKE_DIRECTORY "${TOLV_HOST_TOOLS_DIR}")
  file(LOCK "${TOLV_HOST_TOOLS_DIR}/host-${target}.lock" GUARD FUNCTION TIMEOUT 1800)
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${source_dir}" -B "${build_dir}" -G Ninja -DCMAKE_BUILD_TYPE=Release
                          -DCMAKE_UNITY_BUILD=ON ${TOLV_COMPILER_LAUNCHER_ARGS}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(rc EQUAL 0)
    execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build_dir}" --target ${target}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Could not build the build tool ${target}:\n${log}")
  endif()
  set(${out} "${build_dir}/${target}" PARENT_SCOPE)
endfunction()

if(TOLV_BRAND_FILE)
  # A list item: a ";" in the path is escaped so that it stays one.
  string(REPLACE ";" "\\;" _tolv_brand_file_item "${TOLV_BRAND_FILE}")
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_tolv_brand_file_item}")
  _tolv_host_tool("${CMAKE_SOURCE_DIR}/tools/brand" make_brand _tolv_make_brand)
  # Nothing of an earlier brand may survive a failed check.
  file(REMOVE_RECURSE "${TOLV_BRAND_DIR}/values")
  execute_process(COMMAND "${_tolv_make_brand}" "${TOLV_BRAND_FILE}" "${TOLV_BRAND_DIR}/values"
                          "${TOLV_ARTWORK_FONTS}/DejaVuSerif-Bold.ttf"
                  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    # As it stands, on a line of its own: CMake would re-wrap an error's text.
    string(STRIP "${err}" err)
    message(NOTICE "${err}")
    message(FATAL_ERROR "Bad brand file (the line above says why)")
  endif()
  include("${TOLV_BRAND_DIR}/values/brand.cmake")
  file(COPY_FILE "${TOLV_BRAND_DIR}/values/Launcher.ini" "${TOLV_BRAND_DIR}/Launcher.ini" ONLY_IF_DIFFERENT)
  if(NOT DEFINED TOLV_BRAND_VERSION)
    set(TOLV_BRAND_VERSION ${PROJECT_VERSION})
    set(TOLV_BRAND_VERSION_0 ${PROJECT_VERSION_MAJOR})
    set(TOLV_BRAND_VERSION_1 ${PROJECT_VERSION_MINOR})
    set(TOLV_BRAND_VERSION_2 ${PROJECT_VERSION_PATCH})
    set(TOLV_BRAND_VERSION_3 0)
  endif()

  # The brand's pictures, painted by the artwork generator into the build
  # tree, laid out as in ui/ so that the resource script finds them by the
  # same relative names. Painted again when the name or the generator changes.
  set(TOLV_BRAND_UI_DIR ${TOLV_BRAND_DIR}/ui)
  set(TOLV_BRAND_ARTWORK_DIR ${TOLV_BRAND_UI_DIR}/artwork/generated)
  _tolv_host_tool("${_tolv_generator_source}" make_artwork _tolv_make_artwork)
  set(_stamp "${TOLV_BRAND_ARTWORK_DIR}/.painted-for")
  set(_want "${TOLV_BRAND_NAME}")
  set(_have "")
  if(EXISTS "${_stamp}" AND "${_stamp}" IS_NEWER_THAN "${_tolv_make_artwork}")
    file(READ "${_stamp}" _have)
  endif()
  if(NOT _have STREQUAL _want)
    file(REMOVE_RECURSE "${TOLV_BRAND_ARTWORK_DIR}")
    execute_process(COMMAND "${_tolv_make_artwork}" --name "${TOLV_BRAND_NAME}" --out "${TOLV_BRAND_ARTWORK_DIR}"
                            --fonts "${TOLV_ARTWORK_FONTS}"
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      file(REMOVE_RECURSE "${TOLV_BRAND_ARTWORK_DIR}")
      string(STRIP "${err}" err)
      message(NOTICE "${TOLV_BRAND_FILE}:${TOLV_BRAND_NAME_LINE}: Name: the artwork could not be painted: ${err}")
      message(FATAL_ERROR "Bad brand file (the line above says why)")
    endif()
    file(WRITE "${_stamp}" "${_want}")
  endif()

  # The stored window description with the brand's name as its first caption.
  file(READ "${CMAKE_SOURCE_DIR}/ui/MainForm.dfm" _form)
  string(REPLACE "Caption = 'Tolvendrik'" "Caption = ${TOLV_BRAND_NAME_DFM}" _form "${_form}")
  file(WRITE "${TOLV_BRAND_UI_DIR}/MainForm.dfm.new" "${_form}")
  file(COPY_FILE "${TOLV_BRAND_UI_DIR}/MainForm.dfm.new" "${TOLV_BRAND_UI_DIR}/MainForm.dfm" ONLY_IF_DIFFERENT)
  set(TOLV_BRAND_FORM ${TOLV_BRAND_UI_DIR}/MainForm.dfm)
else()
  # The built-in brand: today's defaults, pictures and description.
  set(TOLV_BRAND_NAME Tolvendrik)
  set(TOLV_BRAND_SLUG tolvendrik)
  set(TOLV_BRAND_HOST tolvendrik.com)
  set(TOLV_BRAND_LAUNCHER_URL http://tolvendrik.com/launcher.php)
  set(TOLV_BRAND_OPTIONS_URL "http://tolvendrik.com/index.php?module=create")
  set(TOLV_BRAND_REALM_URL "http://tolvendrik.com/index.php?module=online")
  set(TOLV_BRAND_SUPPORT_URL http://www.facebook.com/tolvendrik)
  # No patch list: the launcher fetches patches only when its settings name one.
  set(TOLV_BRAND_PATCH_URL "")
  set(TOLV_BRAND_PATCH_KEY "")
  # Their C literals, as the brand tool writes them for a brand's values
  # ("?" escaped, so that no "??" sequence is ever read as a trigraph).
  foreach(_var NAME HOST LAUNCHER_URL OPTIONS_URL REALM_URL SUPPORT_URL PATCH_URL PATCH_KEY)
    string(REPLACE "?" "\\077" _c "${TOLV_BRAND_${_var}}")
    set(TOLV_BRAND_${_var}_C "\"${_c}\"")
  endforeach()
  set(TOLV_BRAND_NAME_UTF8_C "${TOLV_BRAND_NAME_C}")
  set(TOLV_BRAND_VERSION ${PROJECT_VERSION})
  set(TOLV_BRAND_VERSION_0 ${PROJECT_VERSION_MAJOR})
  set(TOLV_BRAND_VERSION_1 ${PROJECT_VERSION_MINOR})
  set(TOLV_BRAND_VERSION_2 ${PROJECT_VERSION_PATCH})
  set(TOLV_BRAND_VERSION_3 0)
  set(TOLV_BRAND_UI_DIR "")
  set(TOLV_BRAND_ARTWORK_DIR ${CMAKE_SOURCE_DIR}/ui/artwork/generated)
  set(TOLV_BRAND_FORM ${CMAKE_SOURCE_DIR}/ui/MainForm.dfm)
  file(CONFIGURE OUTPUT "${TOLV_BRAND_DIR}/Launcher.ini" NEWLINE_STYLE CRLF CONTENT [[
[Options]
LauncherTitle=@TOLV_BRAND_NAME@
RealmListURL=@TOLV_BRAND_HOST@
LauncherURL=@TOLV_BRAND_LAUNCHER_URL@
OptionsURL=@TOLV_BRAND_OPTIONS_URL@
RealmURL=@TOLV_BRAND_REALM_URL@
SupportURL=@TOLV_BRAND_SUPPORT_URL@
]] @ONLY)
endif()

file(CONFIGURE OUTPUT "${TOLV_BRAND_DIR}/include/Brand.h" CONTENT [[
// Generated by the build from the brand; do not edit. Read by the program's
// code and by the Windows resource script. Texts are 8-bit (code page 1254).
#pragma once

#define TOLV_BRAND_NAME @TOLV_BRAND_NAME_C@
#define TOLV_BRAND_PRODUCT_NAME TOLV_BRAND_NAME " Launcher"
// The same in UTF-8, for what the program writes to a terminal.
#define TOLV_BRAND_NAME_UTF8 @TOLV_BRAND_NAME_UTF8_C@
#define TOLV_BRAND_PRODUCT_NAME_UTF8 TOLV_BRAND_NAME_UTF8 " Launcher"
// The brand's id: the file-name part of its name (platform/common/FileNamePart.h),
// ASCII, for the names of files and system objects. The application id is
// the id followed by "-launcher".
#define TOLV_BRAND_ID "@TOLV_BRAND_SLUG@"
#define TOLV_BRAND_APPLICATION_ID TOLV_BRAND_ID "-launcher"
#define TOLV_BRAND_HOST @TOLV_BRAND_HOST_C@
#define TOLV_BRAND_LAUNCHER_URL @TOLV_BRAND_LAUNCHER_URL_C@
#define TOLV_BRAND_OPTIONS_URL @TOLV_BRAND_OPTIONS_URL_C@
#define TOLV_BRAND_REALM_URL @TOLV_BRAND_REALM_URL_C@
#define TOLV_BRAND_SUPPORT_URL @TOLV_BRAND_SUPPORT_URL_C@
// The patch list's addresses (separated by blanks) and the minisign public
// key it is signed with; empty when the brand names none.
#define TOLV_BRAND_PATCH_URL @TOLV_BRAND_PATCH_URL_C@
#define TOLV_BRAND_PATCH_KEY @TOLV_BRAND_PATCH_KEY_C@
// The launcher's own version: as written, and as the four numbers of the
// version resource.
#define TOLV_BRAND_VERSION "@TOLV_BRAND_VERSION@"
#define TOLV_BRAND_VERSION_MAJOR @TOLV_BRAND_VERSION_0@
#define TOLV_BRAND_VERSION_MINOR @TOLV_BRAND_VERSION_1@
#define TOLV_BRAND_VERSION_PATCH @TOLV_BRAND_VERSION_2@
#define TOLV_BRAND_VERSION_BUILD @TOLV_BRAND_VERSION_3@
#define TOLV_BRAND_VERSION_TEXT "@TOLV_BRAND_VERSION_0@.@TOLV_BRAND_VERSION_1@.@TOLV_BRAND_VERSION_2@.@TOLV_BRAND_VERSION_3@"
]] @ONLY)

add_library(tolv_brand INTERFACE)
target_include_directories(tolv_brand INTERFACE "${TOLV_BRAND_DIR}/include")

# What the packaging (scripts/release.sh) reads back: the archives' name part
# and version (safe in a shell), and the name as written.
file(CONFIGURE OUTPUT "${TOLV_BRAND_DIR}/name.txt" CONTENT "@TOLV_BRAND_NAME@\n" @ONLY)
file(CONFIGURE OUTPUT "${TOLV_BRAND_DIR}/release.env" CONTENT [[
brand_name='@TOLV_BRAND_SLUG@'
brand_version='@TOLV_BRAND_VERSION@'
]] @ONLY)
