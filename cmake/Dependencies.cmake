# Every external library, found here once; the targets link them by these names.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
# Qt builds the windows, decodes icon images and shows the notification-area icon; Qt Test
# drives the window in the tests and in the demo's scripted turn.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Test)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-16)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# Duktape's pkg-config file names a wrong version, so the library is linked by name.
add_library(lilan_duktape INTERFACE IMPORTED)
set_target_properties(lilan_duktape PROPERTIES INTERFACE_LINK_LIBRARIES duktape)

# Debian's pocketsphinx.pc names an include folder that is not installed, which an imported
# target refuses, so the target takes the folders that do exist.
pkg_check_modules(POCKETSPHINX REQUIRED pocketsphinx)
add_library(lilan_pocketsphinx INTERFACE IMPORTED)
foreach(folder IN LISTS POCKETSPHINX_INCLUDE_DIRS)
  if(EXISTS "${folder}")
    target_include_directories(lilan_pocketsphinx INTERFACE "${folder}")
  endif()
endforeach()
target_link_libraries(lilan_pocketsphinx INTERFACE ${POCKETSPHINX_LINK_LIBRARIES})
# The US English model, where the pocketsphinx-en-us package installs it: dictation and the
# stand-in recogniser listen with the same one.
pkg_get_variable(POCKETSPHINX_MODEL_ROOT pocketsphinx modeldir)
target_compile_definitions(lilan_pocketsphinx
                           INTERFACE LILAN_POCKETSPHINX_MODEL_DIR="${POCKETSPHINX_MODEL_ROOT}/en-us")

if(BUILD_TESTING)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(LILAN_BENCHMARKS AND NOT LILAN_SANITIZE)
  find_package(benchmark REQUIRED)
endif()
