#pragma once

// VELQ_NONBLOCKING marks a function the audio thread calls. Where clang can check it
// (clang 20 on, [[clang::nonblocking]]) the build proves at compile time that the function
// neither allocates nor locks nor blocks, nor calls anything that might
// (cmake/VelqNonblockingCheck.cmake turns a finding into an error). Other compilers see
// nothing.
#if defined(__clang__) && defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::nonblocking)
#define VELQ_NONBLOCKING [[clang::nonblocking]]
#endif
#endif
#ifndef VELQ_NONBLOCKING
#define VELQ_NONBLOCKING
#endif
