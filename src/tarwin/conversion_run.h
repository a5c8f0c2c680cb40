// One tarconv run for the form: the chosen file is staged as "infile.EXT" in a private
// temporary folder made for this run, tarconv runs there without blocking the window, and its
// output is copied next to the input. The folder goes with the run, so two runs (or two
// windows) never share a file and nothing of the run is left behind.
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "tarwin/form_dialogs.h"

namespace tarwin {

struct RunRequest {
  QString input_path;                    // the file chosen in the dialog
  QString input_extension;               // of the staged copy: "zor", "txt", ...
  QString output_extension;              // of tarconv's output: "bin", "ps", ...
  QString command;                       // tarconv command line, for example "tarconv /l=infile /b"
  bool numbered_listing_adds_n = false;  // compiler: add " /n" when the listing is numbered
};

// What the user is told at the end.
struct RunOutcome {
  MessageKind kind = MessageKind::warning;
  QString title;
  QString text;
};

// Where tarconv is: beside this program first, then on the PATH; empty when neither has it.
QString find_tarconv();

class ConversionRun : public QObject {
  Q_OBJECT
 public:
  explicit ConversionRun(RunRequest request, QObject* parent = nullptr);
  ~ConversionRun() override;

  // Stages the input and starts tarconv; `finished` follows once, also for a failed start.
  void start();

 signals:
  void finished(const tarwin::RunOutcome& outcome);

 private:
  void on_process_finished();
  void collect_output();
  void fail(const QString& what);
  QString staged(const QString& extension) const;

  RunRequest request_;
  std::unique_ptr<QTemporaryDir> stage_;
  QProcess process_;
  bool done_ = false;
};

}  // namespace tarwin
