# The Clockrates, Timings and Voltages pages of the main window.
target_sources(sorvane_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/clocktab.h
  ${CMAKE_CURRENT_LIST_DIR}/clocktab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timingtab.h
  ${CMAKE_CURRENT_LIST_DIR}/timingtab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/voltagetab.h
  ${CMAKE_CURRENT_LIST_DIR}/voltagetab.cpp
)
