// Compiled with g++ -m16 when the build is configured: the DOS player
// needs these headers for 16-bit code.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
