/*
 * Implements the framework's controls as Qt widget subclasses that convert text between UTF-8
 * std::string and QString, and forward Qt signals to one std::function handler per control.
 * TabPanel keeps a list of placements and, from its event filter, moves each placed control so it
 * stays at a fixed point in the parent's coordinates as pages move or resize. SegmentedControl
 * lays its items out left to right in a QButtonGroup whose exclusivity follows the selection type.
 * Timer wraps a precise QTimer and turns single mode off once it fires.
 */
#include "platform/Controls.h"

#include <QButtonGroup>
#include <QEvent>
#include <QPalette>
#include <QStackedWidget>
#include <algorithm>
#include <limits>

#include "platform/QtText.h"

namespace platform {

// ---------------------------------------------------------------- TabPanel

TabPanel::TabPanel(QWidget* parent) : QTabWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // The panel filters its own events too, so its own moves and resizes re-place the page controls.
  installEventFilter(this);
}

int32_t TabPanel::Value() const { return currentIndex(); }

void TabPanel::SetValue(int32_t page) {
  if (page < 0 || page >= count()) return;
  setCurrentIndex(page);
}

QWidget* TabPanel::AppendPanel(const std::string& caption) {
  auto* page = new QWidget;
  addTab(page, ToQString(caption));
  WatchGeometryOf(page);
  // The page has this parent only after addTab; its layout changes move the pages without moving
  // the panel, so it is watched as well.
  WatchGeometryOf(page->parentWidget());  // the panel's page stack
  return page;
}

QWidget* TabPanel::Page(int32_t page) const {
  if (page < 0 || page >= count()) return nullptr;
  return widget(page);
}

void TabPanel::PlaceOnPage(QWidget* control, int32_t page, QPoint pos) {
  QWidget* pageWidget = Page(page);
  if (!control || !pageWidget) return;
  // setParent hides every widget, so controls are shown again unless they were hidden by an
  // explicit hide().
  const bool explicitlyHidden = control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide);
  control->setParent(pageWidget);
  if (!explicitlyHidden) control->show();
  // Placements of deleted controls are dropped before the new one is added, so the list does not
  // fill with dead entries.
  std::erase_if(placements_, [](const Placement& p) { return p.control.isNull(); });
  placements_.push_back({control, pageWidget, pos});
  PlacePageControls(pageWidget);
}

void TabPanel::WatchGeometryOf(QWidget* w) {
  if (!w) return;
  // Installing the same filter twice is harmless: Qt keeps one.
  w->installEventFilter(this);
}

void TabPanel::PlacePageControls(QWidget* page) {
  QWidget* origin = parentWidget();
  // The offset is where the page's origin lies in the parent's coordinates. For example, a page at
  // (4,30) in a panel at (10,10) gives (14,40), and a control placed at (20,50) moves to (6,10) on
  // the page.
  const QPoint pageOffset = origin ? page->mapTo(origin, QPoint(0, 0)) : page->mapTo(this, QPoint(0, 0)) + pos();
  for (const Placement& p : placements_) {
    if (p.page == page && p.control) p.control->move(p.pos - pageOffset);
  }
}

bool TabPanel::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::LayoutRequest:
      // The pages moved within the window: put every control back at its
      // place in the window.
      for (int i = 0; i < count(); ++i) PlacePageControls(widget(i));
      break;
    default:
      break;
  }
  // The event is never consumed, so the watched widgets still handle their own moves and resizes.
  return QTabWidget::eventFilter(watched, event);
}

// --------------------------------------------------------------- TextField

TextField::TextField(QWidget* parent) : QLineEdit(parent) {
  setFrame(true);
  setMaxLength(std::numeric_limits<int>::max());  // no length limit
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setFocusPolicy(Qt::StrongFocus);
  QPalette pal = palette();
  pal.setColor(QPalette::Text, Qt::black);
  pal.setColor(QPalette::Base, Qt::white);
  setPalette(pal);
}

std::string TextField::Text() const { return ToStdString(text()); }
void TextField::SetText(const std::string& text) { setText(ToQString(text)); }

// --------------------------------------------------------------- PopupMenu

PopupMenu::PopupMenu(QWidget* parent) : QComboBox(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setEditable(false);
  // Qt emits this for the user's choice and for setCurrentIndex alike, and only when the index
  // differs.
  connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
    if (change_) change_(this);
  });
}

void PopupMenu::AddRow(const std::string& text) { addItem(ToQString(text)); }
int32_t PopupMenu::ListCount() const { return count(); }
int32_t PopupMenu::ListIndex() const { return currentIndex(); }

void PopupMenu::SetListIndex(int32_t index) {
  // -1 is passed on to Qt, which then shows no selection; anything below -1 or past the end is
  // ignored.
  if (index < -1 || index >= count()) return;
  setCurrentIndex(index);
}

std::string PopupMenu::Text() const { return currentIndex() < 0 ? std::string() : ToStdString(currentText()); }

std::string PopupMenu::List(int32_t index) const {
  if (index < 0 || index >= count()) return {};
  return ToStdString(itemText(index));
}

void PopupMenu::SetChangeHandler(std::function<void(PopupMenu*)> handler) { change_ = std::move(handler); }

// -------------------------------------------------------------- PushButton

PushButton::PushButton(QWidget* parent) : QPushButton(parent) {
  // Neither auto-default nor default, so pressing Return elsewhere in the window does not press
  // this button.
  setAutoDefault(false);
  setDefault(false);
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QPushButton::clicked, this, [this] {
    if (action_) action_(this);
  });
}

std::string PushButton::Caption() const { return ToStdString(text()); }
void PushButton::SetCaption(const std::string& caption) { setText(ToQString(caption)); }
void PushButton::SetActionHandler(std::function<void(PushButton*)> handler) { action_ = std::move(handler); }

