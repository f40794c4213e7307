# The typical standard of film-area recognition (CTypicalStandard): holder
# from printed marks, holder holes and windows, and CFAR's hand-over to it
# (TypicalFAR.cpp). Part of kvfar, the film-area code both detection
# libraries build; it reads the parameter store through CScannerInfo, whose
# variant each library links. Included from analysis/film/CMakeLists.txt.
target_sources(kvfar PRIVATE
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
