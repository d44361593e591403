// The main window's handlers, driven through the real window: keys, "Play",
// the CODAN and NECODE pages, the status timer, opening and closing. Sounds
// are taken twice: as the player was handed them, and as the sound device
// received them (an ALSA device that writes what it plays to a file).
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/App.h"
#include "app/Window1.h"
#include "platform/Controls.h"
#include "platform/FolderItem.h"
#include "platform/Sound.h"
#include "signalling/CodanEncoder.h"
#include "signalling/CodanThread.h"
#include "support/AlsaCapture.h"
#include "support/Capabilities.h"
#include "support/FskDecode.h"
#include "support/Scratch.h"
#include "support/Wav.h"

namespace fs = std::filesystem;
using mirovox::test::AlsaCapture;
using mirovox::test::kRate;

namespace {

std::mutex g_playedMutex;
std::vector<std::vector<float>> g_played;

std::size_t PlayedCount() {
  std::lock_guard<std::mutex> lock(g_playedMutex);
  return g_played.size();
}

std::vector<float> Played(std::size_t i) {
  std::lock_guard<std::mutex> lock(g_playedMutex);
  return g_played.at(i);
}

class mirovox::Window1* W() { return mirovox::Window1(); }
class mirovox::App& A() { return mirovox::App(); }

void Click(QAbstractButton* button) {
  QVERIFY(button);
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

void PressKey(int index) {
  W()->TabPanel1()->SetValue(0);
  Click(W()->BevelButton1(index));
}

// A new main window, opened from the settings as they stand.
void ReopenWindow() {
  mirovox::signalling::CodanThread::WaitForAll();
  mirovox::ReleaseWindow1();
  W()->Show();
}

void SelectNoSegment() {
  platform::SegmentedControl* s = W()->SegmentedCodan();
  for (int i = 0; i <= s->LastItemIndex(); ++i) s->Item(i)->SetSelected(false);
}

std::vector<std::string> CaptionsByRows() {
  static const int grid[16] = {1, 2, 3, 10, 4, 5, 6, 11, 7, 8, 9, 12, 14, 0, 15, 13};
  std::vector<std::string> captions;
  for (int index : grid) captions.push_back(W()->BevelButton1(index)->Caption());
  return captions;
}

const std::vector<std::string> kDefaultCaptions = {"1", "2", "3", "A", "4", "5", "6", "B",
                                                   "7", "8", "9", "C", "E", "0", "F", "D"};
const std::vector<std::string> kIcaoCaptions = {"A", "B", "C", "D", "E", "F", "G", "H",
                                                "J", "K", "L", "M", "P", "Q", "R", "S"};

fs::path KeyFile(int index) {
  return platform::SpecialFolder::Temporary()->Path() / ("Tone_" + std::to_string(index) + ".wav");
}

// The samples of a WAV file as the player takes them (-1..1).
std::vector<float> WavAsPlayed(const fs::path& file) {
  auto sound = platform::Sound::FromFile(file.string());
  return sound ? sound->Samples() : std::vector<float>{};
}

// How far each capture file had grown before an action.
using CaptureMark = std::map<fs::path, std::size_t>;

std::size_t CapturedSamples(const fs::path& file) {
  std::error_code ec;
  auto size = fs::file_size(file, ec);
  return ec || size < 44 ? 0 : static_cast<std::size_t>((size - 44) / 2);
}

// Marks the capture once the player has finished what it was playing and
// the device has taken it all, so the next sound is heard on its own.
CaptureMark MarkCapture() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!platform::SoundPlayer::Instance().Idle() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  CaptureMark mark;
  for (;;) {
    CaptureMark now;
    for (const fs::path& f : AlsaCapture::Files()) now[f] = CapturedSamples(f);
    if (now == mark || std::chrono::steady_clock::now() >= until) return now;
    mark = std::move(now);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The first sample of a sound that is not near silence; the size when
// there is none.
std::size_t FirstLoud(const std::vector<float>& x) {
  std::size_t k = 0;
  while (k < x.size() && std::fabs(x[k]) < 0.002f) ++k;
  return k;
}

// True when `got` holds `played` from `start` on, every sample equal to
// within the rounding to 16 bits.
bool HoldsAt(const std::vector<float>& got, std::size_t start, const std::vector<float>& played) {
  if (start + played.size() > got.size()) return false;
  for (std::size_t k = 0; k < played.size(); ++k) {
    if (std::fabs(got[start + k] - played[k]) > 4.0f / 32767.0f) return false;
  }
  return true;
}

// Finds `played` in what the sound device received after `mark`: waits
// until a capture file holds it whole, aligned to the sample and equal to
// within the rounding to 16 bits. Returns the received samples (-1..1), or
// nothing when the sound never arrived.
std::vector<float> Heard(const CaptureMark& mark, const std::vector<float>& played) {
  const std::size_t firstLoud = FirstLoud(played);
  if (firstLoud == played.size()) return {};
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    for (const fs::path& f : AlsaCapture::Files()) {
      const std::size_t from = mark.count(f) ? mark.at(f) : 0;
      if (CapturedSamples(f) < from + played.size()) continue;
      const mirovox::test::WavFile wav = AlsaCapture::Read(f);
      if (wav.samples.size() < from + played.size()) continue;
      std::vector<float> got;
      got.reserve(wav.samples.size() - from);
      for (std::size_t i = from; i < wav.samples.size(); ++i) got.push_back(wav.samples[i] / 32767.0f);
      const std::size_t loud = FirstLoud(got);
      if (loud < firstLoud) continue;
      // Where the first loud samples line up, give or take two samples.
      const std::size_t at = loud - firstLoud;
      for (std::size_t start = at >= 2 ? at - 2 : 0; start <= at + 2; ++start) {
        if (HoldsAt(got, start, played)) {
          return std::vector<float>(got.begin() + static_cast<std::ptrdiff_t>(start),
                                    got.begin() + static_cast<std::ptrdiff_t>(start + played.size()));
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {};
}

// The sample `ms` milliseconds into a sound.
std::size_t SampleAt(double ms) { return static_cast<std::size_t>(ms / 1000.0 * kRate); }

double Power(const std::vector<float>& x, double fromMs, double toMs, double freq) {
  const std::size_t begin = SampleAt(fromMs);
  return mirovox::test::TonePower(x, begin, SampleAt(toMs) - begin, freq, kRate);
}

// A two-tone segment of half-amplitude tones holds each at a power of about
// 0.125; the check leaves room for the envelope.
bool HasPair(const std::vector<float>& x, double fromMs, double toMs, double f1, double f2) {
  return Power(x, fromMs, toMs, f1) > 0.1 && Power(x, fromMs, toMs, f2) > 0.1;
}

bool IsSilent(const std::vector<float>& x, double fromMs, double toMs) {
  const std::size_t end = SampleAt(toMs);
  for (std::size_t i = SampleAt(fromMs); i < end && i < x.size(); ++i) {
    if (std::fabs(x[i]) > 1e-3f) return false;
  }
  return true;
}

// The message symbols of a CODAN call.
std::vector<int> Message(const mirovox::signalling::CodanCall& call) {
  const auto symbols = mirovox::signalling::CodanMessage(call);
  return std::vector<int>(symbols.begin(), symbols.end());
}

// Waits for the next sound handed to the player, at most `ms`.
bool WaitForPlayed(std::size_t count, int ms = 30000) {
  QElapsedTimer t;
  t.start();
  while (PlayedCount() < count) {
    if (t.elapsed() > ms) return false;
    QTest::qWait(5);
  }
  return true;
}

}  // namespace

class HandlersTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    mirovox::test::UseScratchFolders();
    AlsaCapture::UseCaptureDevice();
    platform::SoundPlayer::Instance().SetPlayObserver([](const std::vector<float>& samples, int32_t) {
      std::lock_guard<std::mutex> lock(g_playedMutex);
      g_played.push_back(samples);
    });
    mirovox::_Startup();
    A().Event_Open();
    // The tests close windows and open new ones; that is no reason to quit.
    QApplication::setQuitOnLastWindowClosed(false);
  }

  void cleanupTestCase() {
    mirovox::signalling::CodanThread::WaitForAll();
    mirovox::ReleaseWindow1();
    A().WaitForOutputStream();
    A().ClosePortAudio();
    platform::SoundPlayer::Instance().SetPlayObserver({});
  }

  // A first start: the controls hold the default settings, the keys show the
  // keypad, and the key-tone files of "DTMF" lie ready.
  void startUpFillsTheControlsAndRendersTheKeyFiles() {
    QCOMPARE(W()->TabPanel1()->Value(), 0);
    QCOMPARE(W()->PopupMenuToneMode()->Text(), std::string("DTMF"));
    QCOMPARE(W()->TonesTextField()->Text(), std::string("1 123 456 7890"));
    QVERIFY(W()->SegmentedCodan()->Item(0)->Selected());
    QCOMPARE(W()->CodanCallText()->Text(), std::string("1234"));
    QCOMPARE(W()->CodanOurText()->Text(), std::string("5678"));
    QCOMPARE(W()->TextFieldNecode()->Text(), std::string("1234"));
    QCOMPARE(W()->CodanCenterFreqText()->Text(), std::string("1785"));
    QCOMPARE(W()->TextFieldNecodeCallingID()->Text(), std::string("56"));
    QCOMPARE(W()->ICAOLabel()->Text(), std::string());
    QCOMPARE(W()->LabelNecode()->Text(), std::string());
    QCOMPARE(CaptionsByRows(), kDefaultCaptions);
    for (int i = 0; i < 16; ++i) {
      const mirovox::test::WavFile wav = mirovox::test::ReadWav(KeyFile(i));
      QVERIFY2(wav.ok, KeyFile(i).c_str());
      QCOMPARE(wav.samples.size(), std::size_t(2205 + 88));  // 100 ms pair and 4 ms gap
    }
    // Key 13 ("D") of DTMF: 941 Hz and 1633 Hz.
    const std::vector<float> d = WavAsPlayed(KeyFile(13));
    QVERIFY(HasPair(d, 10, 90, 941, 1633));
  }

  // The window opens on the saved tone system with its captions and files,
  // and settings that no control can show leave the controls' design values.
  void startUpWithSavedSettings() {
    A().tonePopupIndex = 17;
    ReopenWindow();
    QCOMPARE(W()->PopupMenuToneMode()->Text(), std::string("ICAO"));
    QCOMPARE(CaptionsByRows(), kIcaoCaptions);

    A().tonePopupIndex = 4;  // "EIA": 33 ms tones; key 0 is 600 Hz
    A().modeTab = 2;
    A().codanType = 3;
    // Choosing the saved system while the window opens raises the popup's
    // change, yet the files are rendered once, not twice.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    // Each rendering writes a new Tone_0.wav in the folder; opens are
    // watched too, since the kernel folds identical events that follow each
    // other unread into one.
    QVERIFY(inotify_add_watch(watch, KeyFile(0).parent_path().c_str(), IN_OPEN | IN_CLOSE_WRITE) >= 0);
    ReopenWindow();
    int renderings = 0;
    alignas(inotify_event) char events[16384];
    for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;) {
      for (char* e = events; e < events + n; e += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(e)->len) {
        const auto* event = reinterpret_cast<inotify_event*>(e);
        if ((event->mask & IN_CLOSE_WRITE) && event->len > 0 && std::string(event->name) == "Tone_0.wav") ++renderings;
      }
    }
    close(watch);
    QCOMPARE(renderings, 1);
    QCOMPARE(W()->PopupMenuToneMode()->ListIndex(), 4);
    QCOMPARE(W()->TabPanel1()->Value(), 2);
    QVERIFY(W()->SegmentedCodan()->Item(3)->Selected());
    QCOMPARE(CaptionsByRows(), kDefaultCaptions);
    const std::vector<float> key0 = WavAsPlayed(KeyFile(0));
    QCOMPARE(key0.size(), std::size_t(727 + 88));
    QVERIFY(Power(key0, 3, 30, 600) > 0.4);

    A().tonePopupIndex = -3;
    A().modeTab = 7;
    A().codanType = 99;
    ReopenWindow();
    QCOMPARE(W()->PopupMenuToneMode()->ListIndex(), 0);
    QCOMPARE(W()->TabPanel1()->Value(), 0);
    for (int i = 0; i < 5; ++i) QVERIFY(!W()->SegmentedCodan()->Item(i)->Selected());
    QCOMPARE(WavAsPlayed(KeyFile(0)).size(), std::size_t(2205 + 88));  // DTMF again

    A().ReadPrefs();  // back to the defaults
    ReopenWindow();
  }

  // ICAO: the top row gives A B C D and sends the call at the fourth key;
  // the call reaches the sound device.
  void icaoKeysCollectLettersAndSendTheCall() {
    W()->PopupMenuToneMode()->SetListIndex(17);
    QCOMPARE(CaptionsByRows(), kIcaoCaptions);
    QCOMPARE(W()->BevelButton1(0)->Caption(), std::string("Q"));

    const std::size_t before = PlayedCount();
    const CaptureMark mark = MarkCapture();
    PressKey(1);
    PressKey(2);
    PressKey(3);
    QCOMPARE(W()->ICAOLabel()->Text(), std::string("ABC"));
    QCOMPARE(PlayedCount(), before);  // nothing sounds before the fourth letter
    PressKey(10);
    QCOMPARE(W()->ICAOLabel()->Text(), std::string());
    QVERIFY(WaitForPlayed(before + 1));
    const std::vector<float> played = Played(before);
    QCOMPARE(played.size(), std::size_t(2 * (22050 + 4410)));

    const std::vector<float> heard = Heard(mark, played);
    QVERIFY2(!heard.empty(), "the call never reached the sound device");
    QVERIFY(HasPair(heard, 100, 900, 312.6, 346.7));
    QVERIFY(Power(heard, 100, 900, 384.6) < 0.01);
    QVERIFY(IsSilent(heard, 1002, 1198));
    QVERIFY(HasPair(heard, 1300, 2100, 384.6, 424.6));
    QVERIFY(Power(heard, 1300, 2100, 346.7) < 0.01);

    PressKey(0);
    QCOMPARE(W()->ICAOLabel()->Text(), std::string("Q"));
    PressKey(0);
    PressKey(0);
    PressKey(0);
    QCOMPARE(W()->ICAOLabel()->Text(), std::string());
    QVERIFY(WaitForPlayed(before + 2));
    // Q and Q: one tone at twice the amplitude of a pair's partner.
    QVERIFY(Power(Played(before + 1), 100, 900, 1202.3) > 0.4);
  }

  // Letters collected before a change to "DTMF" and back stay and count.
  void icaoLettersSurviveAChangeOfSystem() {
    W()->PopupMenuToneMode()->SetListIndex(17);
    PressKey(1);
    PressKey(2);
    W()->PopupMenuToneMode()->SetListIndex(0);
    QCOMPARE(CaptionsByRows(), kDefaultCaptions);
    QCOMPARE(W()->ICAOLabel()->Text(), std::string("AB"));
    W()->PopupMenuToneMode()->SetListIndex(17);
    const std::size_t before = PlayedCount();
    PressKey(4);
    QCOMPARE(W()->ICAOLabel()->Text(), std::string("ABE"));
    PressKey(5);
    QCOMPARE(W()->ICAOLabel()->Text(), std::string());
    QVERIFY(WaitForPlayed(before + 1));
    const std::vector<float> call = Played(before);
    QVERIFY(HasPair(call, 100, 900, 312.6, 346.7));
    QVERIFY(HasPair(call, 1300, 2100, 473.2, 524.8));
  }

  void playInIcaoMode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<double>("f1");
    QTest::addColumn<double>("f2");
    QTest::addColumn<double>("f3");
    QTest::addColumn<double>("f4");
    QTest::newRow("three characters") << "ABC" << false << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("five characters") << "PQRSA" << true << 1083.9 << 1202.3 << 1333.5 << 1479.1;
    QTest::newRow("lower case") << "abcd" << true << 312.6 << 346.7 << 384.6 << 424.6;
    QTest::newRow("a blank counts") << "A BC" << true << 312.6 << 0.0 << 346.7 << 384.6;
    QTest::newRow("characters, not bytes") << QString::fromUtf8("\xc3\xa9\xc3\xa9\xc3\xa9") << false << 0.0 << 0.0
                                           << 0.0 << 0.0;
  }

  void playInIcaoMode() {
    QFETCH(QString, text);
    QFETCH(bool, sent);
    W()->PopupMenuToneMode()->SetListIndex(17);
    W()->TonesTextField()->SetText(text.toStdString());
    const std::size_t before = PlayedCount();
    Click(W()->PlayToneStringButton());
    if (!sent) {
      QTest::qWait(50);
      QCOMPARE(PlayedCount(), before);
      QCOMPARE(W()->TonesTextField()->Text(), text.toStdString());
      return;
    }
    QCOMPARE(W()->TonesTextField()->Text(), std::string());
    QVERIFY(WaitForPlayed(before + 1));
    const std::vector<float> call = Played(before);
    QCOMPARE(call.size(), std::size_t(52920));
    QFETCH(double, f1);
    QFETCH(double, f2);
    QFETCH(double, f3);
    QFETCH(double, f4);
    for (double f : {f1, f2}) {
      if (f > 0) QVERIFY(Power(call, 100, 900, f) > 0.1);
    }
    for (double f : {f3, f4}) QVERIFY(Power(call, 1300, 2100, f) > 0.1);
  }

  // Outside ICAO, "Play" hands the text on in upper case and leaves the
  // field alone; the string reaches the sound device as its keys.
  void playHandsTheToneStringOnInUpperCase() {
    // A rendering leaves the repeat rule at key F, so neither string below
    // starts with the repeat tone.
    W()->PopupMenuToneMode()->SetListIndex(1);
    W()->PopupMenuToneMode()->SetListIndex(0);
    W()->TonesTextField()->SetText("1a b");
    const std::size_t before = PlayedCount();
    const CaptureMark mark = MarkCapture();
    Click(W()->PlayToneStringButton());
    QCOMPARE(W()->TonesTextField()->Text(), std::string("1a b"));
    QVERIFY(WaitForPlayed(before + 1));
    const std::vector<float> played = Played(before);
    // Heard before the next sound starts, so the two are not mixed.
    const std::vector<float> heard = Heard(mark, played);
    QVERIFY2(!heard.empty(), "the tone string never reached the sound device");

    W()->PlayToneString("1A B");  // as the handler should have sent it
    QVERIFY(WaitForPlayed(before + 2));
    QVERIFY(Played(before + 1) == played);

    QCOMPARE(heard.size(), std::size_t(4 * (2205 + 88)));
    const double key = 104.0;  // ms per key with its gap (2293 samples)
    QVERIFY(HasPair(heard, 10, 90, 697, 1209));                        // 1
    QVERIFY(HasPair(heard, key + 10, key + 90, 697, 1633));            // A
    QVERIFY(IsSilent(heard, 2 * key + 1, 3 * key - 1));                // pause
    QVERIFY(HasPair(heard, 3 * key + 10, 3 * key + 90, 770, 1633));    // B
  }

  // A string whose keys would not fit in the largest buffer the engine
  // allows is refused whole, said so in one line, and left in the field. At
  // 2293 samples a key (100 ms and the gap), 234,134 keys fit.
  void toneStringTooLongIsRefusedAndSaidSo() {
    W()->PopupMenuToneMode()->SetListIndex(0);
    const std::string text(234135, '1');
    W()->TonesTextField()->SetText(text);
    const fs::path call = platform::SpecialFolder::Temporary()->Path() / "temp.wav";
    fs::remove(call);
    const std::size_t before = PlayedCount();
    std::string said;
    {
      mirovox::test::StderrCapture err;
      Click(W()->PlayToneStringButton());
      said = err.Text();
    }
    QCOMPARE(said, std::string("Mirovox: tone string not sent: 234135 keys, at most 234134 fit\n"));
    QTest::qWait(50);
    QCOMPARE(PlayedCount(), before);
    QVERIFY(!fs::exists(call));
    QCOMPARE(W()->TonesTextField()->Text(), text);
  }

  // Outside ICAO a key plays its key-tone file as it lies in the folder.
  void keyPlaysItsKeyToneFile() {
    W()->PopupMenuToneMode()->SetListIndex(0);
    const std::size_t before = PlayedCount();
    const CaptureMark mark = MarkCapture();
    PressKey(5);
    QVERIFY(WaitForPlayed(before + 1));
    const std::vector<float> played = Played(before);
    QVERIFY(played == WavAsPlayed(KeyFile(5)));
    const std::vector<float> heard = Heard(mark, played);
    QVERIFY2(!heard.empty(), "the key never reached the sound device");
    QVERIFY(HasPair(heard, 10, 90, 770, 1336));
    QCOMPARE(W()->ICAOLabel()->Text(), std::string());
  }

  void keyWithoutItsFilePlaysNothing() {
    W()->PopupMenuToneMode()->SetListIndex(0);
    fs::remove(KeyFile(7));
    fs::path broken = KeyFile(8);
    { std::ofstream(broken, std::ios::trunc) << "not a sound"; }
    const std::size_t before = PlayedCount();
    PressKey(7);
    PressKey(8);
    QTest::qWait(50);
    QCOMPARE(PlayedCount(), before);
    W()->PopupMenuToneMode()->SetListIndex(1);  // renders the files again
    W()->PopupMenuToneMode()->SetListIndex(0);
    QVERIFY(fs::exists(KeyFile(7)));
  }

  // A key plays only the key-tone file written whole, in this run, for the
  // system now chosen. When the folder can no longer be written, the files of
  // the system chosen before stay there, readable; a key must then play
  // nothing rather than page with the other system's tone.
  void keyNeverPlaysAToneFileOfAnotherSystem() {
    W()->PopupMenuToneMode()->SetListIndex(11);  // ZVEI1: key 5 is 1530 Hz for 70 ms
    const fs::path folder = KeyFile(5).parent_path();
    const std::string planted = mirovox::test::ReadBytes(KeyFile(5));
    const std::size_t before = PlayedCount();
    std::string printed;
    {
      mirovox::test::StderrCapture capture;
      mirovox::test::WithoutReadOverride lowered;
      fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
      // Root's rights must really be gone, or the files would be written.
      const fs::path probe = folder / "probe";
      const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
        fs::permissions(folder, fs::perms::owner_all);
        QFAIL("the read-only folder can still be written here: root's rights were not lowered");
      }
      W()->PopupMenuToneMode()->SetListIndex(0);  // DTMF, whose files cannot be written
      PressKey(5);
      QTest::qWait(50);
      fs::permissions(folder, fs::perms::owner_all);
      printed = capture.Text();
    }
    QCOMPARE(mirovox::test::ReadBytes(KeyFile(5)), planted);  // the folder could not be written
    QCOMPARE(PlayedCount(), before);
    QCOMPARE(printed, "Mirovox: key-tone files not written to '" + folder.string() + "': Permission denied\n");

    // Once the files can be written again, the key plays DTMF.
    W()->PopupMenuToneMode()->SetListIndex(1);
    W()->PopupMenuToneMode()->SetListIndex(0);
    PressKey(5);
    QVERIFY(WaitForPlayed(before + 1));
    QTest::qWait(50);
    QCOMPARE(PlayedCount(), before + 1);
    QVERIFY(HasPair(Played(before), 10, 90, 770, 1336));
  }

