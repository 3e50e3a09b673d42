# The web build's compile check (tools/check-web builds it in the web build's tree, so the sources
# are the objects the site is linked from, compiled once). Beyond what the site needs, it compiles
# each header of the engine, the game and the launcher's core on its own (a template nobody
# instantiates yet still names what it uses) and links every object of those libraries with every
# symbol kept, so that a library function declared but missing from emscripten's build shows too.
# Nothing runs. Included from the top CMakeLists.txt under emscripten only.
file(GLOB check_web_headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src
     src/platform/*.hpp src/platform/headless/*.hpp src/scripts/*.hpp src/ifc/*.hpp src/images/*.hpp src/*.hpp)
foreach(module script settings trace dump escape scriptrun)
  list(APPEND check_web_headers launcher/${module}.hpp)
endforeach()
set(check_web_stubs)
foreach(header ${check_web_headers})
  string(REPLACE "/" "_" stub ${header})
  set(stub ${CMAKE_BINARY_DIR}/check-web/${stub}.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "#include \"${header}\"\n")
  list(APPEND check_web_stubs ${stub})
endforeach()
add_library(quilbo_check_web_headers OBJECT EXCLUDE_FROM_ALL ${check_web_stubs})
target_include_directories(quilbo_check_web_headers PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(quilbo_check_web_headers PRIVATE nlohmann_json::nlohmann_json quilbo_warnings)

# The game's entry point lives in the launcher, so there is none to link against. The link is not
# optimised: only whether every symbol resolves matters.
set(check_web_libraries quilbo_platform quilbo_headless quilbo_game quilbo_launcher_core)
list(TRANSFORM check_web_libraries REPLACE "(.+)" "$<TARGET_OBJECTS:\\1>" OUTPUT_VARIABLE check_web_objects)
add_executable(quilbo-check-web-link EXCLUDE_FROM_ALL ${check_web_objects})
set_target_properties(quilbo-check-web-link PROPERTIES LINKER_LANGUAGE CXX SUFFIX ".js")
target_link_options(quilbo-check-web-link PRIVATE -O0 --no-entry -sERROR_ON_UNDEFINED_SYMBOLS=1 -sLINKABLE=1
                    -sEXPORT_ALL=1)
add_dependencies(quilbo-check-web-link ${check_web_libraries})

add_custom_target(quilbo-check-web)
add_dependencies(quilbo-check-web quilbo_check_web_headers quilbo-check-web-link)
