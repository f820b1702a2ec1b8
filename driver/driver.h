// The program driver: the whole presentation from the own file's Package to
// the return to text mode.
#pragma once

#include <cstdint>

namespace placard {

struct Presentation;

// Runs the presentation once. Ends through the console's endProgram (exit
// status 0 at the normal end, 1 after the unsupported-mode report).
void runPresentation(Presentation &p);

[[noreturn]] void reportUnsupportedMode(Presentation &p);

constexpr int UNSUPPORTED_MODE_STATUS = 1;

} // namespace placard
