#pragma once

#include <cstdint>

namespace mirovox {
class AudioEngine;
}

namespace mirovox::signalling {

inline constexpr double kNecodeZeroTone = 1945.0;  // Hz: a 0 bit, the preamble, the closing bit
inline constexpr double kNecodeOneTone = 2150.0;   // Hz: a 1 bit, the frame markers
inline constexpr double kNecodeBitMs = 10.0;
inline constexpr double kNecodeMarkerMs = 40.0;
inline constexpr double kNecodePreambleMs = 660.0;
inline constexpr double kNecodeAckToneMs = 1000.0;
inline constexpr int32_t kNecodeMaxCallNumber = 999999;

// Renders and plays the NECODE call of a call number (called ID x 100 +
// calling ID): the preamble, then three identical frames of a marker, the
// six decimal digits as four bits each (most significant first), a marker
// and a closing bit. A number outside 0..999,999 is clamped to the nearer
// end, so the six digits always say what was sent.
// Takes the engine's buffer guard for the whole call: the caller must not
// hold it.
void sendNecode(AudioEngine& engine, int32_t n);

// Renders and plays the NECODE acknowledgement: 660 ms of the 0 tone, then
// 1000 ms of the 1 tone. Takes the buffer guard like sendNecode.
void SendNecodeAcknowledge(AudioEngine& engine);

}  // namespace mirovox::signalling
