#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QButtonGroup;

namespace platform {

// The framework's controls on Qt Widgets. Every text goes in and out as
// UTF-8 in a std::string. A control is found in its window by its Qt object
// name (QObject::objectName), which is the name it was added under.
//
// Events: each control with an event takes one handler, which receives the
// control itself. Setting a handler replaces the one before; an empty
// handler unbinds it.

// A tab panel. Its pages are plain widgets; controls are put on a page with
// PlaceOnPage, at a position given in the coordinates of the widget that the
// panel itself lies on (the window's content area), so a control stands at
// the same place in the window whatever the size of the tabs.
class TabPanel : public QTabWidget {
  Q_OBJECT
 public:
  explicit TabPanel(QWidget* parent = nullptr);

  // The page shown, counted from 0. Setting a page that does not exist
  // changes nothing.
  int32_t Value() const;
  void SetValue(int32_t page);

  // Appends a page with that caption; returns the page.
  QWidget* AppendPanel(const std::string& caption);
  // The page of that index (from 0), or none.
  QWidget* Page(int32_t page) const;

  // Makes `control` a child of the page and keeps it at `pos` in the
  // coordinates of this panel's parent widget, re-placing it whenever the
  // panel lays its pages out.
  void PlaceOnPage(QWidget* control, int32_t page, QPoint pos);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void WatchGeometryOf(QWidget* w);
  void PlacePageControls(QWidget* page);
  struct Placement {
    QPointer<QWidget> control;  // null once the control is gone
    QWidget* page;
    QPoint pos;
  };
  std::vector<Placement> placements_;
};

// A single-line text field.
class TextField : public QLineEdit {
  Q_OBJECT
 public:
  explicit TextField(QWidget* parent = nullptr);
  std::string Text() const;
  void SetText(const std::string& text);
};

// A popup menu: a list of items of which one (or none) is selected.
class PopupMenu : public QComboBox {
  Q_OBJECT
 public:
  explicit PopupMenu(QWidget* parent = nullptr);

  void AddRow(const std::string& text);
  int32_t ListCount() const;
  // The selected item's index, -1 when none is selected. SetListIndex(-1)
  // selects none; an index past the list changes nothing.
  int32_t ListIndex() const;
  void SetListIndex(int32_t index);
  // The selected item's text; empty when none is selected.
  std::string Text() const;
  // The text of item `index`; empty for an index past the list.
  std::string List(int32_t index) const;

  // Change: raised whenever the selected item changes, by the user or by
  // SetListIndex (not when the index set is the one already selected).
  void SetChangeHandler(std::function<void(PopupMenu*)> handler);

 private:
  std::function<void(PopupMenu*)> change_;
};

// A button with a caption and an Action event raised when it is pressed.
class PushButton : public QPushButton {
  Q_OBJECT
 public:
  explicit PushButton(QWidget* parent = nullptr);
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  void SetActionHandler(std::function<void(PushButton*)> handler);

 private:
  std::function<void(PushButton*)> action_;
};

// A square momentary key of a control array: it has an index within the
// array, takes no keyboard focus, and raises Action when pressed.
class BevelButton : public QPushButton {
  Q_OBJECT
 public:
  explicit BevelButton(int32_t index = 0, QWidget* parent = nullptr);
  int32_t Index() const { return index_; }
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  void SetActionHandler(std::function<void(BevelButton*)> handler);

 private:
  int32_t index_;
  std::function<void(BevelButton*)> action_;
};

// A single-line text label that takes no focus.
class Label : public QLabel {
  Q_OBJECT
 public:
  explicit Label(QWidget* parent = nullptr);
  std::string Text() const;
  void SetText(const std::string& text);
};

// One segment of a SegmentedControl.
class SegmentedControlItem : public QToolButton {
  Q_OBJECT
 public:
  explicit SegmentedControlItem(QWidget* parent = nullptr);
  std::string Title() const;
  void SetTitle(const std::string& title);
  int32_t Width() const;
  void SetWidth(int32_t width);
  bool Selected() const;
  // Selecting a segment of a single-selection control deselects the others.
  void SetSelected(bool selected);
};

// A row of segments, built from checkable Qt buttons in a button group.
class SegmentedControl : public QWidget {
  Q_OBJECT
 public:
  enum class SelectionType { Single, Multiple, None };

  explicit SegmentedControl(QWidget* parent = nullptr);

  // Appends a segment with that title and width; returns it.
  SegmentedControlItem* AppendItem(const std::string& title, int32_t width);
  // The index of the last segment, -1 when there is none.
  int32_t LastItemIndex() const;
  // The segment of that index, or none.
  SegmentedControlItem* Item(int32_t index) const;

  // Single: at most one segment selected at a time. Multiple: any number.
  // None: segments are momentary and never stay selected.
  void SetSelectionType(SelectionType type);
  SelectionType GetSelectionType() const { return selectionType_; }
  // Resizes the control to the segments' total width.
  void SizeToFit();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayOutItems();
  QButtonGroup* group_;
  std::vector<SegmentedControlItem*> items_;
  SelectionType selectionType_ = SelectionType::Single;
};

// A timer. Mode 0: off; 1: fires once after Period ms, then turns itself
// off; 2: fires every Period ms. Created off. Action is raised on the thread
// that owns the timer (the main thread).
class Timer : public QObject {
  Q_OBJECT
 public:
  static constexpr int32_t kModeOff = 0;
  static constexpr int32_t kModeSingle = 1;
  static constexpr int32_t kModeMultiple = 2;

  explicit Timer(QObject* parent = nullptr);

  int32_t Period() const { return period_; }
  // A new period takes effect at once: a running timer starts its count
  // again. Negative periods count as 0.
  void SetPeriod(int32_t ms);
  int32_t Mode() const { return mode_; }
  // Setting a mode other than 0 (re)starts the count; 0 stops the timer.
  // Other values count as 0.
  void SetMode(int32_t mode);
  void Reset();  // starts the count again, keeping the mode

  void SetActionHandler(std::function<void(Timer*)> handler);

 private:
  void Restart();
  QTimer timer_;
  int32_t period_ = 1000;
  int32_t mode_ = kModeOff;
  std::function<void(Timer*)> action_;
};

}  // namespace platform
