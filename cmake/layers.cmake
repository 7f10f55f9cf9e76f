# The engine's layers as libraries: one static library per folder of src/, in the order
#   base < platform < archive < world < render < sim < sound < shell
# (sound only once src/sound holds sources). Each links the layer below it, and only
# that, and compiles against an include root that holds its own folder and the folders
# below it (links under the build directory): an include that points up names a header
# its library cannot see, and the build fails. `zavengine` is all of them, the one name
# the programs, tests, benchmarks and fuzz targets link.
#
#   zav_add_layers(PLATFORM_SOURCES...)
#
# The platform's sources are the caller's (the window or the page's backend); every other
# layer is the .cpp files of its folder and the folders within it. src/shell/main.cpp and
# src/shell/web_main.cpp are the programs' own, no part of the shell's library.
function(zav_add_layers)
  set(platform_sources ${ARGN})
  set(layers base platform archive world render sim)
  file(GLOB_RECURSE sound_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/sound/*.cpp)
  if(sound_sources)
    list(APPEND layers sound)
  endif()
  list(APPEND layers shell)

  set(roots ${CMAKE_BINARY_DIR}/layers)
  set(seen "")
  set(previous "")
  foreach(layer ${layers})
    list(APPEND seen ${layer})
    set(root ${roots}/${layer})
    file(MAKE_DIRECTORY ${root})
    foreach(folder ${seen})
      if(IS_SYMLINK ${root}/${folder} OR EXISTS ${root}/${folder})
        file(REMOVE ${root}/${folder})
      endif()
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
    endforeach()

    if(layer STREQUAL "platform")
      set(sources ${platform_sources})
    else()
      file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${layer}/*.cpp)
    endif()
    if(layer STREQUAL "shell")
      list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/src/shell/main.cpp ${CMAKE_SOURCE_DIR}/src/shell/web_main.cpp)
    endif()
    add_library(zav_${layer} STATIC ${sources})
    target_include_directories(zav_${layer} PUBLIC ${root})
    if(previous)
      target_link_libraries(zav_${layer} PUBLIC zav_${previous})
    endif()
    set(previous ${layer})
  endforeach()

  add_library(zavengine INTERFACE)
  target_link_libraries(zavengine INTERFACE zav_${previous})
  set(ZAV_LAYERS ${layers} PARENT_SCOPE)
endfunction()
