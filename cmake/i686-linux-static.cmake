# 32-bit x86 Linux, statically linked, built with the native compiler's
# multilib support (Debian's g++-multilib). The programs run on a 64-bit
# machine under user-mode emulation (qemu-i386 from Debian's qemu-user), so
# that the engine's 32-bit build, with its 4-byte pointers, is run and not
# only compiled. Static linking spares the emulator the 32-bit loader and
# shared libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32")
# GCC 12 warns falsely about overlapping copies inside libstdc++'s
# std::string concatenation ("a" + s + "b") when it optimises for i686
# (a known false positive of that compiler); the warning points into the
# library's own header.
set(CMAKE_CXX_FLAGS_INIT "-m32 -Wno-restrict")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")

# 64-bit libraries of this machine (the Gaviota probing library, say) must
# not be picked up: only the 32-bit multiarch folders are searched.
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)

# ctest runs the test programs through the emulator.
find_program(VIGIL_QEMU_I386 qemu-i386)
if(VIGIL_QEMU_I386)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VIGIL_QEMU_I386})
endif()
