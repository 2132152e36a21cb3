# The web page: vantor.js and vantor.wasm (the viewer's code, built by emscripten) and
# index.html (the page, with its script written in), in VANTOR_WEB_OUT and nothing else there.
set(VANTOR_WEB_OUT ${CMAKE_BINARY_DIR}/page CACHE PATH "Folder the web page is written to")
set(web_dir ${PROJECT_SOURCE_DIR}/web)

add_executable(vantor-web ${PROJECT_SOURCE_DIR}/src/app/main_web.cpp)
target_link_libraries(vantor-web PRIVATE vantor_app vantor_platform_web)
vantor_warnings(vantor-web)
set_target_properties(vantor-web PROPERTIES OUTPUT_NAME vantor SUFFIX .js
                                            RUNTIME_OUTPUT_DIRECTORY ${VANTOR_WEB_OUT})

# The viewer's loop waits for the page's events and for the 60 Hz tick as on the desktop; the
# waits suspend it (asyncify) and give the browser back. Only the functions that are on the
# stack during a wait are instrumented: the rest runs at full speed.
set(web_suspending
    "vantor_run"
    "vantor::RunViewer*"
    "vantor::(anonymous namespace)::RunMainLoop*"
    "vantor::(anonymous namespace)::DrawFrame*"
    "vantor::DrawViewerFrame*"
    "vantor::TFramePacer::WaitTick*"
    "vantor::(anonymous namespace)::TWebLayer::Flip*")
list(JOIN web_suspending "','" web_suspending_list)
set(web_exports
    _vantor_setup _vantor_clear_game _vantor_read_game _vantor_levels _vantor_level_path
    _vantor_run _vantor_running _vantor_push _vantor_push_drop _vantor_state _vantor_bindings _malloc _free)
list(JOIN web_exports "','" web_exports_list)
target_link_options(vantor-web PRIVATE
  "SHELL:-s MODULARIZE=1" "SHELL:-s EXPORT_NAME=VantorModule"
  "SHELL:-s ENVIRONMENT=web,node"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1" "SHELL:-s INITIAL_MEMORY=33554432"
  "SHELL:-s ASYNCIFY=1" "SHELL:-s ASYNCIFY_IGNORE_INDIRECT=1"
  "SHELL:-s ASYNCIFY_IMPORTS=['vantor_page_wait']"
  "SHELL:-s ASYNCIFY_ADD=['${web_suspending_list}']"
  "SHELL:-s EXPORTED_FUNCTIONS=['${web_exports_list}']"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=['FS','ccall','UTF8ToString','stringToUTF8','lengthBytesUTF8']"
  "SHELL:--js-library ${web_dir}/library.js")
set_property(TARGET vantor-web APPEND PROPERTY LINK_DEPENDS ${web_dir}/library.js)

# The page: index.html with page.js written into it, so that the folder holds one script.
add_custom_command(OUTPUT ${VANTOR_WEB_OUT}/index.html
  COMMAND ${CMAKE_COMMAND} -DIN=${web_dir}/index.html -DSCRIPT=${web_dir}/page.js
          -DOUT=${VANTOR_WEB_OUT}/index.html -P ${web_dir}/inline.cmake
  DEPENDS ${web_dir}/index.html ${web_dir}/page.js ${web_dir}/inline.cmake
  COMMENT "Writing the web page")
add_custom_target(web-page ALL DEPENDS ${VANTOR_WEB_OUT}/index.html)
add_dependencies(vantor-web web-page)
