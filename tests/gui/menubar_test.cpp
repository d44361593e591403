// The menu bar: its tree, what the window's Qt menu bar shows, the three
// commands of the application menu, the standard editing commands and quit.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <iterator>
#include <string>
#include <vector>

#include "Version.h"
#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/Window1.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/MenuBar.h"
#include "signalling/CodanThread.h"
#include "support/Scratch.h"

namespace {

// The kind of each row sets the expected item type. Quit rows must be QuitMenuItem, AppMenu rows
// AppleMenuItem, and Separator rows must report IsSeparator. Menu and Item rows must be none of
// these.
enum class Kind { Menu, Item, Separator, Quit, AppMenu };

// One expected menu item, looked up by name with FindItem.
struct Row {
  const char* name;
  Kind kind;
  // Any non-empty parent is the name of a top menu, either FileMenu or EditMenu.
  const char* parent;  // "" for the menu bar itself
  const char* text;
  // The shortcut is compared through QKeySequence, so "" means the item must carry an empty key
  // sequence, not just any shortcut.
  const char* shortcut;  // Qt's portable text, "" for none
};

// The menu tree in the order it is built.
const Row kRows[] = {
    {"FileMenu", Kind::Menu, "", "&File", ""},
    {"FileQuit", Kind::Quit, "FileMenu", "&Quit", "Ctrl+Q"},
    {"EditMenu", Kind::Menu, "", "&Edit", ""},
    {"EditUndo", Kind::Item, "EditMenu", "&Undo", "Ctrl+Z"},
    {"UntitledMenu1", Kind::Separator, "EditMenu", "-", ""},
    {"EditCut", Kind::Item, "EditMenu", "Cu&t", "Ctrl+X"},
    {"EditCopy", Kind::Item, "EditMenu", "&Copy", "Ctrl+C"},
    {"EditPaste", Kind::Item, "EditMenu", "&Paste", "Ctrl+V"},
    {"EditClear", Kind::Item, "EditMenu", "&Delete", ""},
    {"UntitledMenu0", Kind::Separator, "EditMenu", "-", ""},
    {"EditSelectAll", Kind::Item, "EditMenu", "Select &All", "Ctrl+A"},
    {"EditAboutMirovox", Kind::AppMenu, "EditMenu", "About Mirovox...", ""},
    {"EditGoToMirovoxWebsite", Kind::AppMenu, "EditMenu", "Go To Mirovox Website...", ""},
    {"EditCheckForLatestVersion", Kind::AppMenu, "EditMenu", "Check For Latest Version", ""},
};

// The title is matched exactly, ampersand included, so "&File" matches but "File" does not.
// Returns nullptr when no top menu has that title.
QMenu* TopMenu(QMenuBar* bar, const QString& title) {
  for (QAction* a : bar->actions()) {
    if (a->menu() && a->menu()->title() == title) return a->menu();
  }
  return nullptr;
}

// A menu's entries as shown: captions, "-" for a separator.
QStringList Entries(QMenu* menu) {
  QStringList out;
  // Separators become "-" so a whole menu can be compared to one QStringList.
  for (QAction* a : menu->actions()) out << (a->isSeparator() ? QString("-") : a->text());
  return out;
}

}  // namespace

// QtTest runs each private slot as a test in declaration order, with init before each one.
class MenuBarTest : public QObject {
  Q_OBJECT

  std::vector<std::string> urls_;
  // urls_ and messages_ collect what the hooks capture in place of opening a browser or a dialog;
  // init empties them for every test.
  std::vector<std::string> messages_;

 // The dialog hook also checks that each message box has only a visible OK button. A failing
 // QCOMPARE inside it returns from the lambda, so messages_ then lacks that message.
 void InstallHooks() {
    platform::SetShowURLHook([this](const std::string& url) { urls_.push_back(url); });
    platform::SetMessageDialogHook([this](const platform::MessageDialog& d) {
      QCOMPARE(d.ActionButton.Caption, std::string("OK"));
      QVERIFY(d.ActionButton.Visible);
      QVERIFY(!d.CancelButton.Visible);
      QVERIFY(!d.AlternateActionButton.Visible);
      messages_.push_back(d.Message);
    });
  }

