# Brings the site up to date with the page's sources before the browser tests use it.
# Where the web build was never configured there is nothing to rebuild: the tests then
# say for themselves that the site is missing.
if(NOT EXISTS "${WEB_BUILD}/CMakeCache.txt")
  message(STATUS "no web build in ${WEB_BUILD}; the site is used as it is")
  return()
endif()
# Through the preset, which gives the build the environment that Emscripten needs.
execute_process(COMMAND "${CMAKE_COMMAND}" --build --preset web --target glimtok_site
                WORKING_DIRECTORY "${SOURCE}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the site in ${WEB_BUILD} could not be rebuilt")
endif()
