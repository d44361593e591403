/*
 * Builds a CODAN selective call as frequency-shift keyed tones appended to the engine's sample
 * buffer: a dot pattern, a phasing sequence, then the 18-symbol message. Each symbol goes out as
 * its 10-bit code word, with each bit a 10 ms tone 85 Hz above or below the centre. DoCodanMirovox
 * holds the buffer for the whole render and its play.
 */
#include "signalling/CodanEncoder.h"

#include <algorithm>
#include <utility>

#include "audio/AudioEngine.h"
#include "platform/Yield.h"

namespace mirovox::signalling {

namespace {

void SendBit(AudioEngine& engine, const CodanTones& tones, int bit) {
  engine.AddPortAudioToneNoRamp(bit ? tones.one : tones.zero, kCodanBitMs, engine.rate);
  platform::Yield();
}

}  // namespace

int32_t ClampCodanAddress(int32_t address) { return std::clamp<int32_t>(address, 0, kCodanMaxAddress); }

std::array<int32_t, m493::kMessageSymbols> CodanMessage(const CodanCall& call) {
  const int32_t called = ClampCodanAddress(call.callAddress);
  const int32_t own = ClampCodanAddress(call.ourAddress);
  // The address is split into two halves of 0..99: 1234 gives 12 and 34.
  const int32_t calledHigh = called / 100;
  const int32_t calledLow = called - calledHigh * 100;
  const int32_t ownHigh = own / 100;
  const int32_t ownLow = own - ownHigh * 100;
  const int32_t category = m493::CategorySymbol(call.callFormat);
  constexpr int32_t fmt = m493::kFormatSelective;
  constexpr int32_t eos = m493::kEndOfSequence;

  // The even places carry the message once; every odd place from 5 on
  // repeats the symbol five places earlier, and places 1 and 3 hold the
  // format specifier.
  return {fmt,      fmt,  calledHigh, fmt,      calledLow, fmt,   category, calledHigh, ownHigh,
          calledLow, ownLow, category, eos,     ownHigh,   eos,   ownLow,   eos,        eos};
}

void SendCCIR493(AudioEngine& engine, const CodanTones& tones, int32_t symbol) {
  for (int bit : m493::CodeWordBits(symbol)) SendBit(engine, tones, bit);
}

void send_ccir493_start_call(AudioEngine& engine, const CodanTones& tones) {
  // 300 pairs of two 10 ms bits make 6 s of dots.
  for (int i = 0; i < m493::kDotPairs; ++i) {
    engine.AddPortAudioToneNoRamp(tones.zero, kCodanBitMs, engine.rate);
    engine.AddPortAudioToneNoRamp(tones.one, kCodanBitMs, engine.rate);
    platform::Yield();
  }
  // Six DX and RX pairs make 12 symbols, or 1.2 s.
  for (int32_t rx : m493::kPhasingRx) {
    SendCCIR493(engine, tones, m493::kPhasingDx);
    SendCCIR493(engine, tones, rx);
  }
}

void DoCodanMirovox(AudioEngine& engine, const CodanCall& call, const CodanTones& tones, BufferTicket ticket) {
  // The hold lives until return, so the buffer stays held through PlayMemoryBlock.
  BufferHold hold(std::move(ticket));
  // Written through the references before the first bit: a centre of 1700 Hz gives 1785 Hz for a 1
  // and 1615 Hz for a 0.
  tones.one = call.centerFreq + kCodanShift;
  tones.zero = call.centerFreq - kCodanShift;
  const auto message = CodanMessage(call);
  send_ccir493_start_call(engine, tones);
  for (int32_t symbol : message) SendCCIR493(engine, tones, symbol);
  engine.PlayMemoryBlock();
}

}  // namespace mirovox::signalling
