# The typical standard of film-area recognition (CTypicalStandard): holder
# from printed marks, holder holes and windows, and CFAR's hand-over to it.
# Common code of both detection libraries; it reads the parameter store
# through CScannerInfo, whose variant each library links. Included from analysis/CMakeLists.txt.
add_library(kvfilm_typical OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/CTypicalStandard.h
  ${CMAKE_CURRENT_LIST_DIR}/TypicalItems.h
  ${CMAKE_CURRENT_LIST_DIR}/CTypicalStandard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CTypicalStandardMarks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CTypicalStandardLabels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CTypicalStandardHolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CTypicalStandardHoles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CTypicalStandardGrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CTypicalStandardWindows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TypicalFAR.cpp)
target_include_directories(kvfilm_typical PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# CFAR's hand-over (TypicalFAR.cpp) needs CFAR's surface.
target_link_libraries(kvfilm_typical PUBLIC kvfar kvanalysis_common)
set_target_properties(kvfilm_typical PROPERTIES
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON POSITION_INDEPENDENT_CODE ON)
