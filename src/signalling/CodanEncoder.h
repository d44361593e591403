#pragma once

#include <array>
#include <cstdint>

#include "audio/BufferGuard.h"
#include "signalling/M493.h"

namespace mirovox {
class AudioEngine;
}

namespace mirovox::signalling {

// The parameters of one CODAN call, taken when "Send" is pressed, so later
// edits in the window do not change a call that is waiting for its turn.
struct CodanCall {
  double centerFreq = 0.0;    // Hz; the 1 tone is 85 Hz above, the 0 tone 85 Hz below
  int32_t callAddress = 0;    // called station, 0..9999
  int32_t ourAddress = 0;     // own station, 0..9999
  int32_t callFormat = 0;     // category index 0..4 ("Routine" .. "Distress")
};

// The two keying tones of a call in Hz. They refer to storage the caller
// owns (the main window's codan1Tone and codan0Tone), which the whole-call
// renderer sets at the start of each call and every bit reads.
struct CodanTones {
  double& one;   // tone of a 1 bit
  double& zero;  // tone of a 0 bit
};

inline constexpr double kCodanShift = 85.0;    // Hz either side of the centre
inline constexpr double kCodanBitMs = 10.0;    // 100 baud
inline constexpr int32_t kCodanMaxAddress = 9999;

// An address brought into 0..9999: the call has room for two halves of
// 0..99 each, so anything else is clamped to the nearer end.
int32_t ClampCodanAddress(int32_t address);

// The 18 symbols of the message of a call, in the order sent. Addresses
// outside 0..9999 are clamped; a category index outside 0..4 gives
// "Routine".
std::array<int32_t, m493::kMessageSymbols> CodanMessage(const CodanCall& call);

// The functions below append to the engine's sample buffer and assume the
// caller holds it (BufferHold) for the whole call.

// Appends the code word of one symbol: ten bits of 10 ms each.
void SendCCIR493(AudioEngine& engine, const CodanTones& tones, int32_t symbol);

// Appends the dot pattern (300 pairs of a 0 bit and a 1 bit) and the
// phasing sequence (125 alternating with 109 down to 104).
void send_ccir493_start_call(AudioEngine& engine, const CodanTones& tones);

// Renders and plays one whole call: waits for the ticket's turn for the
// sample buffer, then sets the tones from the centre frequency, appends the
// dot pattern, phasing and message after whatever the buffer holds, and
// plays the buffer. Holds the buffer from the first bit through the play.
void DoCodanMirovox(AudioEngine& engine, const CodanCall& call, const CodanTones& tones, BufferTicket ticket);

}  // namespace mirovox::signalling
