#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/BufferGuard.h"
#include "platform/Window.h"

namespace platform {
class TabPanel;
class TextField;
class PopupMenu;
class BevelButton;
class PushButton;
class Label;
class SegmentedControl;
class Timer;
class MenuItem;
}  // namespace platform

namespace mirovox {

namespace signalling {
class ToneEncoder;
struct CodanCall;
}  // namespace signalling

// The main window: three tab pages ("Tone Mirovox", "CODAN", "Necode"), the
// keypad, the menu bar, and the generators of every kind of call. Controls
// are never held: each accessor finds its control by name at every call.
class Window1 : public platform::Window {
 public:
  Window1();
  ~Window1() override;

  // CODAN call parameters, 0 when the window is created.
  double codan1Tone = 0.0;
  double codan0Tone = 0.0;
  int32_t codanCallAddress = 0;
  int32_t codanOurAddress = 0;
  int32_t codanCallFormat = 0;

  // Building the window.
  void Layout();
  void CreateControls();
  void _CreateControls0();
  void _CreateControls1();

  // Control accessors: the control of that name, or none.
  platform::TabPanel* TabPanel1();
  platform::TextField* TonesTextField();
  platform::PopupMenu* PopupMenuToneMode();
  platform::BevelButton* BevelButton1(int32_t index);
  platform::PushButton* PlayToneStringButton();
  platform::Label* ICAOLabel();
  platform::PushButton* PushButton1();
  platform::PushButton* PushButton2();
  platform::TextField* TextFieldNecode();
  platform::Label* LabelNecode();
  platform::Timer* Timer2();
  platform::PushButton* PushButton3();
  platform::SegmentedControl* SegmentedCodan();
  platform::TextField* CodanCallText();
  platform::TextField* CodanOurText();
  platform::Label* Label1();
  platform::Label* Label2();
  platform::Label* Label3();
  platform::Label* Label4();
  platform::TextField* CodanCenterFreqText();
  platform::Label* Label5();
  platform::TextField* TextFieldNecodeCallingID();

  // Control handlers.
  void PopupMenuToneMode_Change(platform::PopupMenu* sender);
  void BevelButton1_Action(platform::BevelButton* sender);
  void PlayToneStringButton_Action(platform::PushButton* sender);
  void PushButton1_Action(platform::PushButton* sender);
  void PushButton2_Action(platform::PushButton* sender);
  void Timer2_Action(platform::Timer* sender);
  void PushButton3_Action(platform::PushButton* sender);

  // Menu-item accessors: the item of that name in the window's menu bar.
  platform::MenuItem* EditMenu();
  platform::MenuItem* EditCheckForLatestVersion();
  platform::MenuItem* EditGoToMirovoxWebsite();
  platform::MenuItem* EditAboutMirovox();
  platform::MenuItem* EditSelectAll();
  platform::MenuItem* UntitledMenu0();
  platform::MenuItem* EditClear();
  platform::MenuItem* EditPaste();
  platform::MenuItem* EditCopy();
  platform::MenuItem* EditCut();
  platform::MenuItem* UntitledMenu1();
  platform::MenuItem* EditUndo();
  platform::MenuItem* FileMenu();
  platform::MenuItem* FileQuit();

  // Window events.
  void Event_Open() override;
  bool Event_CancelClose(bool appQuitting) override;

  // Sequential tones and DTMF.
  void PlayTone(int32_t index);
  void PlayToneString(const std::string& s);
  void PlayDTMFTone(int32_t index);
  void ChangeToICAOButtons();
  void ChangeToDefaultButtons();
  // ICAO.
  void PlayICAOTone(const std::string& text);
  // CODAN.
  void DoCodanMirovox();
  void send_ccir493_start_call();
  void SendCCIR493(int32_t symbol);
  // NECODE.
  void sendNecode(int32_t n);
  void SendNecodeAcknowledge();
  // Key-tone files.
  void GenerateToneWaveFiles();

  // The CODAN worker's entry: renders and plays the call asked for, once
  // its turn for the sample buffer has come.
  void DoCodanMirovox(const signalling::CodanCall& call, BufferTicket ticket);

 private:
  // The encoder of sequential tones and DTMF, made on first use; it keeps
  // the repeat rule's state for the whole run.
  signalling::ToneEncoder& Tones();
  std::unique_ptr<signalling::ToneEncoder> toneEncoder_;
};

// The one main window, created on the first call.
class Window1* Window1();
// The main window if it exists, without creating it.
class Window1* ExistingWindow1();
// Destroys the main window (at shutdown).
void ReleaseWindow1();

}  // namespace mirovox
