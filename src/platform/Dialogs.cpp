/*
 * Shows message boxes and opens web addresses, each through a test hook when one is set and
 * through Qt otherwise. The two hooks are file-level globals that the setters replace. ShowModal
 * builds a QMessageBox from the dialog's fields and gives each visible button a Qt role. It then
 * maps the Qt button that was clicked back to one of the dialog's own three buttons, so callers
 * never see Qt types.
 */
#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "platform/QtText.h"

namespace platform {

namespace {

std::function<void(const MessageDialog&)> g_dialogHook;
std::function<void(const std::string&)> g_urlHook;

}  // namespace

MessageDialog::MessageDialog() {
  ActionButton = {"OK", true};
  CancelButton = {"Cancel", false};
  AlternateActionButton = {"Don't Save", false};
}

MessageDialogButton* MessageDialog::ShowModal() {
  if (g_dialogHook) {
    g_dialogHook(*this);
    return &ActionButton;
  }
  QMessageBox box;
  if (!Title.empty()) box.setWindowTitle(ToQString(Title));
  box.setText(ToQString(Message));
  if (!Explanation.empty()) box.setInformativeText(ToQString(Explanation));
  // Plain text keeps markup-like characters in the message from being read as rich text.
  box.setTextFormat(Qt::PlainText);
  QAbstractButton* action = nullptr;
  QAbstractButton* cancel = nullptr;
  QAbstractButton* alternate = nullptr;
  if (ActionButton.Visible) action = box.addButton(ToQString(ActionButton.Caption), QMessageBox::AcceptRole);
  if (AlternateActionButton.Visible) {
    alternate = box.addButton(ToQString(AlternateActionButton.Caption), QMessageBox::DestructiveRole);
  }
  if (CancelButton.Visible) cancel = box.addButton(ToQString(CancelButton.Caption), QMessageBox::RejectRole);
  // qobject_cast yields null when the action button was hidden and never added, so there is then
  // no default button.
  if (auto* def = qobject_cast<QPushButton*>(action)) box.setDefaultButton(def);
  // Escape picks the cancel button, else the action button; with neither visible, Escape sets no
  // button.
  if (cancel) box.setEscapeButton(cancel);
  else if (action) box.setEscapeButton(action);
  box.exec();
  QAbstractButton* pressed = box.clickedButton();
  // clickedButton is null when the box closes without a click, and that case falls through to the
  // cancel button, which is returned even when it was hidden.
  if (pressed && pressed == action) return &ActionButton;
  if (pressed && pressed == alternate) return &AlternateActionButton;
  return &CancelButton;
}

void SetMessageDialogHook(std::function<void(const MessageDialog&)> hook) { g_dialogHook = std::move(hook); }

void ShowURL(const std::string& url) {
  if (g_urlHook) {
    g_urlHook(url);
    return;
  }
  // Tolerant mode lets QUrl repair common slips, such as unescaped spaces, instead of rejecting
  // the address.
  QDesktopServices::openUrl(QUrl(ToQString(url), QUrl::TolerantMode));
}

void SetShowURLHook(std::function<void(const std::string&)> hook) { g_urlHook = std::move(hook); }

}  // namespace platform
