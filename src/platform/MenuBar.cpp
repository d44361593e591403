/*
 * Turns a tree of MenuItem objects into Qt menus. Each item owns a QAction whose triggered signal
 * calls Choose. Choose offers the item's name to the application's handlers first and runs the
 * item's own Command only when no handler takes it. MenuBar::Populate rebuilds a QMenuBar from the
 * tree, making items with children into submenus and adding the actions of the rest. Items placed
 * in the application menu get a system role on macOS; elsewhere they are gathered into an extra
 * first menu.
 */
#include "platform/MenuBar.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include "platform/Application.h"
#include "platform/QtText.h"

namespace platform {

namespace {

// "Cmd+X" in the framework's notation as a Qt key sequence: Qt's "Ctrl" is
// the Command key on macOS and the Control key elsewhere.
QKeySequence ToKeySequence(const std::string& shortcut) {
  QString text = ToQString(shortcut);
  // "Cmd+Q" becomes "Ctrl+Q". The match ignores case, so "cmd+s" becomes "Ctrl+s", and
  // PortableText then parses it.
  text.replace(QLatin1String("Cmd+"), QLatin1String("Ctrl+"), Qt::CaseInsensitive);
  return QKeySequence::fromString(text, QKeySequence::PortableText);
}

}  // namespace

MenuItem::MenuItem() : action_(std::make_unique<QAction>()) {
  // Qt must not move items into the application menu by guessing from
  // their captions; the item's class says where it goes.
  action_->setMenuRole(QAction::NoRole);
  // The lambda captures this. The action is owned by the item and dies with it, which ends the
  // connection too.
  QObject::connect(action_.get(), &QAction::triggered, [this] { Choose(); });
}

MenuItem::~MenuItem() = default;

void MenuItem::SetText(const std::string& text) {
  text_ = text;
  // The separator flag is set again on each call, so changing the caption from "-" to a real
  // caption turns the item back into a command.
  action_->setSeparator(IsSeparator());
  action_->setText(IsSeparator() ? QString() : ToQString(text));
}

void MenuItem::SetKeyboardShortcut(const std::string& shortcut) {
  shortcut_ = shortcut;
  action_->setShortcut(shortcut.empty() ? QKeySequence() : ToKeySequence(shortcut));
}

void MenuItem::Append(std::unique_ptr<MenuItem> item) {
  if (!item) return;
  // The parent link is set here, and a null item is ignored.
  item->parent_ = this;
  children_.push_back(std::move(item));
}

MenuItem* MenuItem::Item(int index) const {
  // An index outside 0..Count()-1 gives null instead of reaching into the vector.
  if (index < 0 || index >= Count()) return nullptr;
  return children_[static_cast<size_t>(index)].get();
}

MenuItem* MenuItem::Child(const std::string& name) const {
  for (const auto& child : children_) {
    if (child->Name() == name) return child.get();
  }
  return nullptr;
}

// The search is depth-first, checking this item before its children, so the first match in tree
// order wins.
MenuItem* MenuItem::FindItem(const std::string& name) {
  if (name_ == name) return this;
  for (const auto& child : children_) {
    if (MenuItem* found = child->FindItem(name)) return found;
  }
  return nullptr;
}

void MenuItem::Choose() {
  // Separators and items that have children are menus, not commands, so choosing them does
  // nothing.
  if (IsSeparator() || !children_.empty()) return;
  if (Application* app = ApplicationObject()) {
    if (app->HandleMenuItem(name_)) return;
  }
  Command();
}

void MenuItem::Command() {
  // The standard editing commands, on the text field that has the focus.
  auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  // Only a focused QLineEdit is handled; with any other focus widget, the editing commands do
  // nothing.
  if (!field) return;
  if (name_ == "EditUndo") {
    field->undo();
  } else if (name_ == "EditCut") {
    field->cut();
  } else if (name_ == "EditCopy") {
    field->copy();
  } else if (name_ == "EditPaste") {
    field->paste();
  } else if (name_ == "EditClear") {
    // Clear removes the selection and nothing else.
    if (field->hasSelectedText()) field->del();
  } else if (name_ == "EditSelectAll") {
    field->selectAll();
  }
}

void QuitMenuItem::Command() {
  if (Application* app = ApplicationObject()) {
    app->Quit();
  } else {
    // With no Application object, Qt's event loop is asked to quit directly.
    QCoreApplication::quit();
  }
}

void MenuBar::Populate(QMenuBar* bar) {
  if (!bar) return;
  // clear removes only the bar's actions. The old QMenu children are deleted next, so repeated
  // calls do not pile up menus. The QActions stay alive because the MenuItems own them.
  bar->clear();
  for (QMenu* old : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete old;

  std::vector<MenuItem*> appItems;
  std::vector<QMenu*> menus;
  for (int i = 0; i < Count(); ++i) {
    MenuItem* menu = Item(i);
    QMenu* qmenu = bar->addMenu(ToQString(menu->Text()));
    qmenu->setObjectName(ToQString(menu->Name()));
    AddItems(menu, qmenu, appItems);
    menus.push_back(qmenu);
  }
#ifdef Q_OS_MACOS
  // Qt moves actions with an application-specific role into the system's
  // application menu by itself.
  (void)appItems;
#else
  if (!appItems.empty()) {
    // An empty title falls back to the application's display name.
    auto* appMenu = new QMenu(ToQString(appMenuTitle_.empty() ? QGuiApplication::applicationDisplayName().toStdString()
                                                      : appMenuTitle_),
                              bar);
    appMenu->setObjectName(QStringLiteral("ApplicationMenu"));
    for (MenuItem* item : appItems) appMenu->addAction(item->Action());
    // Inserting before the first menu puts the application menu first; when there are no menus, a
    // null position appends it.
    bar->insertMenu(menus.empty() ? nullptr : menus.front()->menuAction(), appMenu);
  }
#endif
}

void MenuBar::AddItems(MenuItem* menu, QMenu* into, std::vector<MenuItem*>& appItems) {
  for (int i = 0; i < menu->Count(); ++i) {
    MenuItem* item = menu->Item(i);
    // Any item with children becomes a submenu, whatever its class or placement.
    if (item->Count() > 0) {
      QMenu* sub = into->addMenu(ToQString(item->Text()));
      sub->setObjectName(ToQString(item->Name()));
      AddItems(item, sub, appItems);
      continue;
    }
    if (item->Place() == Placement::ApplicationMenu) {
#ifdef Q_OS_MACOS
      // On macOS the action is added to its menu with this role, and Qt moves it to the system
      // menu. Elsewhere it is only collected.
      item->Action()->setMenuRole(QAction::ApplicationSpecificRole);
      into->addAction(item->Action());
#endif
      appItems.push_back(item);
      continue;
    }
    // QuitRole lets Qt place the quit command where the platform expects it.
    if (dynamic_cast<QuitMenuItem*>(item)) item->Action()->setMenuRole(QAction::QuitRole);
    into->addAction(item->Action());
  }
}

}  // namespace platform
