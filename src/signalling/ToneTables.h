#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace mirovox::signalling {

// Key indices: 0-9 are the digit keys, 10-15 the letter keys A-F. A space in
// a tone string is the pause; key E doubles as the repeat tone that stands in
// for a key sent twice in a row.
inline constexpr int32_t kKeyCount = 16;
inline constexpr int32_t kPauseKey = -1;
inline constexpr int32_t kRepeatKey = 14;

// The silence after every key, in ms.
inline constexpr double kKeyGapMs = 4.0;

// Positions in the tone-system popup.
inline constexpr int32_t kDtmfSystem = 0;
inline constexpr int32_t kFirstSequentialSystem = 1;
inline constexpr int32_t kLastSequentialSystem = 16;
inline constexpr int32_t kIcaoSystem = 17;

// The popup's items, in order.
inline constexpr std::array<std::string_view, 18> kToneSystemNames = {
    "DTMF",  "CCIR1", "CCIR7", "PCCIR", "EIA",   "EEA",   "CCITT", "NATEL",  "EURO",
    "VDEW",  "MODAT", "ZVEI1", "ZVEI2", "ZVEI3", "PZVEI", "DZVEI", "PDZVEI", "ICAO",
};

// One sequential-tone system: its tone length and its tone for each key.
struct SequentialToneSystem {
  std::string_view name;
  int32_t toneLengthMs;
  std::array<int32_t, kKeyCount> frequencies;  // Hz, by key index
};

// The sixteen sequential-tone systems, popup position 1 first. The values
// stand as the systems define them, also where neighbours differ by a hertz
// (CCITT key 6 is 1335 Hz, PDZVEI keys B and D are 886 and 856 Hz); 10 Hz is
// a real tone, not silence.
inline constexpr std::array<SequentialToneSystem, 16> kSequentialToneSystems = {{
    //                  0     1     2     3     4     5     6     7     8     9     A     B     C     D     E     F
    {"CCIR1", 100, {1981, 1124, 1197, 1275, 1358, 1446, 1540, 1640, 1747, 1860, 2400, 930, 2247, 991, 2110, 1055}},
    {"CCIR7", 70, {1981, 1124, 1197, 1275, 1358, 1446, 1540, 1640, 1747, 1860, 2400, 930, 2247, 991, 2110, 1055}},
    {"PCCIR", 100, {1981, 1124, 1197, 1275, 1358, 1446, 1540, 1640, 1747, 1860, 1050, 930, 2400, 991, 2110, 1055}},
    {"EIA", 33, {600, 741, 882, 1023, 1164, 1305, 1446, 1587, 1728, 1869, 2151, 2435, 2010, 2295, 459, 1091}},
    {"EEA", 40, {1981, 1124, 1197, 1275, 1358, 1446, 1540, 1640, 1747, 1860, 1055, 930, 2400, 991, 2110, 2247}},
    {"CCITT", 100, {400, 697, 770, 852, 941, 1209, 1335, 1477, 1633, 1800, 1900, 2000, 2100, 2200, 2300, 10}},
    {"NATEL", 70, {1633, 631, 697, 770, 852, 941, 1040, 1209, 1336, 1477, 1995, 571, 2205, 2437, 1805, 2694}},
    {"EURO", 100, {980, 903, 833, 767, 707, 652, 601, 554, 511, 471, 10, 10, 10, 10, 1063, 10}},
    {"VDEW", 100, {2280, 370, 450, 550, 675, 825, 1010, 1240, 1520, 1860, 2000, 2100, 2200, 2300, 2400, 10}},
    {"MODAT", 100, {637, 787, 937, 1087, 1237, 1387, 1537, 1687, 1837, 1987, 10, 10, 10, 10, 487, 10}},
    {"ZVEI1", 70, {2400, 1060, 1160, 1270, 1400, 1530, 1670, 1830, 2000, 2200, 2800, 810, 970, 885, 2600, 680}},
    {"ZVEI2", 70, {2400, 1060, 1160, 1270, 1400, 1530, 1670, 1830, 2000, 2200, 885, 810, 740, 680, 970, 2600}},
    {"ZVEI3", 70, {2200, 970, 1060, 1160, 1270, 1400, 1530, 1670, 1830, 2000, 885, 10, 10, 10, 2400, 10}},
    {"PZVEI", 70, {2400, 1060, 1160, 1270, 1400, 1530, 1670, 1830, 2000, 2200, 970, 810, 2800, 885, 2600, 680}},
    {"DZVEI", 70, {2200, 970, 1060, 1160, 1270, 1400, 1530, 1670, 1830, 2000, 825, 740, 2600, 885, 2400, 680}},
    {"PDZVEI", 70, {2200, 970, 1060, 1160, 1270, 1400, 1530, 1670, 1830, 2000, 825, 886, 2600, 856, 2400, 10}},
}};

