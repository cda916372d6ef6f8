# ccache turns a rebuild of the JUCE modules into cache hits; the build scripts set
# CCACHE_BASEDIR and CCACHE_SLOPPINESS so that hits survive a fresh clone.
find_program(VELQ_CCACHE ccache)
if(VELQ_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_C_COMPILER_LAUNCHER "${VELQ_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${VELQ_CCACHE}")
endif()
