/*
 * Turns the first four UTF-8 characters of a text into an ICAO two-tone call appended to the
 * engine's buffer. A small decoder reads characters, replacing any malformed sequence with U+FFFD
 * and moving past one byte. Each character is upper-cased and its tone found in kIcaoLetters; the
 * tones are then appended in two pairs, each followed by silence.
 */
#include "signalling/IcaoEncoder.h"

#include <QChar>
#include <array>
#include <cstddef>

#include "audio/AudioEngine.h"
#include "platform/Yield.h"
#include "signalling/ToneTables.h"

namespace mirovox::signalling {

namespace {

// The Unicode replacement character, given for any byte that starts no well-formed sequence.
constexpr char32_t kReplacement = 0xFFFD;

// Continuation bytes have the form 10xxxxxx.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The character starting at `at`, and the bytes it takes. A byte that starts
// no well-formed sequence counts as one character of its own.
char32_t DecodeAt(const std::string& s, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
  // Each branch checks left first, so it never reads past the string.
  const std::size_t left = s.size() - at;
  const unsigned char c = byte(0);
  length = 1;
  if (c < 0x80) return c;
  // C0 and C1 would only start overlong forms. C3 A9 decodes to U+00E9.
  if (c >= 0xC2 && c <= 0xDF && left >= 2 && IsContinuation(byte(1))) {
    length = 2;
    return (char32_t(c & 0x1F) << 6) | (byte(1) & 0x3F);
  }
  // E0 with a second byte below A0 would be overlong; ED above 9F would encode a surrogate.
  if (c >= 0xE0 && c <= 0xEF && left >= 3 && IsContinuation(byte(1)) && IsContinuation(byte(2)) &&
      !(c == 0xE0 && byte(1) < 0xA0) && !(c == 0xED && byte(1) > 0x9F)) {
    length = 3;
    return (char32_t(c & 0x0F) << 12) | (char32_t(byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
  }
  // F0 below 90 would be overlong; F4 above 8F would pass U+10FFFF.
  if (c >= 0xF0 && c <= 0xF4 && left >= 4 && IsContinuation(byte(1)) && IsContinuation(byte(2)) &&
      IsContinuation(byte(3)) && !(c == 0xF0 && byte(1) < 0x90) && !(c == 0xF4 && byte(1) > 0x8F)) {
    length = 4;
    return (char32_t(c & 0x07) << 18) | (char32_t(byte(1) & 0x3F) << 12) | (char32_t(byte(2) & 0x3F) << 6) |
           (byte(3) & 0x3F);
  }
  return kReplacement;
}

// The tone of a character: that of the ICAO letter equal to it, else 0 Hz.
double ToneOf(char32_t c) {
  double frequency = 0.0;
  // The whole table is scanned, and a later match overwrites an earlier one; no match leaves 0 Hz.
  for (const IcaoLetter& letter : kIcaoLetters) {
    if (c == static_cast<char32_t>(letter.letter)) frequency = letter.frequency;
    platform::Yield();
  }
  return frequency;
}

}  // namespace

void PlayICAOTone(AudioEngine& engine, const std::string& text) {
  std::array<char32_t, kIcaoLettersPerCall> letters{};
  std::size_t count = 0;
  // Stops at four characters, so anything after them is ignored.
  for (std::size_t at = 0; at < text.size() && count < letters.size();) {
    std::size_t length = 1;
    // A replacement character has no upper case and stays as it is.
    letters[count++] = QChar::toUpper(DecodeAt(text, at, length));
    at += length;
  }
  // Fewer than four characters leave the buffer untouched.
  if (count < letters.size()) return;

  std::array<double, kIcaoLettersPerCall> tones{};
  for (std::size_t i = 0; i < letters.size(); ++i) {
    tones[i] = ToneOf(letters[i]);
    platform::Yield();
  }

  engine.AddPortAudioTones(tones[0], tones[1], kIcaoPairMs, engine.rate);
  engine.AddPortAudioTone(0.0, kIcaoSilenceMs, engine.rate);
  engine.AddPortAudioTones(tones[2], tones[3], kIcaoPairMs, engine.rate);
  engine.AddPortAudioTone(0.0, kIcaoSilenceMs, engine.rate);
}

}  // namespace mirovox::signalling