 private slots:
  // The hooks are installed after startup and start values, so every test begins with them in
  // place.
  void initTestCase() {
    mirovox::test::UseScratchFolders();
    mirovox::_Startup();
    mirovox::App().SetStartValues();
    InstallHooks();
  }

  void init() {
    urls_.clear();
    messages_.clear();
    // applicationCommands changes the short version per data row. Resetting it here lets
    // aboutBoxHasOneButton expect kShortVersion, not the last row's "2.0 beta&x=1".
    platform::SetShortVersion(mirovox::kShortVersion);
  }

  // Hooks are cleared and Codan threads are waited on before the window is released.
  void cleanupTestCase() {
    platform::SetShowURLHook({});
    platform::SetMessageDialogHook({});
    mirovox::signalling::CodanThread::WaitForAll();
    mirovox::ReleaseWindow1();
  }

  // One menu bar, built once, holds the fourteen items of the table once
  // each, and is the menu bar of the application and of the window.
  void treeBuiltOnce() {
    // The class keyword is needed because MenuBar1 also names a function; the second call must
    // return the same bar.
    class mirovox::MenuBar1* bar = mirovox::MenuBar1();
    QCOMPARE(mirovox::MenuBar1(), bar);
    // The casts give both sides the platform::MenuBar* type that GetMenuBar returns.
    QCOMPARE(static_cast<platform::MenuBar*>(bar), mirovox::App().GetMenuBar());
    QCOMPARE(static_cast<platform::MenuBar*>(bar), mirovox::Window1()->GetMenuBar());

    QCOMPARE(bar->Count(), 2);
    QCOMPARE(bar->Item(0)->Name(), std::string("FileMenu"));
    QCOMPARE(bar->Item(1)->Name(), std::string("EditMenu"));
    // One running child counter per top menu, slot 0 for File and 1 for Edit. Each row must sit at
    // its menu's next index, e.g. EditUndo at 0, UntitledMenu1 at 1, through
    // EditCheckForLatestVersion at 10.
    std::vector<int> childIndex(2, 0);
    for (const Row& r : kRows) {
      platform::MenuItem* item = bar->FindItem(r.name);
      QVERIFY2(item, r.name);
      // An empty parent string, tested by its first char, means the menu bar itself.
      platform::MenuItem* parent = *r.parent ? bar->Child(r.parent) : bar;
      QCOMPARE(item->Parent(), parent);
      if (parent != bar) {
        const int slot = std::string(r.parent) == "FileMenu" ? 0 : 1;
        QCOMPARE(parent->Item(childIndex[size_t(slot)]++), item);  // in table order
      }
      QCOMPARE(item->Text(), std::string(r.text));
      QVERIFY(item->AutoEnable());
      QCOMPARE(item->IsSeparator(), r.kind == Kind::Separator);
      // Only Quit rows may be QuitMenuItem, and only AppMenu rows AppleMenuItem.
      QCOMPARE(dynamic_cast<platform::QuitMenuItem*>(item) != nullptr, r.kind == Kind::Quit);
      QCOMPARE(dynamic_cast<platform::AppleMenuItem*>(item) != nullptr, r.kind == Kind::AppMenu);
      QCOMPARE(item->Action()->shortcut(), QKeySequence(QString(r.shortcut)));
    }
    QCOMPARE(bar->Child("FileMenu")->Count(), 1);
    // Edit's 11 children are the 12 table rows under EditMenu minus the Edit menu itself: 8 edit
    // entries plus the 3 application commands.
    QCOMPARE(bar->Child("EditMenu")->Count(), 11);
    // 2 menus + 1 File child + 11 Edit children = 14 rows.
    static_assert(std::size(kRows) == 14);
  }

