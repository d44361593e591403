// The main window: its controls as built, where they stand in the window,
// how they are found by name, and which handler each control event reaches.

#include <QApplication>
#include <QtTest>
#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/HandlerObserver.h"
#include "app/Window1.h"
#include "platform/Controls.h"
#include "signalling/CodanThread.h"
#include "support/Scratch.h"

using mirovox::SetHandlerObserver;

namespace {

struct Place {
  const char* name;
  int page;  // from 1
  int left, top, width, height;
};

// Every named control but the keys, where it stands in the window's content
// area. SegmentedCodan is fitted to its five segments of 61.
const Place kPlaces[] = {
    {"TonesTextField", 1, 42, 111, 135, 22},
    {"PopupMenuToneMode", 1, 42, 67, 135, 20},
    {"PlayToneStringButton", 1, 189, 111, 49, 20},
    {"ICAOLabel", 1, 350, 105, 100, 20},
    {"PushButton1", 2, 108, 230, 80, 20},
    {"PushButton2", 3, 282, 82, 80, 20},
    {"TextFieldNecode", 3, 106, 81, 80, 22},
    {"LabelNecode", 3, 186, 122, 159, 20},
    {"PushButton3", 3, 41, 122, 106, 20},
    {"SegmentedCodan", 2, 39, 69, 305, 24},
    {"CodanCallText", 2, 108, 113, 80, 22},
    {"CodanOurText", 2, 108, 155, 80, 22},
    {"Label1", 3, 41, 82, 53, 20},
    {"Label2", 2, 41, 114, 55, 20},
    {"Label3", 2, 39, 156, 57, 20},
    {"Label4", 2, 39, 198, 57, 20},
    {"CodanCenterFreqText", 2, 108, 196, 80, 22},
    {"Label5", 2, 200, 198, 100, 20},
    {"TextFieldNecodeCallingID", 3, 211, 81, 34, 22},
};

// The key grid read by rows from the top, each row from the left: the key
// index and caption of each cell.
struct Cell {
  int index;
  const char* caption;
};
const Cell kGrid[4][4] = {
    {{1, "1"}, {2, "2"}, {3, "3"}, {10, "A"}},
    {{4, "4"}, {5, "5"}, {6, "6"}, {11, "B"}},
    {{7, "7"}, {8, "8"}, {9, "9"}, {12, "C"}},
    {{14, "E"}, {0, "0"}, {15, "F"}, {13, "D"}},
};

QRect InWindow(QWidget* control, QWidget* content) {
  return QRect(control->mapTo(content, QPoint(0, 0)), control->size());
}

struct Event {
  std::string handler;
  QObject* sender;
};

}  // namespace

