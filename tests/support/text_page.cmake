# Synthetic printed pages for the skew tests.
add_library(kvtest_textpage STATIC ${CMAKE_CURRENT_LIST_DIR}/TextPage.cpp ${CMAKE_CURRENT_LIST_DIR}/TextPage.h)
target_include_directories(kvtest_textpage PUBLIC ${CMAKE_CURRENT_LIST_DIR})
