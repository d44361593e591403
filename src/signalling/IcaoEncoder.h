#pragma once

#include <string>

namespace mirovox {
class AudioEngine;
}

namespace mirovox::signalling {

// Appends the ICAO two-tone call of the first four characters of `text`
// (UTF-8; characters, not bytes, are counted): the first two letters as a
// tone pair for one second, 200 ms of silence, the last two for one second,
// 200 ms of silence. Letters are taken in upper case; a character that is no
// ICAO letter gives 0 Hz for its tone. A text of fewer than four characters
// appends nothing. Used within a call: the caller holds the sample buffer and
// plays it.
void PlayICAOTone(AudioEngine& engine, const std::string& text);

}  // namespace mirovox::signalling
