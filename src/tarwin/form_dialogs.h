// The form's open-file dialog and message boxes, reached through one record so a test can
// answer them instead of a user.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tarwin {

enum class MessageKind { info, warning };

struct FormDialogs {
  // The chosen file's full name, or empty when the dialog was cancelled.
  std::function<QString(QWidget* parent, const QString& filter)> open_file;
  std::function<void(QWidget* parent, MessageKind kind, const QString& title, const QString& text)>
      message;
};

// The desktop's own: QFileDialog and QMessageBox.
FormDialogs desktop_dialogs();

}  // namespace tarwin
