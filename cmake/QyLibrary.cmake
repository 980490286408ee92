# qy_library(<target> DIR <folder> [LIBS <targets...>])
# One static library per source folder; files are picked up from the folder itself.
function(qy_library target)
  cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h ${ARG_DIR}/*.ui ${ARG_DIR}/*.qrc)
  list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# qy_test(<target> DIR <folder> LIBS <targets...> [ALONE <gtest filter>] [HEAVY <gtest filter>])
# One GoogleTest program per test folder, run through CTest. The tests that ALONE matches run with no
# other test beside them (they start the built programs and wait on the browser engine); those that
# HEAVY matches load the machine (kills, injected faults) and run one at a time (lock "qy_heavy"), as do
# the fuzz targets. "*" takes the whole program.
function(qy_test target)
  cmake_parse_arguments(ARG "" "DIR;ALONE;HEAVY" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} qy_testsupport GTest::gtest GTest::gmock)
  set(env "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu;QY_TEST_DATA=${QY_DATA_BUILD_DIR};QY_BIN_DIR=${CMAKE_BINARY_DIR}/bin;QTWEBENGINE_DISABLE_SANDBOX=1")
  set(props_ALONE RUN_SERIAL TRUE)
  set(props_HEAVY RESOURCE_LOCK qy_heavy)
  set(taken "")
  foreach(kind ALONE HEAVY)
    if(ARG_${kind})
      gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_FILTER "${ARG_${kind}}"
        PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300 ${props_${kind}})
      list(APPEND taken "${ARG_${kind}}")
    endif()
  endforeach()
  if("*" IN_LIST taken)
    return()
  endif()
  set(rest "")
  if(taken)
    list(JOIN taken ":" rest)
    set(rest TEST_FILTER "-${rest}")
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    ${rest}
    PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()
