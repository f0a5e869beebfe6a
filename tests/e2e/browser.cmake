# The station in a web browser as scripts/run serves it without a display,
# operated through the page by headless Chromium. It runs scripts/run itself
# (told not to build), with a run folder of its own in this tree.
get_filename_component(vyr_build_root "${VYR_WIN_BUILD_DIR}" DIRECTORY)
add_test(NAME e2e_browser_view
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/browser_view_test.py
                 --source-dir ${CMAKE_SOURCE_DIR} --build-dir ${vyr_build_root}
                 --out ${CMAKE_CURRENT_BINARY_DIR}/browser-view)
set_tests_properties(e2e_browser_view PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 300)