  void necodeSend_data() {
    QTest::addColumn<QString>("called");
    QTest::addColumn<QString>("calling");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("number");
    QTest::newRow("5 and 7") << "5" << "7" << "Called: 0005 07" << 507;
    QTest::newRow("above the ranges") << "10000" << "150" << "Called: 9999 99" << 999999;
    QTest::newRow("below the ranges") << "-5" << "-5" << "Called: 0000 00" << 0;
    QTest::newRow("fractions dropped") << "12.9" << "12.9" << "Called: 0012 12" << 1212;
    QTest::newRow("no numbers") << "abc" << "" << "Called: 0000 00" << 0;
    QTest::newRow("far beyond 32 bits") << "99999999999" << "-99999999999" << "Called: 9999 00" << 999900;
    // Numbers past the range of a double run to its ends before the clamps;
    // numbers too small for a double are 0.
    QTest::newRow("308 nines") << QString(308, '9') << "56" << "Called: 9999 56" << 999956;
    QTest::newRow("309 nines") << QString(309, '9') << "56" << "Called: 9999 56" << 999956;
    QTest::newRow("400 ones") << "5" << QString(400, '1') << "Called: 0005 99" << 599;
    QTest::newRow("1e300") << "1e300" << "1e300" << "Called: 9999 99" << 999999;
    QTest::newRow("1e400") << "1e400" << "1e400" << "Called: 9999 99" << 999999;
    QTest::newRow("-1e400 and 1e-400") << "-1e400" << "1e-400" << "Called: 0000 00" << 0;
  }

