// The text page: the closing page in 80 x 25 colour text mode.
#pragma once

namespace placard {

struct Presentation;

void showTextPage(Presentation &p);
void hideTextCursor(Presentation &p);
void restoreTextCursor(Presentation &p);

} // namespace placard
