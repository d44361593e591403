/*
 * Builds the main window: its menu bar, title and fixed size, then every control, each placed on
 * one of the three pages of a tab panel. Handlers are bound through a wrapper that first reports
 * each event to an optional observer. Controls are never stored: accessors find them by object
 * name at every call, and the sixteen keys, which all share one name, are found by their index.
 * The Tab order is worked out from page and order properties stored on each control. Window1()
 * creates the single window lazily and raises its Open event; ReleaseWindow1() destroys it, and
 * the destructor unbinds the handlers first.
 */
#include "app/Window1.h"

#include <QString>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/HandlerObserver.h"
#include "app/Keypad.h"
#include "app/MenuBar1.h"
#include "platform/Controls.h"
#include "platform/MenuBar.h"
#include "signalling/ToneEncoder.h"
#include "signalling/ToneTables.h"

namespace mirovox {

namespace {

// Null until Window1() first builds the window, and null again after ReleaseWindow1();
// ExistingWindow1() returns it as it stands.
class Window1* g_window = nullptr;
// Called before every bound handler when it is set; while it is empty, handlers run without it.
HandlerObserver g_observer;

// The keypad: a key's place in the window, from its place on the grid.
// The top left key lies at (42, 152); columns and rows are 52 pixels apart.
struct KeyCell {
  int left;
  int top;
};
// Searches the grid for the key's place, then turns that place into a column (place % kColumns)
// and a row (place / kColumns). For example, column 1 and row 1 give (42 + 52, 152 + 52) = (94,
// 204).
constexpr KeyCell CellOfKey(int32_t index) {
  for (int32_t place = 0; place < signalling::kKeyCount; ++place) {
    if (keypad::kKeysByGrid[static_cast<std::size_t>(place)] == index)
      return {42 + 52 * (place % keypad::kColumns), 152 + 52 * (place / keypad::kColumns)};
  }
  // A key index that is not on the grid lands at (0, 0) rather than failing.
  return {0, 0};
}

// Segments are appended in this order, so a segment's index is its title's position here.
const char* const kCodanCategories[] = {"Routine", "Business", "Safety", "Urgent", "Distress"};
constexpr int kCodanSegmentWidth = 61;

// The Tab-order position of a control within its page.
constexpr const char* kTabOrderProperty = "mirovoxTabOrder";
// A control's page on the tab panel, counted from 1. A widget without this property reads it as 0
// and so joins no page in the Tab chain.
constexpr const char* kPageProperty = "mirovoxPage";

// The control of that name (and class) in the window, or none.
template <class T>
T* FindControl(const QObject* window, const char* name) {
  // findChild searches all descendants and returns null when no object of that name can be cast to
  // T.
  return window->findChild<T*>(QString::fromLatin1(name));
}

// A handler of the window bound to a control's event: the control that
// raised the event is handed on.
template <class Control>
std::function<void(Control*)> Bind(class Window1* window, void (Window1::*handler)(Control*), const char* name) {
  // The name is captured as a pointer, so it must outlive the handler; the string literals passed
  // in this file do.
  return [window, handler, name](Control* sender) {
    if (g_observer) g_observer(name, sender);
    (window->*handler)(sender);
  };
}

// The design values every control on a page shares: its name, size, place
// in the window, page (from 1) and Tab-order position.
void PutOnPage(platform::TabPanel* panel, QWidget* control, const char* name, int page, int left, int top,
               int width, int height, int tabOrder) {
  control->setObjectName(QString::fromLatin1(name));
  control->resize(width, height);
  control->setProperty(kPageProperty, page);
  control->setProperty(kTabOrderProperty, tabOrder);
  // The panel counts its pages from 0, hence page - 1.
  panel->PlaceOnPage(control, page - 1, QPoint(left, top));
}

}  // namespace

void SetHandlerObserver(HandlerObserver observer) { g_observer = std::move(observer); }

Window1::Window1() {
  Layout();
  // The Open event is not raised here; Window1() raises it once the constructor has returned.
  CreateControls();
}

Window1::~Window1() {
  // The controls outlive this part of the window while Qt takes the window
  // down: unbind the handlers first, so no late event reaches a window that
  // is half gone.
  for (auto* c : findChildren<platform::PopupMenu*>()) c->SetChangeHandler({});
  for (auto* c : findChildren<platform::BevelButton*>()) c->SetActionHandler({});
  for (auto* c : findChildren<platform::PushButton*>()) c->SetActionHandler({});
  for (auto* c : findChildren<platform::Timer*>()) {
    // Timers are also switched off, so none fires again during teardown.
    c->SetMode(platform::Timer::kModeOff);
    c->SetActionHandler({});
  }
}

void Window1::Layout() {
  // MenuBar1() builds the shared bar on its first call and returns that same bar afterwards.
  SetMenuBar(MenuBar1());
  setWindowTitle(QStringLiteral("Mirovox"));
  SetContentSize(434, 385);
  SetResizable(false);
  SetTitleBarButtons(/*close=*/true, /*minimise=*/true, /*maximise=*/false);
}

void Window1::CreateControls() {
  // The second part also sets the Tab order of every control, so it must run after all controls
  // exist.
  _CreateControls0();
  _CreateControls1();
}

// Rows 1 to 30 of the window's controls.
void Window1::_CreateControls0() {
  {
    // The panel has a Tab order but no page property; the Tab chain puts it first explicitly.
    auto* c = new platform::TabPanel(Content());
    c->setObjectName(QStringLiteral("TabPanel1"));
    c->setGeometry(26, 21, 372, 344);
    c->AppendPanel("Tone Mirovox");
    c->AppendPanel("CODAN");
    c->AppendPanel("Necode");
    c->SetValue(0);
    c->setProperty(kTabOrderProperty, 0);
  }
  // Looked up by name, which works only because the panel was named just above.
  platform::TabPanel* panel = TabPanel1();
  {
    auto* c = new platform::TextField(Content());
    PutOnPage(panel, c, "TonesTextField", 1, 42, 111, 135, 22, 0);
    c->SetText("0123456789");
  }
  {
    auto* c = new platform::PopupMenu(Content());
    PutOnPage(panel, c, "PopupMenuToneMode", 1, 42, 67, 135, 20, 1);
    // One row per tone-system name, so a list index is also an index into kToneSystemNames.
    for (std::string_view mode : signalling::kToneSystemNames) c->AddRow(std::string(mode));
    c->SetListIndex(0);
    c->SetChangeHandler(Bind(this, &Window1::PopupMenuToneMode_Change, "PopupMenuToneMode_Change"));
  }
  // All sixteen keys share the name BevelButton1 and differ only by index. They take Tab orders 2
  // to 17 on page 1, which places the Play button (18) after them.
  for (int32_t index = 0; index < 16; ++index) {
    auto* c = new platform::BevelButton(index, Content());
    const KeyCell cell = CellOfKey(index);
    PutOnPage(panel, c, "BevelButton1", 1, cell.left, cell.top, 40, 40, 2 + index);
    c->SetCaption(keypad::kDefaultCaptions[static_cast<std::size_t>(index)]);
    c->SetActionHandler(Bind(this, &Window1::BevelButton1_Action, "BevelButton1_Action"));
  }
  {
    auto* c = new platform::PushButton(Content());
    PutOnPage(panel, c, "PlayToneStringButton", 1, 189, 111, 49, 20, 18);
    c->SetCaption("Play");
    c->SetActionHandler(Bind(this, &Window1::PlayToneStringButton_Action, "PlayToneStringButton_Action"));
  }
  {
    auto* c = new platform::Label(Content());
    PutOnPage(panel, c, "ICAOLabel", 1, 350, 105, 100, 20, 19);
    c->SetText("");
  }
  {
    auto* c = new platform::PushButton(Content());
    // Tab orders start again at 0 on each page, because they are compared only within one page.
    PutOnPage(panel, c, "PushButton1", 2, 108, 230, 80, 20, 0);
    c->SetCaption("Send");
    c->SetActionHandler(Bind(this, &Window1::PushButton1_Action, "PushButton1_Action"));
  }
  {
    auto* c = new platform::PushButton(Content());
    PutOnPage(panel, c, "PushButton2", 3, 282, 82, 80, 20, 0);
    c->SetCaption("Send");
    c->SetActionHandler(Bind(this, &Window1::PushButton2_Action, "PushButton2_Action"));
  }
  {
    auto* c = new platform::TextField(Content());
    PutOnPage(panel, c, "TextFieldNecode", 3, 106, 81, 80, 22, 1);
    c->SetText("");
  }
  {
    auto* c = new platform::Label(Content());
    PutOnPage(panel, c, "LabelNecode", 3, 186, 122, 159, 20, 2);
    c->SetText("");
  }
  {
    // On no page: a timer, created off.
    auto* c = new platform::Timer(this);
    // The timer is a child of the window, not of the content area, so the Tab chain built from
    // Content()'s children never includes it. Its handler is bound even though the timer starts
    // off.
    c->setObjectName(QStringLiteral("Timer2"));
    c->SetPeriod(6000);
    c->SetMode(platform::Timer::kModeOff);
    c->SetActionHandler(Bind(this, &Window1::Timer2_Action, "Timer2_Action"));
  }
  {
    auto* c = new platform::PushButton(Content());
    PutOnPage(panel, c, "PushButton3", 3, 41, 122, 106, 20, 3);
    c->SetCaption("Acknowledge");
    c->SetActionHandler(Bind(this, &Window1::PushButton3_Action, "PushButton3_Action"));
  }
  {
    auto* c = new platform::SegmentedControl(Content());
    PutOnPage(panel, c, "SegmentedCodan", 2, 39, 69, 339, 24, 1);
    // This is the control just created, found by the name it was given.
    platform::SegmentedControl* s = SegmentedCodan();
    for (const char* title : kCodanCategories) s->AppendItem(title, kCodanSegmentWidth);
    s->SetSelectionType(platform::SegmentedControl::SelectionType::Single);
    s->SizeToFit();
  }
  {
    auto* c = new platform::TextField(Content());
    // No text is set here; Event_Open fills this field from the saved settings, as it does the
    // other empty fields.
    PutOnPage(panel, c, "CodanCallText", 2, 108, 113, 80, 22, 2);
  }
  {
    auto* c = new platform::TextField(Content());
    PutOnPage(panel, c, "CodanOurText", 2, 108, 155, 80, 22, 3);
  }
}

// Rows 31 to 37 of the window's controls, then the Tab order of every page.
void Window1::_CreateControls1() {
  platform::TabPanel* panel = TabPanel1();
  {
    auto* c = new platform::Label(Content());
    PutOnPage(panel, c, "Label1", 3, 41, 82, 53, 20, 4);
    c->SetText("Call ID:");
  }
  {
    auto* c = new platform::Label(Content());
    PutOnPage(panel, c, "Label2", 2, 41, 114, 55, 20, 4);
    c->SetText("Call ID:");
  }
  {
    auto* c = new platform::Label(Content());
    PutOnPage(panel, c, "Label3", 2, 39, 156, 57, 20, 5);
    c->SetText("Our ID:");
  }
  {
    auto* c = new platform::Label(Content());
    PutOnPage(panel, c, "Label4", 2, 39, 198, 57, 20, 6);
    c->SetText("Center:");
  }
  {
    auto* c = new platform::TextField(Content());
    PutOnPage(panel, c, "CodanCenterFreqText", 2, 108, 196, 80, 22, 7);
  }
  {
    auto* c = new platform::Label(Content());
    PutOnPage(panel, c, "Label5", 2, 200, 198, 100, 20, 8);
    c->SetText("Hz");
  }
  {
    auto* c = new platform::TextField(Content());
    PutOnPage(panel, c, "TextFieldNecodeCallingID", 3, 211, 81, 34, 22, 5);
  }

  // Tab moves through the panel, then through the controls of each page in
  // their Tab order; controls that take no focus are passed over.
  std::vector<QWidget*> chain{panel};
  // Pages run from 1 to the panel's page count, to match the numbering of the page property.
  for (int page = 1; page <= panel->count(); ++page) {
    std::vector<QWidget*> onPage;
    // Only direct and indirect children of the content area are searched; the panel reads page 0
    // and never matches, and controls that take no focus are dropped.
    for (QWidget* w : Content()->findChildren<QWidget*>()) {
      if (w->property(kPageProperty).toInt() == page && w->focusPolicy() != Qt::NoFocus) onPage.push_back(w);
    }
    // A stable sort keeps creation order for controls that share a Tab order.
    std::stable_sort(onPage.begin(), onPage.end(), [](QWidget* a, QWidget* b) {
      return a->property(kTabOrderProperty).toInt() < b->property(kTabOrderProperty).toInt();
    });
    chain.insert(chain.end(), onPage.begin(), onPage.end());
  }
  // Linking each widget to the next one sets the whole sequence: the panel, then page 1 in order,
  // then page 2, then page 3.
  for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// Control accessors: each looks its control up afresh.

platform::TabPanel* Window1::TabPanel1() { return FindControl<platform::TabPanel>(this, "TabPanel1"); }
platform::TextField* Window1::TonesTextField() { return FindControl<platform::TextField>(this, "TonesTextField"); }
platform::PopupMenu* Window1::PopupMenuToneMode() {
  return FindControl<platform::PopupMenu>(this, "PopupMenuToneMode");
}

// Every key has the same name, so the key is picked by its index; the result is null when no key
// has that index.
platform::BevelButton* Window1::BevelButton1(int32_t index) {
  for (platform::BevelButton* key : findChildren<platform::BevelButton*>(QStringLiteral("BevelButton1"))) {
    if (key->Index() == index) return key;
  }
  return nullptr;
}

platform::PushButton* Window1::PlayToneStringButton() {
  return FindControl<platform::PushButton>(this, "PlayToneStringButton");
}
platform::Label* Window1::ICAOLabel() { return FindControl<platform::Label>(this, "ICAOLabel"); }
platform::PushButton* Window1::PushButton1() { return FindControl<platform::PushButton>(this, "PushButton1"); }
platform::PushButton* Window1::PushButton2() { return FindControl<platform::PushButton>(this, "PushButton2"); }
platform::TextField* Window1::TextFieldNecode() { return FindControl<platform::TextField>(this, "TextFieldNecode"); }
platform::Label* Window1::LabelNecode() { return FindControl<platform::Label>(this, "LabelNecode"); }
platform::Timer* Window1::Timer2() { return FindControl<platform::Timer>(this, "Timer2"); }
platform::PushButton* Window1::PushButton3() { return FindControl<platform::PushButton>(this, "PushButton3"); }
platform::SegmentedControl* Window1::SegmentedCodan() {
  return FindControl<platform::SegmentedControl>(this, "SegmentedCodan");
}
platform::TextField* Window1::CodanCallText() { return FindControl<platform::TextField>(this, "CodanCallText"); }
platform::TextField* Window1::CodanOurText() { return FindControl<platform::TextField>(this, "CodanOurText"); }
platform::Label* Window1::Label1() { return FindControl<platform::Label>(this, "Label1"); }
platform::Label* Window1::Label2() { return FindControl<platform::Label>(this, "Label2"); }
platform::Label* Window1::Label3() { return FindControl<platform::Label>(this, "Label3"); }
platform::Label* Window1::Label4() { return FindControl<platform::Label>(this, "Label4"); }
platform::TextField* Window1::CodanCenterFreqText() {
  return FindControl<platform::TextField>(this, "CodanCenterFreqText");
}
platform::Label* Window1::Label5() { return FindControl<platform::Label>(this, "Label5"); }
platform::TextField* Window1::TextFieldNecodeCallingID() {
  return FindControl<platform::TextField>(this, "TextFieldNecodeCallingID");
}

// Menu-item accessors: the item of that name in the window's menu bar.

namespace {
platform::MenuItem* FindMenuItem(platform::MenuBar* bar, const char* name) {
  // With no menu bar, every menu-item accessor returns null.
  return bar ? bar->FindItem(name) : nullptr;
}
}  // namespace

platform::MenuItem* Window1::EditMenu() { return FindMenuItem(GetMenuBar(), "EditMenu"); }
platform::MenuItem* Window1::EditCheckForLatestVersion() {
  return FindMenuItem(GetMenuBar(), "EditCheckForLatestVersion");
}
platform::MenuItem* Window1::EditGoToMirovoxWebsite() { return FindMenuItem(GetMenuBar(), "EditGoToMirovoxWebsite"); }
platform::MenuItem* Window1::EditAboutMirovox() { return FindMenuItem(GetMenuBar(), "EditAboutMirovox"); }
platform::MenuItem* Window1::EditSelectAll() { return FindMenuItem(GetMenuBar(), "EditSelectAll"); }
platform::MenuItem* Window1::UntitledMenu0() { return FindMenuItem(GetMenuBar(), "UntitledMenu0"); }
platform::MenuItem* Window1::EditClear() { return FindMenuItem(GetMenuBar(), "EditClear"); }
platform::MenuItem* Window1::EditPaste() { return FindMenuItem(GetMenuBar(), "EditPaste"); }
platform::MenuItem* Window1::EditCopy() { return FindMenuItem(GetMenuBar(), "EditCopy"); }
platform::MenuItem* Window1::EditCut() { return FindMenuItem(GetMenuBar(), "EditCut"); }
platform::MenuItem* Window1::UntitledMenu1() { return FindMenuItem(GetMenuBar(), "UntitledMenu1"); }
platform::MenuItem* Window1::EditUndo() { return FindMenuItem(GetMenuBar(), "EditUndo"); }
platform::MenuItem* Window1::FileMenu() { return FindMenuItem(GetMenuBar(), "FileMenu"); }
platform::MenuItem* Window1::FileQuit() { return FindMenuItem(GetMenuBar(), "FileQuit"); }

// The one main window: built on the first call, which also raises its Open
// event once the controls exist.
class Window1* Window1() {
  // g_window is set before Event_Open runs, so a call to Window1() during the Open event returns
  // this window instead of building a second one.
  if (!g_window) {
    g_window = new class Window1();
    // Raised only here, and only once per window, after every control exists.
    g_window->Event_Open();
  }
  return g_window;
}

class Window1* ExistingWindow1() { return g_window; }

void ReleaseWindow1() {
  // Deleting runs the destructor, which unbinds handlers and stops timers before the children go.
  // Clearing the pointer means a later call to Window1() builds a new window.
  delete g_window;
  g_window = nullptr;
}

}  // namespace mirovox
