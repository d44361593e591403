#pragma once

#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace platform {

// A node of the menu tree: a menu, a command or a separator (Text "-").
// The tree is plain objects; each command owns the QAction that stands for
// it in every Qt menu bar built from the tree, so one tree can serve the
// application and its window.
//
// Choosing a command runs, in this order: the handler bound to the item's
// Name with Application::AddMenuHandler, if it answers true; else the
// item's own command (the standard editing commands by their names
// "EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear",
// "EditSelectAll" act on the focused text field; a QuitMenuItem quits).
class MenuItem {
 public:
  MenuItem();
  virtual ~MenuItem();
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }

  // The caption; "&" marks the next letter as the mnemonic ("&&" is a plain
  // "&"); "-" makes the item a separator.
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);

  // "Cmd+" and a key ("Cmd+Q"); Cmd is the Control key where the platform
  // has no Command key. Empty: no shortcut.
  const std::string& KeyboardShortcut() const { return shortcut_; }
  void SetKeyboardShortcut(const std::string& shortcut);

  bool AutoEnable() const { return autoEnable_; }
  void SetAutoEnable(bool on) { autoEnable_ = on; }

  bool IsSeparator() const { return text_ == "-"; }

  // Appends `item` as the last child; this item takes ownership.
  void Append(std::unique_ptr<MenuItem> item);
  int Count() const { return static_cast<int>(children_.size()); }
  MenuItem* Item(int index) const;
  // The direct child of that name, or none.
  MenuItem* Child(const std::string& name) const;
  // This item or the first item below it of that name, or none.
  MenuItem* FindItem(const std::string& name);
  MenuItem* Parent() const { return parent_; }

  // The QAction that stands for this command in Qt menus.
  QAction* Action() const { return action_.get(); }

  // Runs the item as if the user had chosen it.
  void Choose();

  // Where the item shows: in the menu it is appended to, or in the
  // application menu.
  enum class Placement { InMenu, ApplicationMenu };
  virtual Placement Place() const { return Placement::InMenu; }

 protected:
  // The item's own command, run when no bound handler took the choice.
  virtual void Command();

 private:
  std::string name_;
  std::string text_;
  std::string shortcut_;
  bool autoEnable_ = true;
  MenuItem* parent_ = nullptr;
  std::vector<std::unique_ptr<MenuItem>> children_;
  std::unique_ptr<QAction> action_;
};

// The standard quit command: quits the application the normal way, each
// window first being asked to close.
class QuitMenuItem : public MenuItem {
 protected:
  void Command() override;
};

// A command that shows in the application menu, not in the menu it is
// appended to. Where the platform has no application menu (everywhere but
// macOS), the menu bar gets a menu of its own in that role, placed first and
// titled with the application's name.
class AppleMenuItem : public MenuItem {
 public:
  Placement Place() const override { return Placement::ApplicationMenu; }
};

// The root of a menu tree: its children are the menus of the bar.
class MenuBar : public MenuItem {
 public:
  // Title of the menu that plays the application menu's role where the
  // platform has none.
  void SetApplicationMenuTitle(const std::string& title) { appMenuTitle_ = title; }
  const std::string& ApplicationMenuTitle() const { return appMenuTitle_; }

  // Fills `bar` (cleared first) with menus built from this tree.
  void Populate(QMenuBar* bar);

 private:
  void AddItems(MenuItem* menu, QMenu* into, std::vector<MenuItem*>& appItems);
  std::string appMenuTitle_ = "Mirovox";
};

}  // namespace platform