// ------------------------------------------------------------- BevelButton

BevelButton::BevelButton(int32_t index, QWidget* parent) : QPushButton(parent), index_(index) {
  setAutoDefault(false);
  setDefault(false);
  setCheckable(false);  // momentary
  setFocusPolicy(Qt::NoFocus);
  QPalette pal = palette();
  pal.setColor(QPalette::ButtonText, Qt::black);
  setPalette(pal);
  connect(this, &QPushButton::clicked, this, [this] {
    if (action_) action_(this);
  });
}

std::string BevelButton::Caption() const { return ToStdString(text()); }
void BevelButton::SetCaption(const std::string& caption) { setText(ToQString(caption)); }
void BevelButton::SetActionHandler(std::function<void(BevelButton*)> handler) { action_ = std::move(handler); }

// ------------------------------------------------------------------- Label

Label::Label(QWidget* parent) : QLabel(parent) {
  setFocusPolicy(Qt::NoFocus);
  setTextInteractionFlags(Qt::NoTextInteraction);
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setAutoFillBackground(true);  // not transparent
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);
}

std::string Label::Text() const { return ToStdString(text()); }
void Label::SetText(const std::string& text) { setText(ToQString(text)); }

// ---------------------------------------------------------- SegmentedControl

SegmentedControlItem::SegmentedControlItem(QWidget* parent) : QToolButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  setAutoRaise(false);
}

std::string SegmentedControlItem::Title() const { return ToStdString(text()); }
void SegmentedControlItem::SetTitle(const std::string& title) { setText(ToQString(title)); }
int32_t SegmentedControlItem::Width() const { return width(); }
void SegmentedControlItem::SetWidth(int32_t width) { setFixedWidth(std::max(0, width)); }
bool SegmentedControlItem::Selected() const { return isCheckable() && isChecked(); }

void SegmentedControlItem::SetSelected(bool selected) {
  if (!isCheckable() || isChecked() == selected) return;
  QButtonGroup* g = group();
  if (!selected && g && g->exclusive()) {
    // An exclusive group refuses to uncheck its checked button; lift the
    // rule for this one change.
    g->setExclusive(false);
    setChecked(false);
    // Exclusivity comes back at once, so later clicks keep the single-selection rule, though for
    // now no button is checked.
    g->setExclusive(true);
    return;
  }
  setChecked(selected);
}

SegmentedControl::SegmentedControl(QWidget* parent) : QWidget(parent), group_(new QButtonGroup(this)) {
  setFocusPolicy(Qt::NoFocus);
  group_->setExclusive(true);
}

SegmentedControlItem* SegmentedControl::AppendItem(const std::string& title, int32_t width) {
  auto* item = new SegmentedControlItem(this);
  item->SetTitle(title);
  item->SetWidth(width);
  // Under None the segment is not checkable, so a click leaves it unselected: the momentary
  // behaviour.
  item->setCheckable(selectionType_ != SelectionType::None);
  group_->addButton(item, static_cast<int>(items_.size()));
  items_.push_back(item);
  LayOutItems();
  item->show();
  return item;
}

int32_t SegmentedControl::LastItemIndex() const { return static_cast<int32_t>(items_.size()) - 1; }

SegmentedControlItem* SegmentedControl::Item(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(items_.size())) return nullptr;
  return items_[static_cast<size_t>(index)];
}

void SegmentedControl::SetSelectionType(SelectionType type) {
  selectionType_ = type;
  // Start from nothing selected, so the new rule holds from here on.
  group_->setExclusive(false);
  for (SegmentedControlItem* item : items_) {
    item->setChecked(false);
    item->setCheckable(type != SelectionType::None);
  }
  group_->setExclusive(type == SelectionType::Single);
}

void SegmentedControl::SizeToFit() {
  int total = 0;
  // Sums the widths SetWidth fixed; for example, segments 60, 80 and 40 wide give a control 180
  // wide.
  for (SegmentedControlItem* item : items_) total += item->width();
  resize(total, height());
  LayOutItems();
}

void SegmentedControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOutItems();
}

void SegmentedControl::LayOutItems() {
  int x = 0;
  for (SegmentedControlItem* item : items_) {
    // Each item starts where the previous one ended and takes the control's full height; items 60
    // and 80 wide start at x 0 and 60.
    item->setGeometry(x, 0, item->width(), height());
    x += item->width();
  }
}

// ------------------------------------------------------------------- Timer

Timer::Timer(QObject* parent) : QObject(parent) {
  // A coarse timer may fire up to 5% early; the period is a promise here.
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // Single mode turns itself off before the handler runs, so the handler sees mode 0 and may
    // restart the timer with SetMode without being undone.
    if (mode_ == kModeSingle) {
      mode_ = kModeOff;
      timer_.stop();
    }
    if (action_) action_(this);
  });
}

void Timer::SetPeriod(int32_t ms) {
  period_ = std::max(0, ms);
  // A stopped timer only stores the period; it takes effect at the next SetMode or Reset.
  if (mode_ != kModeOff) Restart();
}

void Timer::SetMode(int32_t mode) {
  mode_ = (mode == kModeSingle || mode == kModeMultiple) ? mode : kModeOff;
  Restart();
}

void Timer::Reset() { Restart(); }

// Stopping first makes every restart begin a full period anew; mode off leaves the timer stopped.
void Timer::Restart() {
  timer_.stop();
  if (mode_ == kModeOff) return;
  timer_.setSingleShot(mode_ == kModeSingle);
  // A period of 0 makes QTimer fire as soon as the event loop has no other pending events to
  // process.
  timer_.start(period_);
}

void Timer::SetActionHandler(std::function<void(Timer*)> handler) { action_ = std::move(handler); }

}  // namespace platform