class Window1Test : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    mirovox::test::UseScratchFolders();
    mirovox::_Startup();
    mirovox::App().SetStartValues();
  }

  void cleanupTestCase() {
    SetHandlerObserver({});
    mirovox::signalling::CodanThread::WaitForAll();
    mirovox::ReleaseWindow1();
  }

  // The design values, on a window that has not had its Open event.
  void designValuesBeforeOpen() {
    auto w = std::make_unique<class mirovox::Window1>();
    QCOMPARE(w->windowTitle(), QString("Mirovox"));
    QCOMPARE(w->Content()->size(), QSize(434, 385));
    QCOMPARE(w->Content()->minimumSize(), w->Content()->maximumSize());
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);

    platform::TabPanel* tabs = w->TabPanel1();
    QVERIFY(tabs);
    QCOMPARE(tabs->geometry(), QRect(26, 21, 372, 344));
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QString("Tone Mirovox"));
    QCOMPARE(tabs->tabText(1), QString("CODAN"));
    QCOMPARE(tabs->tabText(2), QString("Necode"));
    QCOMPARE(tabs->Value(), 0);

    platform::PopupMenu* popup = w->PopupMenuToneMode();
    const char* modes[] = {"DTMF",  "CCIR1", "CCIR7", "PCCIR", "EIA",   "EEA",   "CCITT", "NATEL", "EURO",
                           "VDEW",  "MODAT", "ZVEI1", "ZVEI2", "ZVEI3", "PZVEI", "DZVEI", "PDZVEI", "ICAO"};
    QCOMPARE(popup->ListCount(), 18);
    for (int i = 0; i < 18; ++i) QCOMPARE(popup->List(i), std::string(modes[i]));
    QCOMPARE(popup->ListIndex(), 0);
    QCOMPARE(popup->Text(), std::string("DTMF"));

    QCOMPARE(w->TonesTextField()->Text(), std::string("0123456789"));
    QCOMPARE(w->TonesTextField()->maxLength(), std::numeric_limits<int>::max());  // no length limit
    for (platform::TextField* f : {w->TextFieldNecode(), w->CodanCallText(), w->CodanOurText(),
                                   w->CodanCenterFreqText(), w->TextFieldNecodeCallingID()}) {
      QCOMPARE(f->Text(), std::string());
    }
    QCOMPARE(w->ICAOLabel()->Text(), std::string());
    QCOMPARE(w->LabelNecode()->Text(), std::string());
    QCOMPARE(w->Label1()->Text(), std::string("Call ID:"));
    QCOMPARE(w->Label2()->Text(), std::string("Call ID:"));
    QCOMPARE(w->Label3()->Text(), std::string("Our ID:"));
    QCOMPARE(w->Label4()->Text(), std::string("Center:"));
    QCOMPARE(w->Label5()->Text(), std::string("Hz"));
    QCOMPARE(w->PlayToneStringButton()->Caption(), std::string("Play"));
    QCOMPARE(w->PushButton1()->Caption(), std::string("Send"));
    QCOMPARE(w->PushButton2()->Caption(), std::string("Send"));
    QCOMPARE(w->PushButton3()->Caption(), std::string("Acknowledge"));

    platform::SegmentedControl* seg = w->SegmentedCodan();
    const char* categories[] = {"Routine", "Business", "Safety", "Urgent", "Distress"};
    QCOMPARE(seg->LastItemIndex(), 4);
    for (int i = 0; i <= 4; ++i) {
      QCOMPARE(seg->Item(i)->Title(), std::string(categories[i]));
      QCOMPARE(seg->Item(i)->Width(), 61);
      QVERIFY(!seg->Item(i)->Selected());
    }
    QVERIFY(!seg->Item(-1));
    QVERIFY(!seg->Item(5));

    platform::Timer* timer = w->Timer2();
    QCOMPARE(timer->Mode(), 0);
    QCOMPARE(timer->Period(), 6000);

    // Keys, labels and segments take no keyboard focus; fields, the popup
    // and the push buttons do.
    for (int i = 0; i < 16; ++i) QCOMPARE(w->BevelButton1(i)->focusPolicy(), Qt::NoFocus);
    QCOMPARE(w->ICAOLabel()->focusPolicy(), Qt::NoFocus);
    QVERIFY(w->TonesTextField()->focusPolicy() & Qt::TabFocus);
    QVERIFY(w->PopupMenuToneMode()->focusPolicy() & Qt::TabFocus);
    QVERIFY(w->PushButton1()->focusPolicy() & Qt::TabFocus);
  }

  // A second call of the accessor gives the same window, and every name (and
  // key index) still finds exactly one control.
  void namesFoundOnceAfterSecondCall() {
    class mirovox::Window1* first = mirovox::Window1();
    class mirovox::Window1* second = mirovox::Window1();
    QCOMPARE(first, second);
    QCOMPARE(mirovox::ExistingWindow1(), first);

    std::vector<const char*> names{"TabPanel1", "Timer2"};
    for (const Place& p : kPlaces) names.push_back(p.name);
    for (const char* name : names) {
      QCOMPARE(first->findChildren<QObject*>(QString(name)).size(), qsizetype(1));
    }
    const auto keys = first->findChildren<platform::BevelButton*>("BevelButton1");
    QCOMPARE(keys.size(), qsizetype(16));
    for (int i = 0; i < 16; ++i) {
      platform::BevelButton* key = first->BevelButton1(i);
      QVERIFY(key);
      QCOMPARE(key->Index(), i);
      QCOMPARE(int(std::count(keys.begin(), keys.end(), key)), 1);
    }
    QVERIFY(!first->BevelButton1(-1));
    QVERIFY(!first->BevelButton1(16));

    // Each accessor gives its own control.
    QVERIFY(first->TabPanel1() && first->TonesTextField() && first->PopupMenuToneMode() &&
            first->PlayToneStringButton() && first->ICAOLabel() && first->PushButton1() && first->PushButton2() &&
            first->TextFieldNecode() && first->LabelNecode() && first->Timer2() && first->PushButton3() &&
            first->SegmentedCodan() && first->CodanCallText() && first->CodanOurText() && first->Label1() &&
            first->Label2() && first->Label3() && first->Label4() && first->CodanCenterFreqText() &&
            first->Label5() && first->TextFieldNecodeCallingID());
    QCOMPARE(first->PushButton1()->objectName(), QString("PushButton1"));
    QVERIFY(first->PushButton1() != first->PushButton2());
    // Timer2 is on no page and does not run on its own.
    QCOMPARE(first->Timer2()->Mode(), 0);
  }

  // Each control stands where the design puts it in the window, measured in
  // the content area, whatever room the tabs take; it is on its own page.
  void controlsStandAtTheirPlaces() {
    class mirovox::Window1* w = mirovox::Window1();
    w->Show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    platform::TabPanel* tabs = w->TabPanel1();
    for (int page = 1; page <= 3; ++page) {
      tabs->SetValue(page - 1);
      QApplication::processEvents();
      for (const Place& p : kPlaces) {
        if (p.page != page) continue;
        auto* control = w->findChild<QWidget*>(p.name);
        QVERIFY2(control, p.name);
        QCOMPARE(control->parentWidget(), tabs->Page(page - 1));
        QVERIFY2(control->isVisible(), p.name);
        QCOMPARE(InWindow(control, w->Content()), QRect(p.left, p.top, p.width, p.height));
      }
      if (page == 1) {
        for (int row = 0; row < 4; ++row) {
          for (int col = 0; col < 4; ++col) {
            const Cell& cell = kGrid[row][col];
            platform::BevelButton* key = w->BevelButton1(cell.index);
            QCOMPARE(key->parentWidget(), tabs->Page(0));
            QCOMPARE(InWindow(key, w->Content()), QRect(42 + 52 * col, 152 + 52 * row, 40, 40));
            QCOMPARE(key->Caption(), std::string(cell.caption));
          }
        }
      }
    }
    QCOMPARE(InWindow(tabs, w->Content()), QRect(26, 21, 372, 344));
    tabs->SetValue(0);
  }

  // Tab moves through the focusable controls of a page in their design order.
  void tabOrderWithinEachPage() {
    class mirovox::Window1* w = mirovox::Window1();
    const std::vector<std::vector<QString>> expected = {
        {"TonesTextField", "PopupMenuToneMode", "PlayToneStringButton"},
        {"PushButton1", "CodanCallText", "CodanOurText", "CodanCenterFreqText"},
        {"PushButton2", "TextFieldNecode", "PushButton3", "TextFieldNecodeCallingID"},
    };
    for (int page = 0; page < 3; ++page) {
      QWidget* start = w->findChild<QWidget*>(expected[size_t(page)].front());
      std::vector<QString> seen{start->objectName()};
      for (QWidget* n = start->nextInFocusChain(); n != start && seen.size() < expected[size_t(page)].size();
           n = n->nextInFocusChain()) {
        if (n->parentWidget() == w->TabPanel1()->Page(page) && n->focusPolicy() != Qt::NoFocus) {
          seen.push_back(n->objectName());
        }
      }
      QCOMPARE(seen, expected[size_t(page)]);
    }
  }

  // Every control event reaches its own handler, once, with that control.
  void eventsReachTheirHandlers() {
    class mirovox::Window1* w = mirovox::Window1();
    w->Show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    std::vector<Event> events;
    SetHandlerObserver([&](const std::string& h, QObject* s) { events.push_back({h, s}); });

    auto clickOn = [&](int page, QAbstractButton* button) {
      w->TabPanel1()->SetValue(page - 1);
      QApplication::processEvents();
      events.clear();
      QTest::mouseClick(button, Qt::LeftButton);
    };
    struct Case {
      const char* handler;
      int page;
      QAbstractButton* button;
    };
    std::vector<Case> cases = {
        {"PlayToneStringButton_Action", 1, w->PlayToneStringButton()},
        {"PushButton1_Action", 2, w->PushButton1()},
        {"PushButton2_Action", 3, w->PushButton2()},
        {"PushButton3_Action", 3, w->PushButton3()},
    };
    for (int i = 0; i < 16; ++i) cases.push_back({"BevelButton1_Action", 1, w->BevelButton1(i)});
    for (const Case& c : cases) {
      clickOn(c.page, c.button);
      QCOMPARE(events.size(), size_t(1));
      QCOMPARE(events[0].handler, std::string(c.handler));
      QCOMPARE(events[0].sender, static_cast<QObject*>(c.button));
    }

    // A change of the popup's selection reaches its Change handler.
    w->TabPanel1()->SetValue(0);
    events.clear();
    w->PopupMenuToneMode()->SetListIndex(3);
    QCOMPARE(events.size(), size_t(1));
    QCOMPARE(events[0].handler, std::string("PopupMenuToneMode_Change"));
    QCOMPARE(events[0].sender, static_cast<QObject*>(w->PopupMenuToneMode()));
    events.clear();
    w->PopupMenuToneMode()->SetListIndex(0);
    QCOMPARE(events.size(), size_t(1));

    // Segments have no event bound.
    events.clear();
    w->TabPanel1()->SetValue(1);
    QApplication::processEvents();
    QTest::mouseClick(w->SegmentedCodan()->Item(2), Qt::LeftButton);
    QVERIFY(events.empty());

    // Timer2, once armed, fires its handler once.
    events.clear();
    w->Timer2()->SetPeriod(10);
    w->Timer2()->SetMode(1);
    QTRY_COMPARE(events.size(), size_t(1));
    QCOMPARE(events[0].handler, std::string("Timer2_Action"));
    QCOMPARE(events[0].sender, static_cast<QObject*>(w->Timer2()));
    QCOMPARE(w->Timer2()->Mode(), 0);
    QTest::qWait(100);
    QCOMPARE(events.size(), size_t(1));

    SetHandlerObserver({});
    w->TabPanel1()->SetValue(0);
  }

  // The segmented control keeps at most one segment selected, by click or
  // by code, and can be left with none.
  void segmentsSelectOneAtATime() {
    platform::SegmentedControl seg;
    seg.resize(339, 24);
    for (const char* t : {"a", "b", "c"}) seg.AppendItem(t, 61);
    seg.SetSelectionType(platform::SegmentedControl::SelectionType::Single);
    seg.SizeToFit();
    QCOMPARE(seg.width(), 183);
    auto selected = [&] {
      std::vector<int> on;
      for (int i = 0; i <= seg.LastItemIndex(); ++i) {
        if (seg.Item(i)->Selected()) on.push_back(i);
      }
      return on;
    };
    QCOMPARE(selected(), std::vector<int>{});
    seg.Item(1)->SetSelected(true);
    QCOMPARE(selected(), std::vector<int>{1});
    seg.Item(2)->SetSelected(true);
    QCOMPARE(selected(), std::vector<int>{2});
    seg.Item(2)->SetSelected(false);
    QCOMPARE(selected(), std::vector<int>{});
    seg.show();
    QTest::mouseClick(seg.Item(0), Qt::LeftButton);
    QCOMPARE(selected(), std::vector<int>{0});
    QTest::mouseClick(seg.Item(0), Qt::LeftButton);  // a second click keeps it
    QCOMPARE(selected(), std::vector<int>{0});
    QTest::mouseClick(seg.Item(1), Qt::LeftButton);
    QCOMPARE(selected(), std::vector<int>{1});
  }

  // The popup's selection: -1 selects none, an index past the list is
  // ignored; the tab panel ignores pages that do not exist.
  void selectionsOutOfRange() {
    platform::PopupMenu popup;
    for (const char* t : {"x", "y"}) popup.AddRow(t);
    int changes = 0;
    popup.SetChangeHandler([&](platform::PopupMenu*) { ++changes; });
    popup.SetListIndex(1);
    QCOMPARE(popup.Text(), std::string("y"));
    popup.SetListIndex(1);  // no change, no event
    popup.SetListIndex(2);
    popup.SetListIndex(-2);
    QCOMPARE(popup.ListIndex(), 1);
    QCOMPARE(changes, 1);
    popup.SetListIndex(-1);
    QCOMPARE(popup.ListIndex(), -1);
    QCOMPARE(popup.Text(), std::string());
    QCOMPARE(changes, 2);

    platform::TabPanel tabs;
    tabs.AppendPanel("one");
    tabs.AppendPanel("two");
    tabs.SetValue(1);
    tabs.SetValue(2);
    tabs.SetValue(-1);
    QCOMPARE(tabs.Value(), 1);
  }

  // A repeating timer fires until it is switched off; a new period restarts
  // the count.
  void timerModes() {
    platform::Timer t;
    int fired = 0;
    t.SetActionHandler([&](platform::Timer* sender) {
      QCOMPARE(sender, &t);
      ++fired;
    });
    t.SetPeriod(5);
    QTest::qWait(30);
    QCOMPARE(fired, 0);  // created off
    t.SetMode(2);
    QTRY_VERIFY(fired >= 3);
    QCOMPARE(t.Mode(), 2);
    t.SetMode(0);
    const int stopped = fired;
    QTest::qWait(30);
    QCOMPARE(fired, stopped);
  }
};

QTEST_MAIN(Window1Test)
#include "window1_test.moc"
