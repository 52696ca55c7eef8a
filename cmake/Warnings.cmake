# One place for the warning set; every project target calls this.
function(quorbital_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-missing-field-initializers)
endfunction()

# Collects the .cpp files under a folder, leaving out platform back ends that are built apart.
function(quorbital_sources out dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${dir}/*.cpp")
  list(FILTER files EXCLUDE REGEX "/platform/(desktop|web)/")
  set(${out} ${files} PARENT_SCOPE)
endfunction()
