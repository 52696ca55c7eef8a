# The web build's settings (em++ from Debian's emscripten, libc++ 13, no add-on ports).
#
# The libraries that do not exist in the browser (SQLite, curl, OpenSSL, zlib) are not looked for:
# the engine and the game pick their browser twins instead. Header-only libraries and GoogleTest
# come from the Debian packages the desktop build uses, reached through folders that hold only them,
# so no header of the build machine's own C library ever reaches em++.

if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "cmake/Web.cmake is for the web build (tools/configure-web.sh)")
endif()

# emscripten's linker runs JavaScript tools on Node that find their modules (acorn, terser) in
# Debian's Node folder.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")

# Objects are compiled by emscripten's clang directly, with the flags em++ would give it: em++ is a
# Python program whose start costs about half a second a file, a quarter of a cold build. em++ still
# links (it runs the wasm and JavaScript tools).
execute_process(COMMAND ${CMAKE_CXX_COMPILER} --cflags -fexceptions
                OUTPUT_VARIABLE QUORBITAL_EM_CFLAGS OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE em_result)
find_program(QUORBITAL_EM_CLANGXX clang++-14 PATHS /usr/bin NO_CMAKE_FIND_ROOT_PATH)
if(em_result EQUAL 0 AND QUORBITAL_EM_CLANGXX AND QUORBITAL_EM_CFLAGS MATCHES "wasm32-unknown-emscripten")
  set(CMAKE_CXX_COMPILE_OBJECT
      "${QUORBITAL_EM_CLANGXX} ${QUORBITAL_EM_CFLAGS} <DEFINES> <INCLUDES> <FLAGS> -o <OBJECT> -c <SOURCE>")
else()
  message(STATUS "Compiling through em++ (no clang++-14 or no em++ --cflags)")
endif()

# The game catches the exceptions of its JSON library; JavaScript-based catching is what the
# prebuilt libraries of Debian's emscripten offer.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

# The C++ library here is libc++ 13. A few C++20 library parts that GCC's library has are missing
# or incomplete in it; the engine, the sdk and the game keep clear of them. Using one fails to
# compile in this build; the desktop build's PortableSources test names them earlier.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("
#include <version>
#if !defined(_LIBCPP_VERSION) || _LIBCPP_VERSION < 13000
#error not libc++ 13 or later
#endif
int main() { return 0; }" QUORBITAL_WEB_HAS_LIBCXX)
if(NOT QUORBITAL_WEB_HAS_LIBCXX)
  message(FATAL_ERROR "The web build expects emscripten's libc++ (13 or later); check em++ --version")
endif()

set(QUORBITAL_WEB_THIRD_PARTY ${CMAKE_BINARY_DIR}/web-third-party)
function(quorbital_web_header_folder name source)
  set(dir ${QUORBITAL_WEB_THIRD_PARTY}/${name})
  file(MAKE_DIRECTORY ${dir})
  get_filename_component(leaf ${source} NAME)
  if(NOT IS_SYMLINK ${dir}/${leaf})
    file(CREATE_LINK ${source} ${dir}/${leaf} SYMBOLIC)
  endif()
endfunction()

# nlohmann/json: header only.
find_path(QUORBITAL_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
quorbital_web_header_folder(json ${QUORBITAL_NLOHMANN_DIR}/nlohmann)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${QUORBITAL_WEB_THIRD_PARTY}/json)

# stb (the front end's fonts and images): header only.
find_path(QUORBITAL_STB_DIR stb_truetype.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH)
if(QUORBITAL_STB_DIR)
  quorbital_web_header_folder(stb ${QUORBITAL_STB_DIR})
  add_library(quorbital_stb INTERFACE IMPORTED GLOBAL)
  set_target_properties(quorbital_stb PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${QUORBITAL_WEB_THIRD_PARTY}/stb)
endif()

# Tests and tools built for the browser run under Node with the host's file system in reach
# (assets, test data and temporary folders), as the desktop test programs do.
# The wasm is compiled synchronously: Node 18 and later have a global fetch, which emscripten 3.1.6's
# loader then uses on a file path and fails.
set(QUORBITAL_NODE_LINK_OPTIONS -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0)
