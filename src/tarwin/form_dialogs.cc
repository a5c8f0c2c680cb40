/*
 * Fills the dialog record with Qt's static modal calls; each returns only once the user has
 * answered, and a cancelled file dialog yields an empty string.
 */
#include "tarwin/form_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace tarwin {

FormDialogs desktop_dialogs() {
  FormDialogs d;
  d.open_file = [](QWidget* parent, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
  };
  d.message = [](QWidget* parent, MessageKind kind, const QString& title, const QString& text) {
    if (kind == MessageKind::info)
      QMessageBox::information(parent, title, text);
    else
      QMessageBox::warning(parent, title, text);
  };
  return d;
}

}  // namespace tarwin
