# The web build: Debian's emscripten (em++ with its own libc++ 13), no add-on ports. Used by
# tools/configure-web.sh; everything else about the web build lives in cmake/Web.cmake.
set(QUORBITAL_EMSCRIPTEN_ROOT "/usr/share/emscripten" CACHE PATH "Where emscripten is installed")
include(${QUORBITAL_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# em++ is a Python program that starts clang: ccache in front of it keeps rebuilds fast.
find_program(QUORBITAL_WEB_CCACHE ccache)
if(QUORBITAL_WEB_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${QUORBITAL_WEB_CCACHE} CACHE STRING "")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QUORBITAL_WEB_CCACHE} CACHE STRING "")
endif()
