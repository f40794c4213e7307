# kv-detect: a flatbed preview through the libraries' DTR_* exports, linked
# as kvdip is (portability objects inside, libkvdtr before libkvdtr2 inside
# --no-as-needed, kvdip's dynamic list), so that the first-generation
# binding finds libkvdtr's IPC_* entry points by name.
add_executable(kv-detect ${CMAKE_CURRENT_LIST_DIR}/kv_detect.cpp)
target_include_directories(kv-detect PRIVATE ${PROJECT_SOURCE_DIR}/dtr ${PROJECT_SOURCE_DIR}/dtr/records
  ${PROJECT_SOURCE_DIR}/analysis/model ${PROJECT_SOURCE_DIR}/unix)
target_link_libraries(kv-detect PRIVATE kvtest_preview kvdip_client kvwin
  -Wl,--no-as-needed kvdtr kvdtr2 -Wl,--as-needed)
target_link_options(kv-detect PRIVATE -Wl,--dynamic-list=${PROJECT_SOURCE_DIR}/service/kvdip.dynlist)
# The drawn preview holds two photos turned 8 and -15 degrees.
add_test(NAME kv_detect_drawn_preview COMMAND kv-detect ${CMAKE_CURRENT_BINARY_DIR}/kv-detect-drawn.ppm)
set_tests_properties(kv_detect_drawn_preview PROPERTIES
  PASS_REGULAR_EXPRESSION "page type 1 \\(photos\\), 2 area\\(s\\).*turned 8\\.[0-4][0-9] degrees.*turned -1[45]\\.[0-9]+ degrees")
