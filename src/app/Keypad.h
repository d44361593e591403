#pragma once

#include <array>
#include <cstdint>

#include "signalling/ToneTables.h"

namespace mirovox::keypad {

// The sixteen tone keys of the main window lie on a grid of four rows and
// four columns. Here they are row by row from the top, left to right within
// a row: read so, the default captions run 1 2 3 A, 4 5 6 B, 7 8 9 C,
// E 0 F D, and in ICAO mode the letters run A to S, so they follow the grid,
// not the key index.
inline constexpr int32_t kColumns = 4;
inline constexpr std::array<int32_t, signalling::kKeyCount> kKeysByGrid = {1, 2, 3, 10, 4, 5, 6, 11,
                                                                           7, 8, 9, 12, 14, 0, 15, 13};
static_assert(kKeysByGrid.size() == signalling::kIcaoLetters.size());

// The default caption of each key, by key index.
inline constexpr std::array<const char*, signalling::kKeyCount> kDefaultCaptions = {
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"};

}  // namespace mirovox::keypad