  // The window's accessors give the items of their names.
  void windowAccessorsFindItems() {
    class mirovox::Window1* w = mirovox::Window1();
    platform::MenuBar* bar = mirovox::MenuBar1();
    // Each window accessor must return exactly the item FindItem gives for that name, never null.
    const std::vector<std::pair<platform::MenuItem*, const char*>> pairs = {
        {w->EditMenu(), "EditMenu"},
        {w->EditCheckForLatestVersion(), "EditCheckForLatestVersion"},
        {w->EditGoToMirovoxWebsite(), "EditGoToMirovoxWebsite"},
        {w->EditAboutMirovox(), "EditAboutMirovox"},
        {w->EditSelectAll(), "EditSelectAll"},
        {w->UntitledMenu0(), "UntitledMenu0"},
        {w->EditClear(), "EditClear"},
        {w->EditPaste(), "EditPaste"},
        {w->EditCopy(), "EditCopy"},
        {w->EditCut(), "EditCut"},
        {w->UntitledMenu1(), "UntitledMenu1"},
        {w->EditUndo(), "EditUndo"},
        {w->FileMenu(), "FileMenu"},
        {w->FileQuit(), "FileQuit"},
    };
    for (const auto& [item, name] : pairs) {
      QVERIFY2(item, name);
      QCOMPARE(item, bar->FindItem(name));
    }
  }

  // What the window's menu bar shows: the application menu first with its
  // three commands, File with Quit, Edit ending in Select All.
  void shownMenus() {
    // The titles checked differ by platform: on macOS only File and Edit show; elsewhere a Mirovox
    // menu comes first.
    QMenuBar* qbar = mirovox::Window1()->menuBar();
    QStringList titles;
    for (QAction* a : qbar->actions()) titles << a->text();
#ifdef Q_OS_MACOS
    QCOMPARE(titles, QStringList({"&File", "&Edit"}));
#else
    QCOMPARE(titles, QStringList({"Mirovox", "&File", "&Edit"}));
    QCOMPARE(Entries(TopMenu(qbar, "Mirovox")),
             QStringList({"About Mirovox...", "Go To Mirovox Website...", "Check For Latest Version"}));
#endif
    QCOMPARE(Entries(TopMenu(qbar, "&File")), QStringList({"&Quit"}));
    // Edit shows 8 entries although it holds 11 items: the 3 application commands are not among
    // them.
    QCOMPARE(Entries(TopMenu(qbar, "&Edit")),
             QStringList({"&Undo", "-", "Cu&t", "&Copy", "&Paste", "&Delete", "-", "Select &All"}));
  }

  // The three application commands, chosen from the menu, reach App's
  // handlers; each handler answers true.
  void applicationCommands_data() {
    QTest::addColumn<QString>("version");
    QTest::newRow("build version") << QString(mirovox::kShortVersion);
    // An empty version gives the message "Mirovox " and URLs ending in "version=".
    QTest::newRow("empty") << QString();
    // The expected URL puts v in unchanged, so this row checks that the blank and ampersand reach
    // the URL as given.
    QTest::newRow("blank and ampersand") << QString("2.0 beta&x=1");
  }
  void applicationCommands() {
    QFETCH(QString, version);
    const std::string v = version.toStdString();
    platform::SetShortVersion(v);
    const std::string base = mirovox::kWebsiteBase;

    mirovox::Window1()->EditAboutMirovox()->Action()->trigger();
    // Exactly one message, so About showed one box and no other command did.
    QCOMPARE(messages_, std::vector<std::string>{"Mirovox " + v});
    // The hook took the box, so no modal dialog stays open.
    QVERIFY(!QApplication::activeModalWidget());

    mirovox::Window1()->EditCheckForLatestVersion()->Action()->trigger();
    mirovox::Window1()->EditGoToMirovoxWebsite()->Action()->trigger();
    // The order follows the triggers: the version check URL first, then the website.
    QCOMPARE(urls_, (std::vector<std::string>{base + "/version.html?prog=mirovox&version=" + v,
                                              base + "/software/mirovox.html"}));

    // Calling the handlers directly fires the hooks again, but the vectors are not checked after
    // this.
    QVERIFY(mirovox::App()._EditAboutMirovox_Action());
    QVERIFY(mirovox::App()._EditCheckForLatestVersion_Action());
    QVERIFY(mirovox::App()._EditGoToMirovoxWebsite_Action());
  }

