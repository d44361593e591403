#include <QString>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

#include "app/App.h"
#include "app/Keypad.h"
#include "app/Window1.h"
#include "platform/Controls.h"
#include "platform/FolderItem.h"
#include "platform/Sound.h"
#include "platform/Yield.h"
#include "signalling/CodanEncoder.h"
#include "signalling/CodanThread.h"
#include "signalling/ToneEncoder.h"
#include "signalling/ToneTables.h"

namespace mirovox {

namespace {

constexpr int32_t kPageCount = 3;
constexpr int32_t kToneSystemCount = static_cast<int32_t>(signalling::kToneSystemNames.size());
constexpr int32_t kCodanCategoryCount = 5;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The numeric value of a text: the leading decimal number (blanks before it,
// an optional sign, digits with an optional fraction, an optional exponent);
// 0 when the text does not start with one. A number beyond the range of a
// double gives an infinity of its sign, and one too small for a double gives
// a zero of its sign.
double NumericValue(const std::string& text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t start = i;
  std::size_t digits = 0;
  // The power of ten of the first non-zero digit, before the exponent.
  int64_t order = 0;
  bool nonZero = false;
  while (i < n && IsDigit(text[i])) {
    if (nonZero) ++order;
    nonZero = nonZero || text[i] != '0';
    ++i, ++digits;
  }
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) {
      if (!nonZero) --order;
      nonZero = nonZero || text[i] != '0';
      ++i, ++digits;
    }
  }
  if (digits == 0) return 0.0;
  int64_t exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool negativeExponent = false;
    if (j < n && (text[j] == '+' || text[j] == '-')) negativeExponent = text[j++] == '-';
    if (j < n && IsDigit(text[j])) {
      // Held at 10^17: far past any double's range and any text's length, so
      // it cannot overflow and its sum with `order` keeps its sign.
      constexpr int64_t kCap = 100'000'000'000'000'000;
      for (; j < n && IsDigit(text[j]); ++j) exponent = std::min<int64_t>(exponent * 10 + (text[j] - '0'), kCap);
      if (negativeExponent) exponent = -exponent;
      i = j;
    }
  }
  double value = 0.0;
  if (std::from_chars(text.data() + start, text.data() + i, value).ec == std::errc::result_out_of_range) {
    // Out of range is either past the largest double or below the smallest,
    // far apart: the first non-zero digit's place tells which.
    if (order + exponent >= 0) value = std::numeric_limits<double>::infinity();
  }
  return negative ? -value : value;
}

// The integer value of a text: its numeric value with the fraction dropped.
int32_t IntegerValue(const std::string& text) { return TruncToInt32(NumericValue(text)); }

