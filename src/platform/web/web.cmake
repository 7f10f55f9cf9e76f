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

# Linked at the build type's -O3 (the module compiled by streaming, zav-page.js): -O2 and
# -Os at link gave no faster cold start in the page and -Os a slower warm one.
add_executable(zav ${CMAKE_SOURCE_DIR}/src/shell/web_main.cpp)
target_link_libraries(zav PRIVATE zavengine)
target_link_options(zav PRIVATE ${ZAV_WEB_FLAGS}
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_zav_start,_zav_frame,_zav_stop,_zav_zone,_zav_pad_button,_zav_pad_axis,_zav_pad_gone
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

# ---- the zone editor's engine (zavedit.js / zavedit.wasm): the same engine with the data
# tool's zone builder and check compiled in, driven by zav-edit-api.js; zav.wasm stays as
# it is. An ES module, usable in the page and in a Web Worker.
find_path(CLI11_INCLUDE_DIR CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/cli11)
file(CREATE_LINK ${CLI11_INCLUDE_DIR}/CLI ${CMAKE_BINARY_DIR}/cli11/CLI SYMBOLIC)
file(GLOB ZAVEDIT_TOOL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/zavtool/*.cpp)
list(REMOVE_ITEM ZAVEDIT_TOOL_SOURCES ${CMAKE_SOURCE_DIR}/tools/zavtool/main.cpp)
add_library(zavedittool STATIC ${ZAVEDIT_TOOL_SOURCES} ${CMAKE_SOURCE_DIR}/tools/editapi/editapi.cpp
            ${CMAKE_SOURCE_DIR}/tools/editapi/edit_json.cpp)
target_include_directories(zavedittool PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_include_directories(zavedittool SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/cli11)
target_link_libraries(zavedittool PUBLIC zavengine)
add_executable(zavedit ${CMAKE_SOURCE_DIR}/tools/editapi/edit_exports.cpp)
target_link_libraries(zavedit PRIVATE zavedittool)
set(ZAVEDIT_EXPORTS _zed_start,_zed_start_error,_zed_build,_zed_load,_zed_load_error,_zed_draw,_zed_pick,_zed_start_pose,_zed_pause,_zed_resume,_zed_tick,_zed_play,_zed_play_frame,_zed_stop_play,_zed_check,_zed_textures,_zed_thumbnail,_malloc,_free)
target_link_options(zavedit PRIVATE ${ZAV_WEB_FLAGS}
  -sENVIRONMENT=web,worker -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=createZavEdit
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=${ZAVEDIT_EXPORTS} -sEXPORTED_RUNTIME_METHODS=FS,ccall,HEAPU8)
configure_file(${CMAKE_SOURCE_DIR}/src/platform/web/page/zav-edit-api.js ${CMAKE_BINARY_DIR}/zav-edit-api.js COPYONLY)
# The demo's zone sources beside the page, for the editor to open (zoneSource).
file(GLOB ZAV_ZONE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/zones/*.toml)
foreach(source ${ZAV_ZONE_SOURCES})
  get_filename_component(name ${source} NAME)
  configure_file(${source} ${CMAKE_BINARY_DIR}/zones/${name} COPYONLY)
endforeach()

# The zone editor: its page and modules, the guide its behaviour list is read from.
file(GLOB ZAV_EDITOR_PAGE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/page/editor*)
foreach(file ${ZAV_EDITOR_PAGE})
  get_filename_component(name ${file} NAME)
  configure_file(${file} ${CMAKE_BINARY_DIR}/${name} COPYONLY)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/docs/level-design.md ${CMAKE_BINARY_DIR}/level-design.md COPYONLY)