  void necodeSend() {
    QFETCH(QString, called);
    QFETCH(QString, calling);
    QFETCH(QString, status);
    QFETCH(int, number);
    W()->TabPanel1()->SetValue(2);
    W()->TextFieldNecode()->SetText(called.toStdString());
    W()->TextFieldNecodeCallingID()->SetText(calling.toStdString());
    const std::size_t before = PlayedCount();
    const CaptureMark mark = MarkCapture();
    Click(W()->PushButton2());
    QCOMPARE(W()->LabelNecode()->Text(), status.toStdString());
    // The clamped values stay in the handler.
    QCOMPARE(W()->TextFieldNecode()->Text(), called.toStdString());
    QCOMPARE(W()->TextFieldNecodeCallingID()->Text(), calling.toStdString());
    QCOMPARE(W()->Timer2()->Mode(), platform::Timer::kModeSingle);
    QCOMPARE(W()->Timer2()->Period(), 3000);
    QVERIFY(WaitForPlayed(before + 1));
    const std::vector<float> played = Played(before);
    QCOMPARE(mirovox::test::HearNecode(played), number);
    if (number == 507) {
      const std::vector<float> heard = Heard(mark, played);
      QVERIFY2(!heard.empty(), "the NECODE call never reached the sound device");
      QCOMPARE(mirovox::test::HearNecode(heard), 507);
    }
  }

