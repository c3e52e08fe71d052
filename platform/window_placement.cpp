/*
 * Works out window positions from sizes alone, treating the horizontal and vertical axes
 * separately.
 */
#include "platform/window_placement.h"

#include <algorithm>

namespace quenlor {

namespace {

int PlaceAlong(int wanted, int size, int areaStart, int areaSize) {
    const int fitting = std::min(wanted, areaStart + areaSize - size);
    // The start bound comes last and so wins: in an area 0 to 1000, size 300 wanted at 900 lands
    // at 700, size 1200 at 0.
    return std::max(fitting, areaStart);
}

}  // namespace

ScreenPoint PlaceOnScreen(ScreenPoint wanted, int width, int height, const ScreenArea& available) {
    return {PlaceAlong(wanted.x, width, available.left, available.width),
            PlaceAlong(wanted.y, height, available.top, available.height)};
}

ScreenPoint PlaceDialog(int width, int height, const ScreenArea& available) {
    return {available.left + (available.width - width) / 2, available.top + (available.height - height) / 3};
}

}  // namespace quenlor
