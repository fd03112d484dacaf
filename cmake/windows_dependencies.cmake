# What a MinGW build takes from Debian besides the sysroot's zlib: GoogleTest
# built from the sources of the googletest package with the same toolchain,
# and the headers of CLI11 and nlohmann-json exposed alone (the host's include
# folder holds glibc headers that would shadow MinGW's).
set(VASTOR_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(VASTOR_CLI11_INCLUDE /usr/include/CLI CACHE PATH "CLI11's header folder")
set(VASTOR_NLOHMANN_JSON_INCLUDE /usr/include/nlohmann CACHE PATH "nlohmann-json's header folder")

if(BUILD_TESTING)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${VASTOR_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # GoogleTest's own warnings are not ours to mend.
  foreach(target gtest gtest_main gmock gmock_main)
    target_compile_options(${target} PRIVATE -w)
    if(NOT TARGET GTest::${target})
      add_library(GTest::${target} ALIAS ${target})
    endif()
  endforeach()
endif()

file(COPY ${VASTOR_CLI11_INCLUDE}/ DESTINATION ${CMAKE_BINARY_DIR}/include/CLI)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
                                              ${CMAKE_BINARY_DIR}/include)

file(COPY ${VASTOR_NLOHMANN_JSON_INCLUDE}/ DESTINATION ${CMAKE_BINARY_DIR}/include/nlohmann)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
                                                              ${CMAKE_BINARY_DIR}/include)
