# Compiles two one-line files with a layer's include path: one including a header of the layer
# itself (must compile), one including a header of a layer above (must fail for want of that header).
#   cmake -DCOMPILER=c++ -DINCLUDES="dir;dir" -DOWN=engine/core/Log.h -DABOVE=game/core/UserInfo.h
#         -DWORK=dir -P ProbeLayerIncludes.cmake
file(MAKE_DIRECTORY ${WORK})
set(flags -std=c++20 -fsyntax-only)
foreach(dir ${INCLUDES})
  list(APPEND flags -I${dir})
endforeach()

file(WRITE ${WORK}/own.cpp "#include \"${OWN}\"\n")
execute_process(COMMAND ${COMPILER} ${flags} ${WORK}/own.cpp RESULT_VARIABLE result ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OWN} does not compile with the layer's own include path:\n${err}")
endif()

file(WRITE ${WORK}/above.cpp "#include \"${ABOVE}\"\n")
execute_process(COMMAND ${COMPILER} ${flags} ${WORK}/above.cpp RESULT_VARIABLE result ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "${ABOVE} compiles with the include path of a layer below it")
endif()
if(NOT err MATCHES "No such file")
  message(FATAL_ERROR "${ABOVE} fails for another reason than a hidden header:\n${err}")
endif()
message(STATUS "${OWN} compiles, ${ABOVE} is out of reach")
