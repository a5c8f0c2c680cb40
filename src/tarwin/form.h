// Form1, tarwin's one window: four tabs of choices for tarconv, a menu bar, and a run per
// button press. Every control carries the object name it has on the original form (Option1,
// Frame2, Command5, ...), so tests and accessibility tools find it by name.
#pragma once

#include <QMainWindow>
#include <array>

#include "tarwin/conversion_run.h"
#include "tarwin/form_dialogs.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace tarwin {

// The first line of the Version box; "TarWin " and it answer --version.
inline constexpr const char* kVersionLine = "Version 1.0";

class Form1 : public QMainWindow {
  Q_OBJECT
 public:
  explicit Form1(FormDialogs dialogs, QWidget* parent = nullptr);

 private:
  // The run buttons of the four tabs.
  void Command1_Click();  // converter
  void Command2_Click();  // compiler
  void Command5_Click();  // de-compiler
  void Command3_Click();  // barcode
  // Option1_Click ... Option5_Click: a converter input disables the output of its own format.
  void converter_input_chosen(int input);
  void resetta();
  void Author_Click();
  void Version_Click();

  QGroupBox* make_frame(int frame, const char* caption, int first_option,
                        const std::array<const char*, 5>& labels, int count);
  void run(const QString& filter, RunRequest request);

  FormDialogs dialogs_;
  std::array<QRadioButton*, 24> option_{};      // [1] .. [23]
  std::array<QButtonGroup*, 6> frame_group_{};  // [1] .. [5]; button ids are table indexes
  QCheckBox* check1_ = nullptr;
};

}  // namespace tarwin
