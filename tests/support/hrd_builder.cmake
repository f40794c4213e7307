# Hardware-data files for the analysis tests, written field by field from
# the file's layout table.
add_library(kvtest_hrd STATIC ${CMAKE_CURRENT_LIST_DIR}/HrdFileBuilder.cpp ${CMAKE_CURRENT_LIST_DIR}/HrdFileBuilder.h)
target_include_directories(kvtest_hrd PUBLIC ${CMAKE_CURRENT_LIST_DIR})
