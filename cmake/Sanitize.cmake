# AddressSanitizer and UndefinedBehaviorSanitizer for every target. Any report ends the program
# with a failure, so a test that triggers one fails.
set(TARNWICK_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all)
add_compile_options(${TARNWICK_SANITIZER_FLAGS} -fno-omit-frame-pointer)
add_link_options(${TARNWICK_SANITIZER_FLAGS})
# Keep the sanitized build quick to run even as a Debug build, and keep asserts on in any case.
add_compile_options($<$<CONFIG:Debug>:-O1>)
add_compile_options(-UNDEBUG)

# The run-time options live in the programs, so a test run directly fails the same way as under
# ctest; ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS still override them.
add_library(tarnwick_sanitizer_options OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer_options.cpp)
link_libraries(tarnwick_sanitizer_options)
