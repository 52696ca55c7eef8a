# The engine's and the game's tests built with em++ and run under Node, so that code outside
# libc++ 13 or the browser fails here and not on a phone. Included from tests/CMakeLists.txt in the
# web build; GoogleTest comes from Debian's sources (/usr/src/googletest) built with em++.

set(QUORBITAL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian's googletest)")
if(NOT EXISTS ${QUORBITAL_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "The web build's tests need GoogleTest's sources: tools/deps.sh --web installs them")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)  # the tests run on one thread
add_subdirectory(${QUORBITAL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)  # GTest::gtest, …

find_program(QUORBITAL_NODE NAMES node nodejs REQUIRED)

# What cannot run under Node, in one place, each with its reason. Entries ending in .cpp leave a test
# file out of the build; the others are test names (gtest patterns) left out of the run. The run
# prints this list, so nothing is skipped silently.
set(QUORBITAL_NODE_EXCLUDED
  "engine/net/CurlHttpClient_test.cpp|libcurl and sockets do not exist in the browser (its twin is FetchHttpClient)"
  "engine/store/SqlitePreferenceStore_test.cpp|SQLite does not exist in the browser (its twin is IndexedDbPreferenceStore)"
  "engine/store/StoreBackups_test.cpp|the store's backups are SQLite files"
  "game/core/UserInfoKill_test.cpp|forks and kills a child process, which Node's wasm cannot"
  "game/ui/PopSettingUICtrl_test.cpp|its restart case opens the SQLite store"
  "AESHelperTest.RoundTripsAgreeWithTheOpensslCommandLine|starts the openssl program, and no program can be started under Node"
  "AESHelperTest.KeyAndVectorComeFromTheSettings|checks against the openssl program, and no program can be started under Node"
  "NumberExpandTest.TextsIgnoreTheProcessLocale|the browser's C library has the C locale only, so no other locale can be set"
)

set(QUORBITAL_NODE_EXCLUDED_FILES)
set(QUORBITAL_NODE_EXCLUDED_TESTS)
set(QUORBITAL_NODE_EXCLUDED_TEXT "")
foreach(entry ${QUORBITAL_NODE_EXCLUDED})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 what)
  list(GET parts 1 why)
  if(what MATCHES "\\.cpp$")
    list(APPEND QUORBITAL_NODE_EXCLUDED_FILES ${CMAKE_CURRENT_SOURCE_DIR}/${what})
  else()
    list(APPEND QUORBITAL_NODE_EXCLUDED_TESTS ${what})
  endif()
  string(APPEND QUORBITAL_NODE_EXCLUDED_TEXT "  ${what}: ${why}\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/node-excluded.txt
     "Left out of the tests under Node:\n${QUORBITAL_NODE_EXCLUDED_TEXT}")
string(REPLACE ";" ":" QUORBITAL_NODE_FILTER "${QUORBITAL_NODE_EXCLUDED_TESTS}")

# Each program runs as this many CTest tests, one shard of its cases each, so two cores share it.
set(QUORBITAL_NODE_SHARDS 2 CACHE STRING "Shards per test program under Node")

function(quorbital_node_test_program name dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
  if(QUORBITAL_NODE_EXCLUDED_FILES)
    list(REMOVE_ITEM files ${QUORBITAL_NODE_EXCLUDED_FILES})
  endif()
  quorbital_test_executable(${name} SOURCES ${files} LIBS ${ARGN})
  # Linked without wasm-opt's passes: the test code is unoptimised anyway and the link stays quick.
  target_link_options(${name} PRIVATE ${QUORBITAL_NODE_LINK_OPTIONS} -O0 -sINITIAL_MEMORY=67108864
                      "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/cmake/NodeTestEnv.js")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/NodeTestEnv.js)
  math(EXPR last "${QUORBITAL_NODE_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME Node.${name}.${shard}
             COMMAND ${CMAKE_COMMAND} -E env GTEST_TOTAL_SHARDS=${QUORBITAL_NODE_SHARDS} GTEST_SHARD_INDEX=${shard}
                     ${QUORBITAL_NODE} $<TARGET_FILE:${name}> --gtest_filter=-${QUORBITAL_NODE_FILTER}
                     --gtest_brief=1)
    set_tests_properties(Node.${name}.${shard} PROPERTIES TIMEOUT 600)
  endforeach()
endfunction()

quorbital_node_test_program(engine_tests engine engine)
quorbital_node_test_program(game_tests game game)

# Checks of the browser twins that need Node's event loop (answers arrive between frames): each is a
# program of its own with a main loop, with a script of its own before it (a loopback server, a small
# IndexedDB in memory).
function(quorbital_node_loop_check name prejs)
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/node/${name}.cpp)
  target_link_libraries(${name} PRIVATE engine)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  quorbital_warnings(${name})
  target_link_options(${name} PRIVATE ${QUORBITAL_NODE_LINK_OPTIONS} -O0
                      "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/node/${prejs}")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/node/${prejs})
  add_test(NAME Node.${name} COMMAND ${QUORBITAL_NODE} $<TARGET_FILE:${name}>)
  set_tests_properties(Node.${name} PROPERTIES TIMEOUT 120)
endfunction()
quorbital_node_loop_check(FetchHttpClientCheck LoopbackServer.js)
quorbital_node_loop_check(IndexedDbPreferenceStoreCheck FakeIndexedDb.js)
