# The simulated scanner and the kvci test frontend for the plug-in tests.
add_library(kvtest_sim STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SimScanner.cpp ${CMAKE_CURRENT_LIST_DIR}/SimScanner.h
  ${CMAKE_CURRENT_LIST_DIR}/KvciFrontend.cpp ${CMAKE_CURRENT_LIST_DIR}/KvciFrontend.h)
target_include_directories(kvtest_sim PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kvtest_sim PUBLIC ${CMAKE_DL_LIBS})
