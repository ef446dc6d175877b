# Builds WASI modules with Debian's clang 14, wasi-libc and libc++ for
# wasm32-wasi (headers and libraries in the multiarch folders, no sysroot).
# No threads and no C++ exceptions there; the modules run under node
# (scripts/wasm-run.mjs).
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# Platform/WASI.cmake beside this file.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# GNU ar cannot index WebAssembly objects, and wasm-ld links no archive
# without an index.
set(CMAKE_AR llvm-ar-14)
set(CMAKE_RANLIB llvm-ranlib-14)
# SIMD (what SSE2 does natively: the code comparisons of threats.cpp) and
# bulk memory (memset and memcpy as one instruction): node 16.4 and later
# have both. clang runs wasm-opt -O3 on each module when binaryen is there.
# One thread: thread-local data (errno) is plain data, which is what
# local-exec gives; clang 14 supports no other model here.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -msimd128 -mbulk-memory -ftls-model=local-exec")
# The search recurses deeper than wasm-ld's default 64 KiB stack allows:
# 8 MiB, as a native main thread has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-z,stack-size=8388608")

set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Run the modules (the bench signature test) under node.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH source_dir)
set(CMAKE_CROSSCOMPILING_EMULATOR node ${source_dir}/scripts/wasm-run.mjs)
