# clang for WebAssembly with Debian's WASI libc and libc++ (installed under
# /usr); programs run under Node's WASI. C++ exceptions do not exist there.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_FLAGS_INIT "--sysroot=/usr -fno-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "--sysroot=/usr")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# The flag is needed by Node 18 (Debian's own) and accepted by later ones.
set(CMAKE_CROSSCOMPILING_EMULATOR node --experimental-wasi-unstable-preview1
    ${CMAKE_CURRENT_LIST_DIR}/../tests/cross/run-wasi.mjs)
# GNU ar cannot index WebAssembly objects (wasm-ld then refuses the archive);
# LLVM's archiver of the same version as clang can.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpversion OUTPUT_VARIABLE _kl_clang_version
                OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX MATCH "^[0-9]+" _kl_clang_major "${_kl_clang_version}")
find_program(CMAKE_AR NAMES llvm-ar-${_kl_clang_major} llvm-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib-${_kl_clang_major} llvm-ranlib REQUIRED)
