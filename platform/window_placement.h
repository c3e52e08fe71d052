#pragma once

// Where a window opens so that it fits on its screen.

namespace quenlor {

struct ScreenPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

struct ScreenArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Where a window of the given outer size opens when it asks for `wanted`: there, when the whole
// window fits in the screen's available area; otherwise moved the least needed to fit. A window
// larger than the area keeps its top-left corner on it, so the first controls stay reachable.
ScreenPoint PlaceOnScreen(ScreenPoint wanted, int width, int height, const ScreenArea& available);

// Where the open-file dialog of the given outer size opens: centred horizontally on the screen's
// available area, with one third of the free height above it and two thirds below.
ScreenPoint PlaceDialog(int width, int height, const ScreenArea& available);

}  // namespace quenlor
