// How numbers look on the screen and on paper: the number form with its sign
// blank and trailing blank, and the formatted numeric field ("####", "##")
// with its overflow form.
#pragma once

#include <cstdint>
#include <string>

namespace quotaman {

// " 10 ", "-3 ", " 2.5 ", " .5 ", " 5.000000074505806E-002 ": the sign position
// (a blank or "-"), the digits of the stored single-precision value, a blank.
std::string numberForm(float value);

// The value right-aligned in `width` positions ("####" is width 4), or the
// overflow form "%" + number form without its sign blank when it does not fit.
std::string formattedField(int width, float value);

// The same two texts by the one rule that serves every value: the exact
// stored value rounded to 16 significant digits. numberForm and
// formattedField take a shorter way for whole numbers; these stay for the
// other values and for checking that the shorter way gives the same text.
std::string generalNumberForm(float value);
std::string generalFormattedField(int width, float value);

// x rounded to the nearest whole number, a half to the even one, as the
// processor rounds by default (nearbyint), for 0 <= x < 2^62. Done here in
// integers: the program makes no other call into the maths library, whose
// pages the run would otherwise map for this one.
std::int64_t nearestWhole(double x);

}  // namespace quotaman
