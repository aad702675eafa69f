# Widget tests of the Clockrates, Timings and Voltages pages.
sorvane_widget_test(tabs_test ${CMAKE_CURRENT_LIST_DIR}/tabs_test.cpp ${CMAKE_CURRENT_LIST_DIR}/fakehost.h)
