/*
 * Renders NECODE calls and their acknowledgement as tones in the audio engine's sample buffer,
 * then plays that buffer. Each sender holds the buffer guard for the whole call, appends all its
 * segments, and only then plays the buffer.
 */
#include "signalling/NecodeEncoder.h"

#include <algorithm>

#include "audio/AudioEngine.h"
#include "platform/Yield.h"

namespace mirovox::signalling {

namespace {

void AppendFrame(AudioEngine& engine, int32_t n) {
  int32_t v = n;
  engine.AddPortAudioToneNoRamp(kNecodeOneTone, kNecodeMarkerMs, engine.rate);
  for (int digit = 0; digit < 6; ++digit) {
    // The leading digit comes off the top; the rest shifts up one place.
    const int32_t d = v / 100000;
    // For 507, the first three passes take 0 and shift v up to 507000; the fourth takes 5 and
    // leaves 70000.
    v = (v - d * 100000) * 10;
    for (int32_t weight : {8, 4, 2, 1}) {
      // Digit 5 sends the zero, one, zero and one tones, most significant bit first.
      engine.AddPortAudioToneNoRamp((d & weight) ? kNecodeOneTone : kNecodeZeroTone, kNecodeBitMs, engine.rate);
    }
    platform::Yield();
  }
  engine.AddPortAudioToneNoRamp(kNecodeOneTone, kNecodeMarkerMs, engine.rate);
  engine.AddPortAudioToneNoRamp(kNecodeZeroTone, kNecodeBitMs, engine.rate);
  platform::Yield();
}

}  // namespace

void sendNecode(AudioEngine& engine, int32_t n) {
  // Clamping keeps the number within six digits, so each digit taken off the top stays within 0 to
  // 9.
  const int32_t number = std::clamp<int32_t>(n, 0, kNecodeMaxCallNumber);
  BufferHold hold(engine.Guard());
  engine.AddPortAudioToneNoRamp(kNecodeZeroTone, kNecodePreambleMs, engine.rate);
  for (int frame = 0; frame < 3; ++frame) AppendFrame(engine, number);
  engine.PlayMemoryBlock();
}

void SendNecodeAcknowledge(AudioEngine& engine) {
  BufferHold hold(engine.Guard());
  engine.AddPortAudioToneNoRamp(kNecodeZeroTone, kNecodePreambleMs, engine.rate);
  engine.AddPortAudioToneNoRamp(kNecodeOneTone, kNecodeAckToneMs, engine.rate);
  engine.PlayMemoryBlock();
}

}  // namespace mirovox::signalling
