// How computed numbers become whole ones wherever the station's arithmetic
// turns them into an index, a pixel, a row, a column or a colour.
#pragma once

namespace wx {

// Nearest whole number, halves to the even neighbour; NaN reads 0 and
// magnitudes beyond a billion stop there, so no caller meets an undefined cast.
int roundHalfEven(float value);

}  // namespace wx
