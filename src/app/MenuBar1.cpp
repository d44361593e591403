/*
 * Builds the program's menu bar and hands out one shared instance of it. The constructor sets the
 * application menu's title and then adds the File menu and the Edit menu, in that order. Every
 * item is made by one helper that names it, turns on auto-enable, sets its caption and, unless it
 * is a separator, its shortcut. Menus and items are later found by these names, so a renamed item
 * is no longer found by code that asks for the old name.
 */
#include "app/MenuBar1.h"

#include <memory>
#include <string>

namespace mirovox {

namespace {

// Owns the single menu bar; it is empty until the first call to MenuBar1() and empty again after
// ReleaseMenuBar1().
std::unique_ptr<class MenuBar1> g_menuBar;

// Makes one item: name, auto-enable, caption, then the shortcut (none for a
// separator).
template <class Item>
std::unique_ptr<platform::MenuItem> MakeItem(const std::string& name, const std::string& text,
                                             const std::string& shortcut) {
  auto item = std::make_unique<Item>();
  item->SetName(name);
  item->SetAutoEnable(true);
  item->SetText(text);
  if (!item->IsSeparator()) item->SetKeyboardShortcut(shortcut);
  return item;
}

}  // namespace

MenuBar1::MenuBar1() {
  SetApplicationMenuTitle("Mirovox");
  Untitled0();
  Untitled1();
}

// The File menu.
void MenuBar1::Untitled0() {
  Append(MakeItem<platform::MenuItem>("FileMenu", "&File", ""));
  // Child finds the File menu by the name given on the line above, so the menu must be appended
  // before any of its items.
  Child("FileMenu")->Append(MakeItem<platform::QuitMenuItem>("FileQuit", "&Quit", "Cmd+Q"));
}

// The Edit menu, and the three commands of the application menu.
void MenuBar1::Untitled1() {
  Append(MakeItem<platform::MenuItem>("EditMenu", "&Edit", ""));
  struct Row {
    bool applicationMenu;
    const char* name;
    const char* text;
    const char* shortcut;
  };
  static const Row rows[] = {
      {false, "EditUndo", "&Undo", "Cmd+Z"},
      {false, "UntitledMenu1", "-", ""},
      {false, "EditCut", "Cu&t", "Cmd+X"},
      {false, "EditCopy", "&Copy", "Cmd+C"},
      {false, "EditPaste", "&Paste", "Cmd+V"},
      {false, "EditClear", "&Delete", ""},
      {false, "UntitledMenu0", "-", ""},
      {false, "EditSelectAll", "Select &All", "Cmd+A"},
      {true, "EditAboutMirovox", "About Mirovox...", ""},
      {true, "EditGoToMirovoxWebsite", "Go To Mirovox Website...", ""},
      {true, "EditCheckForLatestVersion", "Check For Latest Version", ""},
  };
  // Rows flagged for the application menu are made as AppleMenuItem and the rest as plain items;
  // all of them go into the Edit menu in the table's order.
  for (const Row& r : rows) {
    auto item = r.applicationMenu ? MakeItem<platform::AppleMenuItem>(r.name, r.text, r.shortcut)
                                  : MakeItem<platform::MenuItem>(r.name, r.text, r.shortcut);
    Child("EditMenu")->Append(std::move(item));
  }
}

class MenuBar1* MenuBar1() {
  // The bar is built on the first call only; later calls return that same object.
  if (!g_menuBar) g_menuBar = std::make_unique<class MenuBar1>();
  return g_menuBar.get();
}

void ReleaseMenuBar1() { g_menuBar.reset(); }

}  // namespace mirovox
