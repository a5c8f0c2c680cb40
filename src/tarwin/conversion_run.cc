/*
 * Converts one file by running tarconv as a child process on a staged copy, then delivers the
 * result under the target name. start finds the program, makes the folder, copies the input and
 * launches; the rest happens in signal handlers, on_process_finished leading after a short wait to
 * collect_output, which checks the result and writes the target. Failures go through fail, and
 * done_ keeps `finished` to a single emission. start has to come first, since staged needs the
 * folder it makes.
 */
#include "tarwin/conversion_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <utility>

#include "tarwin/tarwin_tables.h"

namespace tarwin {

namespace {

// `pausa`: the form waits a little more after tarconv has ended, the window staying live.
constexpr int kPausaMs = 1000;

QString file_line(const QString& path) { return QStringLiteral("File:\n") + path; }

}  // namespace

QString find_tarconv() {
  QString beside = QStandardPaths::findExecutable(QStringLiteral("tarconv"),
                                                  {QCoreApplication::applicationDirPath()});
  if (!beside.isEmpty()) return beside;
  return QStandardPaths::findExecutable(QStringLiteral("tarconv"));
}

ConversionRun::ConversionRun(RunRequest request, QObject* parent)
    : QObject(parent), request_(std::move(request)) {
  process_.setProcessChannelMode(QProcess::MergedChannels);
  connect(&process_, &QProcess::finished, this, &ConversionRun::on_process_finished);
  // QProcess sends no finished signal when the program cannot be started, so this case must report
  // by itself; a crash does send it and is judged in collect_output.
  connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart)
      fail(QStringLiteral("tarconv could not be started: ") + process_.errorString());
  });
}

ConversionRun::~ConversionRun() {
  // The child must be gone before the members are destroyed, because its working directory is the
  // temporary folder that goes with stage_.
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished();
  }
}

QString ConversionRun::staged(const QString& extension) const {
  return stage_->filePath(QLatin1String(kStagedBaseName) + QLatin1Char('.') + extension);
}

void ConversionRun::fail(const QString& what) {
  if (done_) return;
  done_ = true;
  emit finished({MessageKind::warning, QStringLiteral("Warning"),
                 file_line(request_.input_path) + QStringLiteral("\n") + what});
}

void ConversionRun::start() {
  QString tarconv = find_tarconv();
  if (tarconv.isEmpty()) {
    fail(QStringLiteral("tarconv was found neither beside tarwin nor on the PATH."));
    return;
  }
  stage_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tarwin-XXXXXX"));
  if (!stage_->isValid()) {
    fail(QStringLiteral("no temporary folder for tarconv: ") + stage_->errorString());
    return;
  }
  QString input = staged(request_.input_extension);
  QFile source(request_.input_path);
  if (!source.copy(input)) {
    fail(QStringLiteral("could not be copied for tarconv: ") + source.errorString());
    return;
  }
  QString command = request_.command;
  if (request_.numbered_listing_adds_n) {
    QFile listing(input);
    if (listing.open(QIODevice::ReadOnly) && listing_has_line_numbers(listing.readLine()))
      command = with_line_numbers(command);
  }
  // The command line is the form's own; only the program word becomes tarconv's path.
  QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // "tarconv /l=infile /b" leaves the two arguments /l=infile and /b. The split is at blanks, so
  // no argument may contain one.
  words.removeFirst();
  process_.setWorkingDirectory(stage_->path());
  process_.start(tarconv, words);
  // tarconv reads its overwrite answers from standard input; the end of input answers No.
  process_.closeWriteChannel();
}

void ConversionRun::on_process_finished() {
  QTimer::singleShot(kPausaMs, this, &ConversionRun::collect_output);
}

void ConversionRun::collect_output() {
  if (done_) return;
  QString said = QString::fromLocal8Bit(process_.readAll()).trimmed();
  QFile result(staged(request_.output_extension));
  // A listing that does not compile still leaves the bytes read so far; tarconv's status says
  // whether its run failed.
  bool tarconv_failed =
      process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0;
  // QFile gives size 0 for a file that does not exist, so a missing output fails here like an
  // empty one.
  if (tarconv_failed || result.size() <= 0) {
    fail(QStringLiteral("was not converted. tarconv said:\n") + said);
    return;
  }
  QString target = output_name(request_.input_path, request_.output_extension);
  QFileInfo target_info(target);
  // canonicalFilePath follows links, so another path to the input is recognised too; it is empty
  // for a file that does not exist, hence exists() is asked first.
  if (target_info.exists() &&
      target_info.canonicalFilePath() == QFileInfo(request_.input_path).canonicalFilePath()) {
    fail(QStringLiteral("was not replaced by its own conversion; nothing was written."));
    return;
  }
  // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed write
  // leaves an older target as it was.
  QSaveFile out(target);
  if (!result.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) ||
      out.write(result.readAll()) != result.size() || !out.commit()) {
    QString why = result.error() != QFileDevice::NoError ? result.errorString() : out.errorString();
    fail(QStringLiteral("was converted, but ") + target +
         QStringLiteral(" could not be written: ") + why);
    return;
  }
  done_ = true;
  emit finished({MessageKind::info, QStringLiteral("INFO"),
                 file_line(target) + QStringLiteral("\nsuccesfully created")});
}

}  // namespace tarwin
