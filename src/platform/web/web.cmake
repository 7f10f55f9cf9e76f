# The browser build: the same engine sources compiled by emscripten, the page's backend in
# place of the SDL window, and the hand-written page that loads zav.js. Configured by
#   emcmake cmake -S . -B build-web -DZAV_ZAVTOOL=<a native zavtool>
# (make web does this). The demo's ZAV.DAT is built by the native zavtool, as natively.
set(ZAV_ZAVTOOL "" CACHE FILEPATH "A native zavtool that builds ZAV.DAT from content/")
find_path(STB_INCLUDE_DIR stb_image_write.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# The same layer libraries as natively (cmake/layers.cmake); no SDL in a page.
include(${CMAKE_SOURCE_DIR}/cmake/layers.cmake)
file(GLOB_RECURSE ZAV_PLATFORM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/*.cpp)
list(FILTER ZAV_PLATFORM_SOURCES EXCLUDE REGEX "/src/platform/sdl/")
list(REMOVE_ITEM ZAV_PLATFORM_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/window.cpp)

# Wasm exceptions: FatalError unwinds as natively, without a trip through JavaScript per call.
set(ZAV_WEB_FLAGS -fwasm-exceptions)
zav_add_layers(${ZAV_PLATFORM_SOURCES})
# Only stb's directory: the host's /usr/include must not reach the wasm compiler.
target_include_directories(zav_platform SYSTEM PUBLIC ${STB_INCLUDE_DIR})
target_compile_options(zav_base PUBLIC ${ZAV_WEB_FLAGS})
# toml++ (the settings file) header-only, through a directory that holds only its headers.
find_path(TOMLPP_INCLUDE_DIR toml++/toml.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/tomlpp)
file(CREATE_LINK ${TOMLPP_INCLUDE_DIR}/toml++ ${CMAKE_BINARY_DIR}/tomlpp/toml++ SYMBOLIC)
target_include_directories(zav_shell SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/tomlpp)
target_compile_definitions(zav_shell PUBLIC TOML_HEADER_ONLY=1)
target_compile_definitions(zav_base PUBLIC ZAV_VERSION="${PROJECT_VERSION}" ZAV_DATADIR="/zav")

add_executable(zav ${CMAKE_SOURCE_DIR}/src/shell/web_main.cpp)
target_link_libraries(zav PRIVATE zavengine)
target_link_options(zav PRIVATE ${ZAV_WEB_FLAGS}
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_zav_start,_zav_frame,_zav_stop,_zav_zone
  -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,lengthBytesUTF8,stringToUTF8)

# The page and its script beside zav.js.
foreach(page zav.html zav-page.js zav-page.css zav-icon.svg)
  configure_file(${CMAKE_SOURCE_DIR}/src/platform/web/page/${page} ${CMAKE_BINARY_DIR}/${page} COPYONLY)
endforeach()

if(ZAV_ZAVTOOL AND EXISTS ${CMAKE_SOURCE_DIR}/content/palette)
  file(GLOB_RECURSE ZAV_CONTENT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/ZAV.DAT
    COMMAND ${ZAV_ZAVTOOL} build ${CMAKE_SOURCE_DIR}/content -o ${CMAKE_BINARY_DIR}/ZAV.DAT
    DEPENDS ${ZAV_ZAVTOOL} ${ZAV_CONTENT}
    COMMENT "Building ZAV.DAT from content/ with the native zavtool")
  add_custom_target(zavdat ALL DEPENDS ${CMAKE_BINARY_DIR}/ZAV.DAT)
endif()

# The zone editor: its page and modules, the guide its behaviour list is read from, and the
# demo's zone sources it opens.
file(GLOB ZAV_EDITOR_PAGE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/page/editor*)
foreach(file ${ZAV_EDITOR_PAGE})
  get_filename_component(name ${file} NAME)
  configure_file(${file} ${CMAKE_BINARY_DIR}/${name} COPYONLY)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/docs/level-design.md ${CMAKE_BINARY_DIR}/level-design.md COPYONLY)
file(GLOB ZAV_ZONE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/zones/*.toml)
foreach(file ${ZAV_ZONE_SOURCES})
  get_filename_component(name ${file} NAME)
  configure_file(${file} ${CMAKE_BINARY_DIR}/zones/${name} COPYONLY)
endforeach()
