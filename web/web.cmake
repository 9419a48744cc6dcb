# The browser edition: the whole program as WebAssembly (velmora.js and
# velmora.wasm), the starter library as data, and the page from web/, all
# in VELMORA_WEB_OUT. The desktop's windows, PNG writing and tests stay out.
set(VELMORA_WEB_OUT ${CMAKE_BINARY_DIR} CACHE PATH "Where the page and what it loads go")

# Made of the same module libraries as the desktop (CMakeLists.txt), with
# the page's backend in place of the window and the print program's page
# side in place of the print program.
velmora_module(velmora_web SOURCES ${CMAKE_SOURCE_DIR}/src/platform/web/web_backend.cpp
               LINKS velmora_script velmora_web_input)
# Objects, not an archive: the page calls these and nothing in the program does.
add_library(velmora_web_print OBJECT ${CMAKE_SOURCE_DIR}/src/zorvel/web/web_print.cpp)
target_link_libraries(velmora_web_print PUBLIC velmora_print_page)
get_property(WEB_MODULES GLOBAL PROPERTY VELMORA_MODULES)
foreach(module ${WEB_MODULES} velmora_web_print)
  target_compile_options(${module} PRIVATE -O2)
endforeach()

add_executable(velmora ${CMAKE_SOURCE_DIR}/src/main.cpp)
target_link_libraries(velmora PRIVATE velmora_app velmora_headless velmora_web velmora_web_print)
target_link_libraries(velmora PRIVATE velmora_number_kits)
target_compile_options(velmora PRIVATE -O2)
set(WEB_EXPORTS _velmora_web_run _velmora_web_feed _velmora_web_pointer _velmora_web_wheel _velmora_web_screen
                _zorvel_web_svg _zorvel_web_fault _malloc _free)
# The page's conversions run in a worker of their own, with the print program's SVG.
list(APPEND WEB_EXPORTS _velmora_web_convert _zorvel_web_svg_file _velmora_web_conversions)
string(REPLACE ";" "," WEB_EXPORTS "${WEB_EXPORTS}")
target_link_options(velmora PRIVATE
  -O2 --no-entry -sENVIRONMENT=web,worker -sALLOW_MEMORY_GROWTH=1
  # The page's security policy allows no eval.
  -sDYNAMIC_EXECUTION=0
  # Waiting for input sleeps in the page instead of blocking it.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=131072
  # These never wait for input, but call through pointers (the allocator's
  # new-handler, the backend's cursor calls), which would make every caller
  # ready to sleep and slow: drawing and the undo history among them.
  "-sASYNCIFY_REMOVE=['operator.new(unsigned.long)','operator.new[](unsigned.long)','mplus_mouse_show()','mplus_mouse_hide()','mplus_mouse_move(int?.int)']"
  -sEXPORTED_FUNCTIONS=${WEB_EXPORTS}
  "-sEXPORTED_RUNTIME_METHODS=ccall,FS,UTF8ToString,stringToUTF8,lengthBytesUTF8,stackSave,stackRestore"
  -lidbfs.js
  --preload-file ${CMAKE_SOURCE_DIR}/library@/library)
set_target_properties(velmora PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${VELMORA_WEB_OUT})
file(GLOB_RECURSE WEB_LIBRARY CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/library/*)
set_property(TARGET velmora APPEND PROPERTY LINK_DEPENDS ${WEB_LIBRARY})

# The page itself, copied beside what it loads; the service worker is
# written with the build's version and the list of the page's files.
file(GLOB WEB_PAGE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/*.js
                                     ${CMAKE_SOURCE_DIR}/web/*.css
                                     ${CMAKE_SOURCE_DIR}/web/*.webmanifest)
list(REMOVE_ITEM WEB_PAGE ${CMAKE_SOURCE_DIR}/web/service-worker.js)
# The icon of the page and of the installed app.
list(APPEND WEB_PAGE ${CMAKE_SOURCE_DIR}/packaging/icons/velmora.svg)
set(WEB_PAGE_OUT)
set(WEB_PAGE_NAMES velmora.js velmora.wasm velmora.data)
foreach(f ${WEB_PAGE})
  get_filename_component(name ${f} NAME)
  add_custom_command(OUTPUT ${VELMORA_WEB_OUT}/${name}
                     COMMAND ${CMAKE_COMMAND} -E copy ${f} ${VELMORA_WEB_OUT}/${name} DEPENDS ${f})
  list(APPEND WEB_PAGE_OUT ${VELMORA_WEB_OUT}/${name})
  list(APPEND WEB_PAGE_NAMES ${name})
endforeach()
list(SORT WEB_PAGE_NAMES)
string(REPLACE ";" "," WEB_PAGE_LIST "${WEB_PAGE_NAMES}")
add_custom_command(OUTPUT ${VELMORA_WEB_OUT}/service-worker.js ${VELMORA_WEB_OUT}/page-files.txt
                   COMMAND ${CMAKE_COMMAND} -DOUT=${VELMORA_WEB_OUT} -DSOURCE=${CMAKE_SOURCE_DIR}/web/service-worker.js
                           -DFILES=${WEB_PAGE_LIST} -P ${CMAKE_SOURCE_DIR}/web/stamp_page.cmake
                   DEPENDS velmora ${WEB_PAGE_OUT} ${CMAKE_SOURCE_DIR}/web/service-worker.js
                           ${CMAKE_SOURCE_DIR}/web/stamp_page.cmake)
add_custom_target(web_page ALL DEPENDS ${WEB_PAGE_OUT} ${VELMORA_WEB_OUT}/service-worker.js
                                       ${VELMORA_WEB_OUT}/page-files.txt)