  // Without the hook, the About box is a real modal dialog with the message
  // and a single "OK" button, and pressing OK ends it.
  void aboutBoxHasOneButton() {
    // Without the hook a real QMessageBox runs its own event loop. The zero-delay timer fires
    // inside that loop, records text and buttons, then clicks the first button to end it.
    platform::SetMessageDialogHook({});
    QString text;
    QStringList buttons;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // If no modal box is up, nothing is recorded, so the comparisons below fail instead of
      // hanging.
      if (!box) return;
      text = box->text();
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
      if (!box->buttons().isEmpty()) box->buttons().front()->click();
    });
    QVERIFY(mirovox::App()._EditAboutMirovox_Action());
    QCOMPARE(text, QString("Mirovox ") + mirovox::kShortVersion);
    QCOMPARE(buttons, QStringList({"OK"}));
    QVERIFY(!QApplication::activeModalWidget());
    // Restores capture for the tests that follow.
    InstallHooks();
  }

  // The six Edit commands act on the focused text field.
  void editCommandsOnFocusedField() {
    class mirovox::Window1* w = mirovox::Window1();
    w->Show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Page 0 holds TonesTextField, so the field can take focus.
    w->TabPanel1()->SetValue(0);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    platform::TextField* field = w->TonesTextField();
    field->setFocus();
    // Focus may arrive after later events, so QTRY polls.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
    field->SetText("12345");

    auto choose = [&](platform::MenuItem* item) { item->Action()->trigger(); };
    choose(w->EditSelectAll());
    QCOMPARE(field->selectedText(), QString("12345"));
    choose(w->EditCopy());
    QCOMPARE(QApplication::clipboard()->text(), QString("12345"));
    // With the cursor at the end, Paste appends: "12345" + "12345".
    field->setCursorPosition(5);
    choose(w->EditPaste());
    QCOMPARE(field->Text(), std::string("1234512345"));
    // Undo reverts the paste to "12345".
    choose(w->EditUndo());
    QCOMPARE(field->Text(), std::string("12345"));
    // Selecting 2 chars from 0 picks "12"; Cut leaves "345" and puts "12" on the clipboard.
    field->setSelection(0, 2);
    choose(w->EditCut());
    QCOMPARE(field->Text(), std::string("345"));
    QCOMPARE(QApplication::clipboard()->text(), QString("12"));
    // Selecting "3" and choosing Delete leaves "45".
    field->setSelection(0, 1);
    choose(w->EditClear());
    QCOMPARE(field->Text(), std::string("45"));
    // Delete with nothing selected removes nothing, wherever the cursor is.
    for (int at : {0, 1, 2}) {
      field->setCursorPosition(at);
      QVERIFY(!field->hasSelectedText());
      choose(w->EditClear());
      QCOMPARE(field->Text(), std::string("45"));
    }

    // With no text field focused, they change nothing.
    w->PushButton1()->setFocus();
    // Focus ends on the tab panel, away from any text field.
    w->TabPanel1()->setFocus();
    QTRY_VERIFY(QApplication::focusWidget() != field);
    choose(w->EditSelectAll());
    choose(w->EditClear());
    // The field still holds "45" after Select All and Delete.
    QCOMPARE(field->Text(), std::string("45"));
  }

  // Quit, by its shortcut, closes the window the normal way (its
  // CancelClose runs first).
  void quitClosesTheWindow() {
    class mirovox::Window1* w = mirovox::Window1();
    w->Show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->TonesTextField()->SetText("98 76");
    // Emptied first, so a match afterwards proves the close path copied the field's text during
    // quit.
    mirovox::App().toneText = "";
    QTest::keyClick(w, Qt::Key_Q, Qt::ControlModifier);
    // Ctrl+Q reaches FileQuit's shortcut, and the window is hidden by the time keyClick returns.
    QVERIFY(!w->isVisible());
    QCOMPARE(mirovox::App().toneText, std::string("98 76"));
  }
};

// QTEST_MAIN builds the QApplication and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(MenuBarTest)
#include "menubar_test.moc"