// A tone-system index outside DTMF and the sequential systems (ICAO, or no
// selection) sends the CCIR1 tones at this length.
inline constexpr int32_t kDefaultToneLengthMs = 100;
inline constexpr const SequentialToneSystem& kDefaultToneRow = kSequentialToneSystems[0];

// The row a tone-system index sends: its own for 1-16, the default otherwise.
constexpr const SequentialToneSystem* SequentialSystemAt(int32_t toneSystemIndex) {
  if (toneSystemIndex < kFirstSequentialSystem || toneSystemIndex > kLastSequentialSystem) return nullptr;
  return &kSequentialToneSystems[static_cast<std::size_t>(toneSystemIndex - kFirstSequentialSystem)];
}

// DTMF: the low-group and high-group tone of each key on the standard grid.
// The keypad's rows are 1 2 3 A, 4 5 6 B, 7 8 9 C, E 0 F D: E and F sit where
// a telephone has star and hash, and send those pairs.
struct DtmfPair {
  double low;
  double high;
};
inline constexpr double kDtmfToneLengthMs = 100.0;
inline constexpr std::array<DtmfPair, kKeyCount> kDtmfPairs = {{
    {941.0, 1336.0},  // 0
    {697.0, 1209.0},  // 1
    {697.0, 1336.0},  // 2
    {697.0, 1477.0},  // 3
    {770.0, 1209.0},  // 4
    {770.0, 1336.0},  // 5
    {770.0, 1477.0},  // 6
    {852.0, 1209.0},  // 7
    {852.0, 1336.0},  // 8
    {852.0, 1477.0},  // 9
    {697.0, 1633.0},  // A
    {770.0, 1633.0},  // B
    {852.0, 1633.0},  // C
    {941.0, 1633.0},  // D
    {941.0, 1209.0},  // E, in the star position
    {941.0, 1477.0},  // F, in the hash position
}};

// ICAO two-tone selective calling: the sixteen letters (A to S without I, N
// and O) and their tones.
struct IcaoLetter {
  char letter;
  double frequency;  // Hz
};
inline constexpr std::array<IcaoLetter, 16> kIcaoLetters = {{
    {'A', 312.6},  {'B', 346.7},  {'C', 384.6},  {'D', 424.6},   {'E', 473.2},   {'F', 524.8},
    {'G', 582.1},  {'H', 645.7},  {'J', 716.1},  {'K', 794.3},   {'L', 881.0},   {'M', 977.2},
    {'P', 1083.9}, {'Q', 1202.3}, {'R', 1333.5}, {'S', 1479.1},
}};
inline constexpr int32_t kIcaoLettersPerCall = 4;
inline constexpr double kIcaoPairMs = 1000.0;
inline constexpr double kIcaoSilenceMs = 200.0;

namespace detail {
constexpr bool SystemNamesMatchPopup() {
  for (std::size_t i = 0; i < kSequentialToneSystems.size(); ++i)
    if (kSequentialToneSystems[i].name != kToneSystemNames[i + 1]) return false;
  return kToneSystemNames[kDtmfSystem] == "DTMF" && kToneSystemNames[kIcaoSystem] == "ICAO";
}
}  // namespace detail
static_assert(detail::SystemNamesMatchPopup(), "the systems must stand in popup order");

}  // namespace mirovox::signalling