// The shortest text that reads back as the same double.
std::string DoubleText(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// A number with at least `width` digits, leading zeros added.
std::string Masked(int32_t value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
  return buffer;
}

// The number of characters of a UTF-8 text.
std::size_t CharacterCount(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string UpperCase(const std::string& text) { return QString::fromStdString(text).toUpper().toStdString(); }

bool InIcaoMode(platform::PopupMenu* popup) { return popup->Text() == "ICAO"; }

// Once the line (the ICAO label or the tone-string field) holds four letters
// or more: renders the ICAO call of its first four, clears the line and
// plays the call.
template <class Line>
void SendIcaoCallOnceComplete(class Window1* window, Line* line) {
  if (CharacterCount(line->Text()) < 4) return;
  BufferHold hold(mirovox::App().Guard());
  window->PlayICAOTone(line->Text());
  line->SetText("");
  mirovox::App().PlayMemoryBlock();
}

// The category of the last selected segment, or `current` when none is.
int32_t SelectedCategory(platform::SegmentedControl* segments, int32_t current) {
  for (int32_t i = 0; i <= segments->LastItemIndex(); ++i) {
    if (platform::SegmentedControlItem* item = segments->Item(i); item && item->Selected()) current = i;
    platform::Yield();
  }
  return current;
}

// A saved index as its control can take it: one outside the control's range
// (from a damaged preferences file) gives the control's design value.
int32_t FitIndex(int32_t index, int32_t count, int32_t designValue) {
  return index >= 0 && index < count ? index : designValue;
}

// True while the window's Open event fills the controls; the tone popup's
// change is then run once, at the end, with every control filled.
bool g_fillingControls = false;

struct FillingControls {
  FillingControls() { g_fillingControls = true; }
  ~FillingControls() { g_fillingControls = false; }
  FillingControls(const FillingControls&) = delete;
  FillingControls& operator=(const FillingControls&) = delete;
};

}  // namespace

void Window1::PopupMenuToneMode_Change(platform::PopupMenu* sender) {
  (void)sender;
  if (g_fillingControls) return;
  if (InIcaoMode(PopupMenuToneMode())) {
    ChangeToICAOButtons();
    return;
  }
  ChangeToDefaultButtons();
  GenerateToneWaveFiles();
}

void Window1::BevelButton1_Action(platform::BevelButton* sender) {
  const int32_t index = sender->Index();
  if (InIcaoMode(PopupMenuToneMode())) {
    platform::Label* label = ICAOLabel();
    label->SetText(label->Text() + BevelButton1(index)->Caption());
    SendIcaoCallOnceComplete(this, label);
    return;
  }
  // Only a file this run wrote whole for the system now chosen is played: one
  // left by another system or an earlier run, or cut short, would page the
  // wrong station. The rendering has already said why a file is missing.
  if (!Tones().KeyToneFileIsCurrent(index)) return;
  auto folder = platform::SpecialFolder::Temporary();
  auto file = folder ? folder->Child("Tone_" + std::to_string(index) + ".wav") : nullptr;
  if (!file) return;
  auto sound = file->OpenAsSound();
  if (!sound) return;
  sound->Play();
}

void Window1::PlayToneStringButton_Action(platform::PushButton* sender) {
  (void)sender;
  platform::TextField* field = TonesTextField();
  if (InIcaoMode(PopupMenuToneMode())) {
    SendIcaoCallOnceComplete(this, field);
    return;
  }
  PlayToneString(UpperCase(field->Text()));
}

void Window1::PushButton1_Action(platform::PushButton* sender) {
  (void)sender;
  class App& app = mirovox::App();
  app.codanCenterFreq = NumericValue(CodanCenterFreqText()->Text());
  codanCallAddress = signalling::ClampCodanAddress(IntegerValue(CodanCallText()->Text()));
  codanOurAddress = signalling::ClampCodanAddress(IntegerValue(CodanOurText()->Text()));
  codanCallFormat = SelectedCategory(SegmentedCodan(), codanCallFormat);

  // The call is taken as it stands now and gets its turn for the sample
  // buffer now, so calls are rendered in the order they were sent while the
  // window stays free for the next one. Playback does not wait its turn: each
  // call starts as soon as it is rendered, and the player mixes it with any
  // call still sounding.
  signalling::CodanCall call;
  call.centerFreq = app.codanCenterFreq;
  call.callAddress = codanCallAddress;
  call.ourAddress = codanOurAddress;
  call.callFormat = codanCallFormat;
  // The window outlives every CODAN thread: they are all waited for before
  // it is destroyed.
  class Window1* window = this;
  signalling::CodanThread::Start(app.Guard().Reserve(), [window, call](BufferTicket ticket) {
    window->DoCodanMirovox(call, std::move(ticket));
  });
}

void Window1::PushButton2_Action(platform::PushButton* sender) {
  (void)sender;
  platform::Timer* timer = Timer2();
  timer->SetPeriod(3000);
  timer->SetMode(platform::Timer::kModeSingle);
  const int32_t called = std::clamp(IntegerValue(TextFieldNecode()->Text()), 0, 9999);
  const int32_t calling = std::clamp(IntegerValue(TextFieldNecodeCallingID()->Text()), 0, 99);
  LabelNecode()->SetText("Called: " + Masked(called, 4) + " " + Masked(calling, 2));
  sendNecode(called * 100 + calling);
}

void Window1::Timer2_Action(platform::Timer* sender) {
  (void)sender;
  LabelNecode()->SetText("");
}

void Window1::PushButton3_Action(platform::PushButton* sender) {
  (void)sender;
  SendNecodeAcknowledge();
}

void Window1::Event_Open() {
  const class App& app = mirovox::App();
  {
    FillingControls filling;
    TabPanel1()->SetValue(FitIndex(app.modeTab, kPageCount, 0));
    PopupMenuToneMode()->SetListIndex(FitIndex(app.tonePopupIndex, kToneSystemCount, 0));
    TonesTextField()->SetText(app.toneText);
    // A category outside the five selects none, so the first call goes out
    // as "Routine" rather than as whichever category lies nearest the number.
    if (app.codanType >= 0 && app.codanType < kCodanCategoryCount) {
      if (platform::SegmentedControlItem* item = SegmentedCodan()->Item(app.codanType)) item->SetSelected(true);
    }
    CodanCallText()->SetText(std::to_string(app.codanCall));
    CodanOurText()->SetText(std::to_string(app.codanOur));
    TextFieldNecode()->SetText(std::to_string(app.necodeCall));
    CodanCenterFreqText()->SetText(DoubleText(app.codanCenterFreq));
    TextFieldNecodeCallingID()->SetText(std::to_string(app.necodeCalling));
  }
  // The key captions and the key-tone files of the saved tone system are
  // ready before the first key can be pressed.
  PopupMenuToneMode_Change(PopupMenuToneMode());
}

bool Window1::Event_CancelClose(bool appQuitting) {
  (void)appQuitting;
  class App& app = mirovox::App();
  app.modeTab = TabPanel1()->Value();
  app.tonePopupIndex = PopupMenuToneMode()->ListIndex();
  app.toneText = TonesTextField()->Text();
  app.codanCall = IntegerValue(CodanCallText()->Text());
  app.codanOur = IntegerValue(CodanOurText()->Text());
  app.necodeCall = IntegerValue(TextFieldNecode()->Text());
  app.necodeCalling = IntegerValue(TextFieldNecodeCallingID()->Text());
  app.codanType = SelectedCategory(SegmentedCodan(), app.codanType);
  return false;
}

void Window1::ChangeToICAOButtons() {
  for (std::size_t place = 0; place < keypad::kKeysByGrid.size(); ++place) {
    BevelButton1(keypad::kKeysByGrid[place])->SetCaption(std::string(1, signalling::kIcaoLetters[place].letter));
  }
}

void Window1::ChangeToDefaultButtons() {
  for (int32_t i = 0; i <= 9; ++i) {
    BevelButton1(i)->SetCaption(keypad::kDefaultCaptions[static_cast<std::size_t>(i)]);
    platform::Yield();
  }
  for (int32_t i = 10; i <= 15; ++i) BevelButton1(i)->SetCaption(keypad::kDefaultCaptions[static_cast<std::size_t>(i)]);
}

}  // namespace mirovox
