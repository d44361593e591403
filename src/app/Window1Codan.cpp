// The main window's CODAN and NECODE generators: thin links from the
// window's fields to the encoders, which render into the application
// object's sample buffer.
#include <utility>

#include "app/App.h"
#include "app/Window1.h"
#include "signalling/CodanEncoder.h"
#include "signalling/NecodeEncoder.h"

namespace mirovox {

void Window1::DoCodanMirovox() {
  const signalling::CodanCall call{mirovox::App().codanCenterFreq, codanCallAddress, codanOurAddress,
                                   codanCallFormat};
  DoCodanMirovox(call, mirovox::App().Guard().Reserve());
}

void Window1::DoCodanMirovox(const signalling::CodanCall& call, BufferTicket ticket) {
  signalling::DoCodanMirovox(mirovox::App(), call, signalling::CodanTones{codan1Tone, codan0Tone}, std::move(ticket));
}

// Both of these append to a call in progress: the caller holds the buffer.
void Window1::send_ccir493_start_call() {
  signalling::send_ccir493_start_call(mirovox::App(), signalling::CodanTones{codan1Tone, codan0Tone});
}

void Window1::SendCCIR493(int32_t symbol) {
  signalling::SendCCIR493(mirovox::App(), signalling::CodanTones{codan1Tone, codan0Tone}, symbol);
}

void Window1::sendNecode(int32_t n) { signalling::sendNecode(mirovox::App(), n); }

void Window1::SendNecodeAcknowledge() { signalling::SendNecodeAcknowledge(mirovox::App()); }

}  // namespace mirovox