  // The status line empties about 3000 ms after a send; "Acknowledge"
  // leaves it as it is and sends the acknowledgement.
  void necodeStatusLineClearsAfterThreeSeconds() {
    W()->TabPanel1()->SetValue(2);
    W()->TextFieldNecode()->SetText("42");
    W()->TextFieldNecodeCallingID()->SetText("3");
    QElapsedTimer clock;
    clock.start();
    Click(W()->PushButton2());
    QCOMPARE(W()->LabelNecode()->Text(), std::string("Called: 0042 03"));
    const std::size_t before = PlayedCount();
    Click(W()->PushButton3());
    QCOMPARE(W()->LabelNecode()->Text(), std::string("Called: 0042 03"));
    QVERIFY(WaitForPlayed(before + 1));
    QCOMPARE(Played(before).size(), std::size_t(14553 + 22050));  // 660 ms and 1000 ms
    QTRY_COMPARE_WITH_TIMEOUT(W()->LabelNecode()->Text(), std::string(), 10000);
    // About 3000 ms: a timer of this length may fire up to 5% early.
    QVERIFY2(clock.elapsed() >= 2800, "cleared before its time");
    QCOMPARE(W()->Timer2()->Mode(), platform::Timer::kModeOff);
  }

  // With no category selected a send keeps the category of the send before,
  // and "Routine" on the first send of the window.
  void codanSendCategoriesAndIds() {
    ReopenWindow();
    W()->TabPanel1()->SetValue(1);
    SelectNoSegment();
    W()->CodanCallText()->SetText("12345");
    W()->CodanOurText()->SetText("-3");
    W()->CodanCenterFreqText()->SetText("1700.5");
    std::size_t before = PlayedCount();
    const CaptureMark mark = MarkCapture();
    Click(W()->PushButton1());
    QCOMPARE(W()->codanCallFormat, 0);
    QCOMPARE(W()->codanCallAddress, 9999);
    QCOMPARE(W()->codanOurAddress, 0);
    QCOMPARE(A().codanCenterFreq, 1700.5);
    mirovox::signalling::CodanThread::WaitForAll();
    QVERIFY(WaitForPlayed(before + 1));
    std::vector<float> played = Played(before);
    const mirovox::test::CodanHeard call = mirovox::test::HearCodan(played, 1785.5, 1615.5);
    QVERIFY(call.wellFormed);
    QVERIFY(call.message == Message({1700.5, 9999, 0, 0}));
    const std::vector<float> heard = Heard(mark, played);
    QVERIFY2(!heard.empty(), "the CODAN call never reached the sound device");
    QVERIFY(mirovox::test::HearCodan(heard, 1785.5, 1615.5).message == call.message);

    W()->CodanCallText()->SetText("42.9");
    W()->CodanOurText()->SetText("77");
    W()->CodanCenterFreqText()->SetText("1785");
    W()->SegmentedCodan()->Item(2)->SetSelected(true);
    Click(W()->PushButton1());
    QCOMPARE(W()->codanCallFormat, 2);
    QCOMPARE(W()->codanCallAddress, 42);
    SelectNoSegment();
    Click(W()->PushButton1());
    QCOMPARE(W()->codanCallFormat, 2);
    mirovox::signalling::CodanThread::WaitForAll();
    QVERIFY(WaitForPlayed(before + 3));
    for (std::size_t i = before + 1; i <= before + 2; ++i) {
      const mirovox::test::CodanHeard h = mirovox::test::HearCodan(Played(i), 1870, 1700);
      QVERIFY(h.wellFormed);
      QVERIFY(h.message == Message({1785, 42, 77, 2}));
    }
  }

