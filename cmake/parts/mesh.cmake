# Mesh control and child processes: the worker thread of the mesh commands needs the thread library
# (part of libc on current glibc, named here for older ones and other systems).
find_package(Threads REQUIRED)
target_link_libraries(velmora_core PUBLIC Threads::Threads)
