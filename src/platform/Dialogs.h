#pragma once

#include <functional>
#include <string>

namespace platform {

// A button of a MessageDialog.
struct MessageDialogButton {
  std::string Caption;
  bool Visible = true;
};

// A modal message box: a message, an optional explanation and up to three
// buttons. By default only the action button ("OK") shows.
class MessageDialog {
 public:
  MessageDialog();

  std::string Title;
  std::string Message;
  std::string Explanation;
  MessageDialogButton ActionButton;
  MessageDialogButton CancelButton;
  MessageDialogButton AlternateActionButton;

  // Shows the dialog, not attached to any window, and waits until the user
  // dismisses it; returns the button pressed (the cancel button when the
  // dialog is closed otherwise).
  MessageDialogButton* ShowModal();
};

// For tests: when set, ShowModal hands the dialog to the hook instead of
// showing it, and returns the action button. An empty hook shows dialogs
// again.
void SetMessageDialogHook(std::function<void(const MessageDialog&)> hook);

// Opens the address in the default web browser. Returns nothing: whether a
// browser opened is not known.
void ShowURL(const std::string& url);

// For tests: when set, ShowURL hands the address to the hook instead of
// opening a browser. An empty hook opens browsers again.
void SetShowURLHook(std::function<void(const std::string&)> hook);

}  // namespace platform