  void codanSendTypedValues_data() {
    QTest::addColumn<QString>("called");
    QTest::addColumn<QString>("our");
    QTest::addColumn<QString>("centre");
    QTest::addColumn<int>("callAddress");
    QTest::addColumn<int>("ourAddress");
    QTest::addColumn<double>("centreFreq");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("400 nines and ones") << QString(400, '9') << QString(400, '1') << "1785" << 9999 << 9999 << 1785.0;
    QTest::newRow("1e300") << "1e300" << "-1e300" << "1785" << 9999 << 0 << 1785.0;
    QTest::newRow("1e400") << "1e400" << "-1e400" << "1e400" << 9999 << 0 << inf;
    QTest::newRow("centre 1e308") << "1234" << "5678" << "1e308" << 1234 << 5678 << 1e308;
    QTest::newRow("1e-400, centre -1e400") << "1e-400" << "-1e-400" << "-1e400" << 0 << 0 << -inf;
  }

  // Numbers past the range of a double run to its ends, then the IDs clamp;
  // whatever the centre frequency, the call keeps its length.
  void codanSendTypedValues() {
    QFETCH(QString, called);
    QFETCH(QString, our);
    QFETCH(QString, centre);
    QFETCH(int, callAddress);
    QFETCH(int, ourAddress);
    QFETCH(double, centreFreq);
    mirovox::signalling::CodanThread::WaitForAll();  // a call of a failed row is played before `before`
    W()->TabPanel1()->SetValue(1);
    W()->CodanCallText()->SetText(called.toStdString());
    W()->CodanOurText()->SetText(our.toStdString());
    W()->CodanCenterFreqText()->SetText(centre.toStdString());
    const std::size_t before = PlayedCount();
    Click(W()->PushButton1());
    W()->CodanCenterFreqText()->SetText("1785");  // for the sends that follow
    QCOMPARE(W()->codanCallAddress, callAddress);
    QCOMPARE(W()->codanOurAddress, ourAddress);
    QVERIFY(A().codanCenterFreq == centreFreq);
    mirovox::signalling::CodanThread::WaitForAll();
    QVERIFY(WaitForPlayed(before + 1));
    QCOMPARE(Played(before).size(), std::size_t(198000));
  }

