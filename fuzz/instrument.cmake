# The whole tree is built for the fuzzer: coverage for it to follow in every layer, and the
# address and undefined-behaviour checks that turn a silent fault into a finding.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "GLIMTOK_FUZZ needs clang: configure with CXX=clang++")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
