# Transparency-unit previews with known geometry for the film analyses.
add_library(kvtest_film STATIC ${CMAKE_CURRENT_LIST_DIR}/FilmKit.cpp ${CMAKE_CURRENT_LIST_DIR}/FilmKit.h)
target_include_directories(kvtest_film PUBLIC ${CMAKE_CURRENT_LIST_DIR})
