# The browser build (included from src/CMakeLists.txt under emscripten): the web backend, the
# launcher's SDL-free part, and the page's entry point.
file(GLOB web_backend_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/platform/web/*.cpp)
add_library(quilbo_web STATIC ${web_backend_sources})
target_link_libraries(quilbo_web PUBLIC quilbo_platform PRIVATE quilbo_warnings)
set(web_bridge ${CMAKE_CURRENT_SOURCE_DIR}/platform/web/bridge.js)
target_link_options(quilbo_web INTERFACE "SHELL:--js-library ${web_bridge}")
set_property(TARGET quilbo_web APPEND PROPERTY INTERFACE_LINK_DEPENDS ${web_bridge})

file(GLOB web_entry_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/*.cpp)
add_executable(quilbo ${web_entry_sources})
target_link_libraries(quilbo PRIVATE quilbo_web quilbo_launcher_core quilbo_game quilbo_warnings)
set_target_properties(quilbo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} SUFFIX ".js")
set(web_exports _main,_malloc,_free,_quilbo_tick,_quilbo_pointer,_quilbo_key,_quilbo_resized,_quilbo_visibility,_quilbo_repaint,_quilbo_repaint_whole,_quilbo_trace,_quilbo_dump,_quilbo_to_page)
target_link_options(quilbo PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sINITIAL_MEMORY=33554432 -sFILESYSTEM=0
  "-sEXPORTED_FUNCTIONS=[${web_exports}]" "-sEXPORTED_RUNTIME_METHODS=[UTF8ToString,stringToUTF8,lengthBytesUTF8]"
  -sINCOMING_MODULE_JS_API=[preRun,postRun,print,printErr,locateFile,onAbort,noInitialRun]
  $<$<NOT:$<CONFIG:Debug>>:-Oz> -sMALLOC=emmalloc)
