# The WASI platform, which CMake 3.25 does not know: modules named *.wasm,
# and WASI set for the project's if()s, as later CMake versions set it.
set(WASI 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
