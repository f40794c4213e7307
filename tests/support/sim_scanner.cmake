# The simulated scanner and the kvci test frontend for the plug-in tests.
add_library(kvtest_sim STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SimScanner.cpp ${CMAKE_CURRENT_LIST_DIR}/SimScanner.h
  ${CMAKE_CURRENT_LIST_DIR}/KvciFrontend.cpp ${CMAKE_CURRENT_LIST_DIR}/KvciFrontend.h)
target_include_directories(kvtest_sim PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kvtest_sim PUBLIC ${CMAKE_DL_LIBS})

# kv-sim-scan: one simulated duplex sheet through the QL-310 plug-in, both
# sides written as PNM.
add_executable(kv-sim-scan ${CMAKE_CURRENT_LIST_DIR}/kv_sim_scan.cpp)
target_link_libraries(kv-sim-scan PRIVATE kvtest_sim)
target_compile_definitions(kv-sim-scan PRIVATE KV_DEFAULT_PLUGIN="$<TARGET_FILE:kvci-interpreter-ql-310>")
add_dependencies(kv-sim-scan kvci-interpreter-ql-310)
