# What keeps a full build short on a small machine: the sources of each target compiled in groups
# (the Qt, standard and GoogleTest headers parsed, and their inline functions compiled, once per
# group instead of once per file), and a faster linker where one is installed.

option(MT_UNITY "Compile the sources of each target in groups" ON)
set(CMAKE_UNITY_BUILD ${MT_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
if(MT_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # A source compiled in a group is an included file to GCC, which then takes a class of a test
  # that derives from a fixture in an anonymous namespace for a header's mistake.
  string(APPEND CMAKE_CXX_FLAGS " -Wno-subobject-linkage")
endif()

include(CheckLinkerFlag)
# The linkers in order of speed; the system's default where none of them links here.
foreach(linker lld gold)
  check_linker_flag(CXX -fuse-ld=${linker} MT_HAS_LINKER_${linker})
  if(MT_HAS_LINKER_${linker})
    add_link_options(-fuse-ld=${linker})
    break()
  endif()
endforeach()
