/*
 * Window1's tone operations forward to a ToneEncoder that is built on first use, bound to the
 * application object and to the tone-mode popup. PlayToneString reports a string that was not sent
 * through platform::ReportError. ICAO tones go straight to a free function and do not use the
 * encoder.
 */
#include <memory>
#include <string>

#include "app/App.h"
#include "app/Window1.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "signalling/IcaoEncoder.h"
#include "signalling/ToneEncoder.h"

namespace mirovox {

// Built once and reused afterwards; with no popup the encoder is given -1 as the selected system.
signalling::ToneEncoder& Window1::Tones() {
  if (!toneEncoder_) {
    // The selected system is read from the popup for every key, so a key
    // always goes out in the system the window shows.
    toneEncoder_ = std::make_unique<signalling::ToneEncoder>(mirovox::App(), [this]() -> int32_t {
      platform::PopupMenu* popup = PopupMenuToneMode();
      return popup ? popup->ListIndex() : -1;
    });
  }
  return *toneEncoder_;
}

void Window1::PlayTone(int32_t index) { Tones().PlayTone(index); }

void Window1::PlayDTMFTone(int32_t index) { Tones().PlayDTMFTone(index); }

void Window1::PlayToneString(const std::string& s) {
  const signalling::ToneEncoder::ToneStringResult result = Tones().PlayToneString(s);
  if (result.sent) return;
  // If 40 keys were asked for and 32 fit, the report ends "40 keys, at most 32 fit".
  const std::string report = "Mirovox: tone string not sent: " + std::to_string(result.keys) + " keys, at most " +
                             std::to_string(result.keysThatFit) + " fit";
  platform::ReportError(report.c_str());
}

void Window1::GenerateToneWaveFiles() { Tones().GenerateToneWaveFiles(); }

void Window1::PlayICAOTone(const std::string& text) { signalling::PlayICAOTone(mirovox::App(), text); }

}  // namespace mirovox
