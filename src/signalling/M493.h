#pragma once

#include <array>
#include <cstdint>

// The symbols of a CODAN selective call and their 10-bit code words, as
// ITU-R Recommendation M.493 builds them. Plain constexpr data, shared by the
// encoder and its tests.
namespace mirovox::signalling::m493 {

// Phasing sequence: the DX symbol 125 in every other place, the RX symbols
// 109 down to 104 between them.
inline constexpr int32_t kPhasingDx = 125;
inline constexpr std::array<int32_t, 6> kPhasingRx = {109, 108, 107, 106, 105, 104};

// Format specifier of a selective call: opens the message and fills its
// first places.
inline constexpr int32_t kFormatSelective = 120;
// End of sequence: closes the message.
inline constexpr int32_t kEndOfSequence = 117;

// Category symbols by the CODAN category index: "Routine", "Business",
// "Safety", "Urgent", "Distress".
inline constexpr std::array<int32_t, 5> kCategorySymbols = {100, 106, 108, 110, 112};

// The category symbol of a category index; an index outside 0..4 gives the
// symbol of "Routine".
constexpr int32_t CategorySymbol(int32_t index) {
  return index >= 0 && index < static_cast<int32_t>(kCategorySymbols.size())
             ? kCategorySymbols[static_cast<std::size_t>(index)]
             : kCategorySymbols[0];
}

inline constexpr int kInformationBits = 7;
inline constexpr int kCheckBits = 3;
inline constexpr int kCodeWordBits = kInformationBits + kCheckBits;

// The number of 0 bits among the seven information bits of a symbol.
constexpr int32_t ZeroCount(int32_t symbol) {
  int32_t zeros = 0;
  for (int i = 0; i < kInformationBits; ++i) {
    if (((symbol >> i) & 1) == 0) ++zeros;
  }
  return zeros;
}

// The code word of a symbol, bit by bit in the order sent: bits 0 to 6 of
// the symbol, least significant first, then the zero count as three bits,
// most significant first.
constexpr std::array<int, kCodeWordBits> CodeWordBits(int32_t symbol) {
  std::array<int, kCodeWordBits> bits{};
  for (int i = 0; i < kInformationBits; ++i) bits[static_cast<std::size_t>(i)] = (symbol >> i) & 1;
  const int32_t zeros = ZeroCount(symbol);
  for (int i = 0; i < kCheckBits; ++i) {
    bits[static_cast<std::size_t>(kInformationBits + i)] = (zeros >> (kCheckBits - 1 - i)) & 1;
  }
  return bits;
}

// The dot pattern before the phasing sequence: this many (0, 1) pairs.
inline constexpr int kDotPairs = 300;
// The message after the phasing sequence, in symbols.
inline constexpr int kMessageSymbols = 18;

}  // namespace mirovox::signalling::m493
