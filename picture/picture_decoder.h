// The picture decoder: loads the Package's palette and draws its
// run-length encoded rows straight onto the screen.
#pragma once

namespace placard {

struct Presentation;

void drawPicture(Presentation &p);

} // namespace placard