  // Two sends in a row are rendered and handed to the player one after the
  // other, each with its own values, and calls sent from the window after
  // them wait their turn: the buffer is held elsewhere for a moment first,
  // so every call has to queue.
  void callsAreRenderedInTheOrderTheyWereSent() {
    const std::size_t before = PlayedCount();
    std::thread holder([ticket = A().Guard().Reserve()]() mutable {
      mirovox::BufferHold hold(std::move(ticket));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    W()->TabPanel1()->SetValue(1);
    W()->CodanOurText()->SetText("5");
    W()->CodanCallText()->SetText("1111");
    W()->SegmentedCodan()->Item(4)->SetSelected(true);
    Click(W()->PushButton1());
    W()->CodanCallText()->SetText("2222");
    W()->SegmentedCodan()->Item(1)->SetSelected(true);
    Click(W()->PushButton1());
    W()->TabPanel1()->SetValue(0);
    W()->PopupMenuToneMode()->SetListIndex(17);
    W()->TonesTextField()->SetText("ABCD");
    Click(W()->PlayToneStringButton());
    W()->TabPanel1()->SetValue(2);
    W()->TextFieldNecode()->SetText("3");
    W()->TextFieldNecodeCallingID()->SetText("4");
    Click(W()->PushButton2());
    holder.join();
    mirovox::signalling::CodanThread::WaitForAll();
    QVERIFY(WaitForPlayed(before + 4));
    const double c = A().codanCenterFreq;
    QVERIFY(mirovox::test::HearCodan(Played(before), c + 85, c - 85).message == Message({c, 1111, 5, 4}));
    QVERIFY(mirovox::test::HearCodan(Played(before + 1), c + 85, c - 85).message == Message({c, 2222, 5, 1}));
    QCOMPARE(Played(before + 2).size(), std::size_t(52920));
    QVERIFY(HasPair(Played(before + 2), 100, 900, 312.6, 346.7));
    QCOMPARE(mirovox::test::HearNecode(Played(before + 3)), 304);
  }

  // Closing copies the controls into the settings: the NECODE IDs as typed,
  // the category selected, and the centre frequency only as last sent.
  void closingCopiesTheControlsBack() {
    ReopenWindow();
    W()->TabPanel1()->SetValue(1);
    W()->CodanCenterFreqText()->SetText("1500");
    Click(W()->PushButton1());  // sends, and stores 1500
    mirovox::signalling::CodanThread::WaitForAll();
    W()->CodanCenterFreqText()->SetText("2500");  // typed, never sent
    W()->TabPanel1()->SetValue(2);
    W()->PopupMenuToneMode()->SetListIndex(9);
    W()->TonesTextField()->SetText("XYZ");
    W()->SegmentedCodan()->Item(3)->SetSelected(true);
    W()->CodanCallText()->SetText("77");
    W()->CodanOurText()->SetText("88.8");
    W()->TextFieldNecode()->SetText("12345");
    W()->TextFieldNecodeCallingID()->SetText("150");
    QVERIFY(W()->close());
    QCOMPARE(A().modeTab, 2);
    QCOMPARE(A().tonePopupIndex, 9);
    QCOMPARE(A().toneText, std::string("XYZ"));
    QCOMPARE(A().codanType, 3);
    QCOMPARE(A().codanCall, 77);
    QCOMPARE(A().codanOur, 88);
    QCOMPARE(A().necodeCall, 12345);
    QCOMPARE(A().necodeCalling, 150);
    QCOMPARE(A().codanCenterFreq, 1500.0);

    // With no segment selected the saved category stays.
    ReopenWindow();
    SelectNoSegment();
    QVERIFY(W()->close());
    QCOMPARE(A().codanType, 3);
    A().ReadPrefs();
    ReopenWindow();
  }
};

QTEST_MAIN(HandlersTest)
#include "handlers_test.moc"
