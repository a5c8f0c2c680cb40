// tarwin's form, driven through the object names of its controls on the offscreen platform.
// The open-file dialog and the message boxes are answered through the form's dialog record;
// tarconv runs as the real program, and every output is compared byte for byte with what
// tarconv writes when run directly on the same file.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "tarwin/form.h"
#include "tarwin/tarwin_tables.h"

using tarwin::Form1;
using tarwin::MessageKind;

namespace {

// One message box the form asked for, kept so that a test can check it later instead of someone
// having to close it.
struct Message {
  MessageKind kind;
  QString title;
  QString text;
};

// What the test answers in the dialog, and what the form showed.
struct Answers {
  QString file;  // empty: the dialog is cancelled
  QStringList filters;
  QList<Message> messages;
};

// The callbacks keep the bare pointer, so the Answers must outlive the form; the tests declare it
// first for that reason. Both callbacks return at once, so no dialog ever blocks a test.
tarwin::FormDialogs answered_by(Answers* answers) {
  tarwin::FormDialogs d;
  d.open_file = [answers](QWidget*, const QString& filter) {
    // Recorded even when the dialog is cancelled, so an empty list proves that no dialog was
    // opened at all.
    answers->filters << filter;
    return answers->file;
  };
  d.message = [answers](QWidget*, MessageKind kind, const QString& title, const QString& text) {
    answers->messages.append({kind, title, text});
  };
  return d;
}

// A file that can't be opened reads as empty, the same as an empty file. Tests that compare
// outputs therefore check first that the expected bytes are not empty.
QByteArray read_all(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parent folders are made first, which inputs such as "a dir.d/my prögram" need. A failed QVERIFY
// marks the test as failed but returns only from this helper, not from its caller.
void write_all(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// File names in `args` are relative to `dir`. The exit status is not looked at, so callers judge a
// run by the file it leaves behind.
QString tarconv_run(const QString& dir, const QStringList& args) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral(TARCONV_PATH), args);
  // Closing standard input gives tarconv an end of file if it reads there, instead of a wait until
  // the timeout.
  p.closeWriteChannel();
  p.waitForFinished(30000);
  return QString::fromLocal8Bit(p.readAll());
}

// Hidden entries are included so that a leftover dot file beside an input shows up in the
// comparison too.
QStringList entries(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// The leading "01" is what marks this listing as numbered; see line_number_rule for the exact
// rule.
const QByteArray kNumberedListing =
    "01 LBL \"HI\"\r\n02 STO 00\r\n03 RCL 01\r\n04 \"ABC\"\r\n05 END\r\n";
// Starts with "10": a number, not a line number.
const QByteArray kPlainListing = "10\r\nSTO 00\r\nLBL 01\r\nX<>Y\r\nEND\r\n";

}  // namespace

// Qt Test calls initTestCase once before the tests, cleanup after each of them, and a slot ending
// in _data before the test it feeds. The tests share the fixtures, TMPDIR and PATH, so one that
// changes any of these must have it put back.
class TarwinTest : public QObject {
  Q_OBJECT

 private:
  // Made together with the test object, before TMPDIR is changed, so it lies outside the stage
  // root.
  QTemporaryDir fixtures_;
  std::unique_ptr<QTemporaryDir> stage_root_;  // TMPDIR of the runs
  // PATH with tarconv's folder in front; cleanup puts it back after each test.
  QByteArray path_;

  QString fixture(const QString& name) const { return fixtures_.filePath(name); }

  // tarconv run directly on a copy of the fixture named as tarwin stages it; the output bytes.
  QByteArray reference(const QString& fixture_name, const QString& staged, QStringList args) {
    // The arguments must name the staged input and write ref.out. If tarconv writes nothing, the
    // result is empty.
    QTemporaryDir dir;
    QFile::copy(fixture(fixture_name), dir.filePath(staged));
    tarconv_run(dir.path(), args);
    return read_all(dir.filePath(QStringLiteral("ref.out")));
  }

  // Clicks in the given order, which matters because choosing an input can clear an output. Qt
  // ignores click() on a disabled button. An unknown name fails the test and leaves the remaining
  // names unclicked.
  static void click(Form1& form, const QStringList& names) {
    for (const QString& name : names) {
      auto* b = form.findChild<QAbstractButton*>(name);
      QVERIFY2(b, qPrintable(name));
      b->click();
    }
  }

  QStringList run_folders() const {
    // The name pattern is needed because the tests' own QTemporaryDir folders are also made under
    // TMPDIR once it is set.
    return QDir(stage_root_->path()).entryList({"tarwin-*"}, QDir::AllEntries | QDir::Hidden);
  }

  // Every run's private folder is gone once the run has been cleaned up.
  void expect_stage_empty() {
    // A run may still be cleaning up when its message arrives, so this polls for up to 5 s while
    // events are handled. On failure the names of the remaining folders are printed.
    QTRY_VERIFY2_WITH_TIMEOUT(run_folders().isEmpty(), qPrintable(run_folders().join(' ')), 5000);
  }

 private slots:
  void initTestCase() {
    QVERIFY(fixtures_.isValid());
    stage_root_ = std::make_unique<QTemporaryDir>();
    // Must be set before any form starts a run, or the run folders would be made elsewhere and
    // run_folders would have nothing to find.
    qputenv("TMPDIR", stage_root_->path().toLocal8Bit());
    // tarconv's folder goes first so that the form runs the same program as tarconv_run does, not
    // another one installed on the machine.
    path_ = QFileInfo(QStringLiteral(TARCONV_PATH)).path().toLocal8Bit() + ':' + qgetenv("PATH");
    qputenv("PATH", path_);

    write_all(fixture("numbered.txt"), kNumberedListing);
    write_all(fixture("plain.txt"), kPlainListing);
    write_all(fixture("empty.bin"), {});
    // The first two lines are valid and the third is not, so tarconv has already compiled
    // something when it meets the error.
    write_all(fixture("bad.txt"), "LBL \"AB\"\r\nRCL 05\r\nFOO BAR\r\nEND\r\n");
    QString dir = fixtures_.path();
    // The binary fixtures are all compiled from the one numbered listing; /n tells tarconv that
    // its lines carry numbers. As tarconv_run ignores failures, the size check at the end catches
    // a fixture that was not built.
    tarconv_run(dir, {"/t=numbered.txt", "/r=prog.raw", "/n"});
    tarconv_run(dir, {"/t=numbered.txt", "/b=prog.bin", "/n"});
    tarconv_run(dir, {"/t=numbered.txt", "/d=prog.dat", "/n"});
    tarconv_run(dir, {"/t=numbered.txt", "/p=prog.p41", "/n", "PROG"});
    // The form stages a ZOR input as infile.zor, and the conversion then needs a program INFILE in
    // the image. game.zor has it and can be converted; other.zor holds only OTHER and serves as
    // the refused case.
    tarconv_run(dir, {"/t=numbered.txt", "/l=game.zor", "/n", "INFILE"});
    tarconv_run(dir, {"/t=numbered.txt", "/l=other.zor", "/n", "OTHER"});
    for (const char* name :
         {"prog.raw", "prog.bin", "prog.dat", "prog.p41", "game.zor", "other.zor"})
      QVERIFY2(QFileInfo(fixture(name)).size() > 0, name);
  }

  // Runs even when a test stopped at a failed check, so the PATH emptied by
  // missing_tarconv_is_reported can't spoil later tests.
  void cleanup() { qputenv("PATH", path_); }

  void starts_as_the_original_form() {
    Answers answers;
    Form1 form(answered_by(&answers));
    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(form.windowTitle(), QStringLiteral("TarWin"));

    auto* tabs = form.findChild<QTabWidget*>("SSTab1");
    QVERIFY(tabs);
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
    QCOMPARE(captions, QStringList({"Converter", "Compiler", "De-compiler", "Bar-code"}));

    // Titles of Frame1 to Frame5 in that order; the object names count from 1 and the list from 0.
    const QStringList frames{"Input", "Output", "Output", "Input", "Output"};
    for (int i = 0; i < frames.size(); ++i) {
      auto* frame = form.findChild<QGroupBox*>(QStringLiteral("Frame%1").arg(i + 1));
      QVERIFY(frame);
      QCOMPARE(frame->title(), frames[i]);
    }
    // Caption of Option1 ... Option23 and which start selected.
    const QStringList options{"ZOR", "P41", "RAW", "DAT", "BIN", "BIN", "DAT", "RAW",
                              "P41", "ZOR", "BIN", "DAT", "RAW", "P41", "ZOR", "BIN",
                              "DAT", "RAW", "P41", "ZOR", "WND", "VGX", "PS"};
    // One start per group: converter input 1 to 5, converter output 6 to 10, compiler 11 to 15,
    // de-compiler 16 to 20, bar-code 21 to 23.
    const QList<int> selected{1, 6, 11, 16, 21};
    for (int i = 1; i <= 23; ++i) {
      auto* option = form.findChild<QRadioButton*>(QStringLiteral("Option%1").arg(i));
      QVERIFY(option);
      QCOMPARE(option->text(), options[i - 1]);
      QCOMPARE(option->isChecked(), selected.contains(i));
      // The first input is ZOR, so the ZOR output is not offered.
      QCOMPARE(option->isEnabled(), i != 10);
    }
    // Captions are compared exactly, double blanks included.
    const QList<QPair<QString, QString>> buttons{{"Command1", "Open input  file"},
                                                 {"Command2", "Open  TXT  file"},
                                                 {"Command5", "Open  file type"},
                                                 {"Command3", "Open  RAW  file"}};
    for (const auto& [name, caption] : buttons) {
      auto* b = form.findChild<QPushButton*>(name);
      QVERIFY(b);
      QCOMPARE(b->text(), caption);
    }
    auto* check = form.findChild<QCheckBox*>("Check1");
    QVERIFY(check && check->isChecked());
    QCOMPARE(check->text(), QStringLiteral("Line Numbers"));
    QCOMPARE(form.findChild<QLabel*>("Label1")->text(), QStringLiteral("Output is TXT file"));
    for (int i = 1; i <= 5; ++i) {
      auto* image = form.findChild<QLabel*>(QStringLiteral("Image%1").arg(i));
      QVERIFY(image);
      QVERIFY(!image->pixmap().isNull());
    }
    QStringList menu;
    // Joining object name and caption lets one comparison check names, captions and order
    // together.
    for (QAction* a : form.menuBar()->actions()) menu << a->objectName() + '=' + a->text();
    QCOMPARE(menu, QStringList({"author=Author", "Version=Version", "End=End"}));
  }

  // The outputs list the formats in the reverse order of the inputs, so the disabled output is 11
  // minus the input: ZOR is input 1 and output 10, RAW is input 3 and output 8. An output selected
  // beforehand survives unless it is that very one.
  void converter_input_disables_its_own_output_data() {
    QTest::addColumn<int>("input");     // Option1 ... Option5
    QTest::addColumn<int>("before");    // output selected before the input is chosen
    QTest::addColumn<int>("disabled");  // the output of the input's format
    QTest::addColumn<int>("after");     // output selected afterwards (0: none)
    QTest::newRow("ZOR clears a selected ZOR output") << 1 << 10 << 10 << 0;
    QTest::newRow("P41 clears a selected P41 output") << 2 << 9 << 9 << 0;
    QTest::newRow("RAW keeps BIN") << 3 << 6 << 8 << 6;
    QTest::newRow("DAT clears a selected DAT output") << 4 << 7 << 7 << 0;
    QTest::newRow("BIN clears a selected BIN output") << 5 << 6 << 6 << 0;
    QTest::newRow("ZOR keeps P41") << 1 << 9 << 10 << 9;
  }

  void converter_input_disables_its_own_output() {
    QFETCH(int, input);
    QFETCH(int, before);
    QFETCH(int, disabled);
    QFETCH(int, after);
    Answers answers;
    Form1 form(answered_by(&answers));
    auto option = [&](int i) {
      return form.findChild<QRadioButton*>(QStringLiteral("Option%1").arg(i));
    };
    // Pick an input whose output rule leaves `before` free, select `before`, then the input.
    click(form, {QStringLiteral("Option%1").arg(before == 6 ? 4 : 5)});
    // Before this, Option4 (disables 7) is picked when `before` is 6, otherwise Option5 (disables
    // 6). For the first row, Option5 frees output 10, this click selects it, and Option1 then
    // disables and clears it.
    click(form, {QStringLiteral("Option%1").arg(before)});
    QVERIFY(option(before)->isChecked());
    click(form, {QStringLiteral("Option%1").arg(input)});
    // All five outputs are checked, so a wrongly disabled neighbour is noticed too. With `after` 0
    // no number matches, and none may be checked.
    for (int i = 6; i <= 10; ++i) {
      QCOMPARE(option(i)->isEnabled(), i != disabled);
      QCOMPARE(option(i)->isChecked(), i == after);
    }
  }

  void converter_without_output_warns() {
    Answers answers;
    // A usable file is offered, so only the missing output can be what stops the run.
    answers.file = fixture("game.zor");
    Form1 form(answered_by(&answers));
    // Option2 makes the ZOR output available, Option10 selects it, and Option1 takes it away
    // again. That leaves the converter with no output when Command1 is pressed.
    click(form, {"Option2", "Option10", "Option1", "Command1"});
    QVERIFY(answers.filters.isEmpty());  // no dialog
    QCOMPARE(answers.messages.size(), 1);
    QCOMPARE(answers.messages[0].kind, MessageKind::warning);
    QCOMPARE(answers.messages[0].title, QStringLiteral("Warning"));
    QCOMPARE(answers.messages[0].text, QStringLiteral("Output file type not selected"));
  }

  // `clicks` ends with the button that starts the run. `input` and `output` are paths below the
  // work folder, `staged` is the name tarconv sees, and the last column holds the arguments that
  // should give the same bytes.
  void runs_write_beside_the_input_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("fixture_name");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("staged");
    QTest::addColumn<QStringList>("tarconv");  // run directly, writing ref.out
    const QString zor = "*.zor (*.zor *.ZOR);;All files (*)";
    const QString txt = "*.txt (*.txt *.TXT);;All files (*)";
    const QString raw = "*.raw (*.raw *.RAW);;All files (*)";
    // The output keeps the base name's capitals and takes a small extension, GAME.ZOR to GAME.bin,
    // while the staged name is small throughout.
    QTest::newRow("converter ZOR to BIN")
        << QStringList{"Option1", "Option6", "Command1"} << "game.zor"
        << "GAME.ZOR"
        << "GAME.bin" << zor << "infile.zor" << QStringList{"/l=infile.zor", "/b=ref.out"};
    QTest::newRow("converter P41 to RAW")
        << QStringList{"Option2", "Option8", "Command1"} << "prog.p41"
        << "prog.p41"
        << "prog.raw"
        << "*.p41 (*.p41 *.P41);;All files (*)"
        << "infile.p41" << QStringList{"/p=infile.p41", "/r=ref.out"};
    QTest::newRow("converter DAT to ZOR")
        << QStringList{"Option4", "Option10", "Command1"} << "prog.dat"
        << "prog.dat"
        << "prog.zor"
        << "*.dat (*.dat *.DAT);;All files (*)"
        << "infile.dat" << QStringList{"/d=infile.dat", "/l=ref.out"};
    QTest::newRow("compiler, numbered listing, to DAT")
        << QStringList{"Option12", "Command2"} << "numbered.txt"
        << "numbered.txt"
        << "numbered.dat" << txt << "infile.txt"
        << QStringList{"/t=infile.txt", "/d=ref.out", "/n"};
    // No /n here: the listing starts with "10", so the form must not pass it as numbered. With /n
    // the reference would differ from the expected run.
    QTest::newRow("compiler, listing starting with 10, to P41")
        << QStringList{"Option14", "Command2"} << "plain.txt"
        << "plain.txt"
        << "plain.p41" << txt << "infile.txt" << QStringList{"/t=infile.txt", "/p=ref.out"};
    QTest::newRow("de-compiler RAW with line numbers")
        << QStringList{"Option18", "Command5"} << "prog.raw"
        << "prog.raw"
        << "prog.txt" << raw << "infile.raw" << QStringList{"/r=infile.raw", "/t=ref.out", "/n"};
    // Check1 starts out checked, so the single click turns line numbers off and the reference goes
    // without /n.
    QTest::newRow("de-compiler BIN without line numbers")
        << QStringList{"Option16", "Check1", "Command5"} << "prog.bin"
        << "prog.bin"
        << "prog.txt"
        << "*.bin (*.bin *.BIN);;All files (*)"
        << "infile.bin" << QStringList{"/b=infile.bin", "/t=ref.out"};
    QTest::newRow("de-compiler ZOR image")
        << QStringList{"Option20", "Command5"} << "game.zor"
        << "GAME.ZOR"
        << "GAME.txt" << zor << "infile.zor" << QStringList{"/l=infile.zor", "/t=ref.out", "/n"};
    QTest::newRow("barcode WND") << QStringList{"Option21", "Command3"} << "prog.raw"
                                 << "PROG.RAW"
                                 << "PROG.wnd" << raw << "infile.raw"
                                 << QStringList{"/r=infile.raw", "/w=ref.out"};
    QTest::newRow("barcode VGX") << QStringList{"Option22", "Command3"} << "prog.raw"
                                 << "PROG.RAW"
                                 << "PROG.vgx" << raw << "infile.raw"
                                 << QStringList{"/r=infile.raw", "/h=ref.out"};
    QTest::newRow("barcode PS") << QStringList{"Option23", "Command3"} << "prog.raw"
                                << "PROG.RAW"
                                << "PROG.ps" << raw << "infile.raw"
                                << QStringList{"/r=infile.raw", "/s=ref.out"};
    // The dot in "a dir.d" must not be taken for the start of an extension, so .txt is appended to
    // the whole name. Blanks and the ö must survive in the real paths, although tarconv only sees
    // infile.raw.
    QTest::newRow("blanks, non-ASCII and no extension")
        << QStringList{"Option18", "Command5"} << "prog.raw"
        << "a dir.d/my prögram"
        << "a dir.d/my prögram.txt" << raw << "infile.raw"
        << QStringList{"/r=infile.raw", "/t=ref.out", "/n"};
  }

  void runs_write_beside_the_input() {
    QFETCH(QStringList, clicks);
    QFETCH(QString, fixture_name);
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, filter);
    QFETCH(QString, staged);
    QFETCH(QStringList, tarconv);
    QByteArray expected = reference(fixture_name, staged, tarconv);
    // Without this, a reference run that failed would match an output that is missing, since both
    // read as empty.
    QVERIFY(!expected.isEmpty());

    QTemporaryDir work;
    QString in = work.filePath(input), out = work.filePath(output);
    write_all(in, read_all(fixture(fixture_name)));
    // An output from before must be replaced completely; leftover text would break the byte
    // comparison.
    write_all(out, "stale output of an earlier run");
    Answers answers;
    answers.file = in;
    Form1 form(answered_by(&answers));
    form.show();
    click(form, clicks);
    QCOMPARE(answers.filters, QStringList{filter});
    QVERIFY(answers.messages.isEmpty());  // the run goes on while the window takes events
    // The run's folder must exist as soon as the click returns. This also gives the later check
    // for an empty stage its meaning, as there was something to remove.
    QCOMPARE(run_folders().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(answers.messages.size(), 1, 20000);
    QCOMPARE(answers.messages[0].title, QStringLiteral("INFO"));
    QCOMPARE(answers.messages[0].kind, MessageKind::info);
    QCOMPARE(answers.messages[0].text, "File:\n" + out + "\nsuccesfully created");
    QCOMPARE(read_all(out), expected);
    QCOMPARE(read_all(in), read_all(fixture(fixture_name)));
    // The folder is taken from the input itself, since an input may lie in a subfolder of the work
    // folder. Both lists are sorted so that only their contents count.
    QStringList left = entries(QFileInfo(in).path());
    left.sort();
    QStringList wanted{QFileInfo(in).fileName(), QFileInfo(out).fileName()};
    wanted.sort();
    QCOMPARE(left, wanted);
    expect_stage_empty();
  }

  // Each row ends in a warning instead of an output. `said` is only the telling part of the text,
  // which may hold more.
  void refused_runs_warn_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("fixture_name");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");  // must not appear (or stay as it was)
    QTest::addColumn<QString>("said");    // part of the warning
    QTest::newRow("empty BIN") << QStringList{"Option5", "Option8", "Command1"} << "empty.bin"
                               << "empty.bin"
                               << "empty.raw"
                               << "Error: empty input file";
    QTest::newRow("ZOR image without a program INFILE")
        << QStringList{"Option1", "Option6", "Command1"} << "other.zor"
        << "other.zor"
        << "other.bin"
        << "tarconv said:";
    // tarconv keeps the bytes compiled before the error; they are no program to hand over.
    QTest::newRow("listing that does not compile")
        << QStringList{"Option11", "Command2"} << "bad.txt"
        << "bad.txt"
        << "bad.bin"
        << "Error: unrecognized instruction[ FOO BAR ]";
    // A RAW program stored as notes.txt and de-compiled to TXT would get the output name
    // notes.txt, the input itself. The input must keep its bytes and the user must be told.
    QTest::newRow("output would replace the input")
        << QStringList{"Option18", "Command5"} << "prog.raw"
        << "notes.txt"
        << "notes.txt"
        << "was not replaced by its own conversion";
  }

  void refused_runs_warn() {
    QFETCH(QStringList, clicks);
    QFETCH(QString, fixture_name);
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, said);
    QTemporaryDir work;
    QString in = work.filePath(input);
    write_all(in, read_all(fixture(fixture_name)));
    Answers answers;
    answers.file = in;
    Form1 form(answered_by(&answers));
    click(form, clicks);
    // The refusal may come only after tarconv has run, so the test waits for the message while
    // events are handled.
    QTRY_COMPARE_WITH_TIMEOUT(answers.messages.size(), 1, 20000);
    const Message& m = answers.messages[0];
    QCOMPARE(m.kind, MessageKind::warning);
    QCOMPARE(m.title, QStringLiteral("Warning"));
    QVERIFY2(m.text.startsWith("File:\n" + in + "\n"), qPrintable(m.text));
    QVERIFY2(m.text.contains(said), qPrintable(m.text));
    QVERIFY(!m.text.contains("succesfully"));
    QCOMPARE(read_all(in), read_all(fixture(fixture_name)));
    // Only the input may remain. For bad.txt this shows that the bytes compiled before the error
    // were not handed over as bad.bin.
    QCOMPARE(entries(work.path()), QStringList{input});
    // Where input and output are the same path the file has to exist, so its absence is asked for
    // only in the other rows.
    QVERIFY(input == output || !QFile::exists(work.filePath(output)));
    expect_stage_empty();
  }

  // One button per tab is pressed with the starting selections, so each of the four must open its
  // dialog and then stop.
  void cancelled_dialog_does_nothing() {
    Answers answers;  // no file: cancelled
    Form1 form(answered_by(&answers));
    click(form, {"Command1", "Command2", "Command5", "Command3"});
    QCOMPARE(answers.filters.size(), 4);
    // Runs are looked for among the form's child objects; none may have been created for a
    // cancelled dialog.
    QVERIFY(form.findChildren<tarwin::ConversionRun*>().isEmpty());
    QVERIFY(answers.messages.isEmpty());
    expect_stage_empty();
  }

  void missing_tarconv_is_reported() {
    QTemporaryDir empty;
    // PATH now holds a single empty folder, so no tarconv can be found through it.
    qputenv("PATH", empty.path().toLocal8Bit());
    Answers answers;
    answers.file = fixture("prog.raw");
    Form1 form(answered_by(&answers));
    click(form, {"Command3"});
    QTRY_COMPARE_WITH_TIMEOUT(answers.messages.size(), 1, 20000);
    QCOMPARE(answers.messages[0].title, QStringLiteral("Warning"));
    QVERIFY(answers.messages[0].text.contains(
        "tarconv was found neither beside tarwin nor on the PATH"));
    // Option21, WND, is selected from the start, so prog.wnd beside the fixture is the file a run
    // would have made.
    QVERIFY(!QFile::exists(fixture("prog.wnd")));
  }

  // Both runs are started before either is waited for. Each form has its own Answers, so a message
  // that reached the wrong window would be seen as a missing or extra one.
  void two_windows_convert_at_once() {
    QTemporaryDir work;
    write_all(work.filePath("a.raw"), read_all(fixture("prog.raw")));
    write_all(work.filePath("b.txt"), kPlainListing);
    Answers first, second;
    first.file = work.filePath("a.raw");
    second.file = work.filePath("b.txt");
    Form1 a(answered_by(&first)), b(answered_by(&second));
    click(a, {"Option23", "Command3"});
    click(b, {"Option13", "Command2"});
    // One wait covers both runs, whichever ends first. Their outputs are then compared separately
    // with direct runs.
    QTRY_VERIFY_WITH_TIMEOUT(first.messages.size() == 1 && second.messages.size() == 1, 20000);
    QCOMPARE(first.messages[0].title, QStringLiteral("INFO"));
    QCOMPARE(second.messages[0].title, QStringLiteral("INFO"));
    QCOMPARE(read_all(work.filePath("a.ps")),
             reference("prog.raw", "infile.raw", {"/r=infile.raw", "/s=ref.out"}));
    QCOMPARE(read_all(work.filePath("b.raw")),
             reference("plain.txt", "infile.txt", {"/t=infile.txt", "/r=ref.out"}));
    expect_stage_empty();
  }

  // The messages are checked without waiting, so the menu commands must show them before trigger()
  // returns.
  void menu_commands() {
    Answers answers;
    Form1 form(answered_by(&answers));
    // Shown first so that the last check means something: a form never shown would be invisible
    // even if End did nothing.
    form.show();
    form.findChild<QAction*>("author")->trigger();
    form.findChild<QAction*>("Version")->trigger();
    QCOMPARE(answers.messages.size(), 2);
    QCOMPARE(answers.messages[0].title, QStringLiteral("AUTHOR"));
    QVERIFY(answers.messages[0].text.contains("tarconv"));
    QCOMPARE(answers.messages[1].title, QStringLiteral("VERSION"));
    QStringList version = answers.messages[1].text.split('\n');
    // Version, blank, text, blank, text. The two texts need only be non-empty, so their wording
    // can change without breaking the test.
    QCOMPARE(version.size(), 5);
    QCOMPARE(version[0], QStringLiteral("Version 1.0"));
    QVERIFY(version[1].isEmpty() && version[3].isEmpty());
    QVERIFY(!version[2].isEmpty() && !version[4].isEmpty());
    form.findChild<QAction*>("End")->trigger();
    QVERIFY(!form.isVisible());
  }

  // Only what follows the last dot of the file name is replaced: prog.v2.bin becomes prog.v2.dat.
  // Dots in folder names don't count, and a leading dot belongs to the name, so .prog becomes
  // .prog.bin.
  void output_names_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("output");
    QTest::newRow("three letters") << "/p/PROGS/GAME.RAW"
                                   << "ps"
                                   << "/p/PROGS/GAME.ps";
    QTest::newRow("two letters") << "/p/prog.rw"
                                 << "txt"
                                 << "/p/prog.txt";
    QTest::newRow("long") << "/p/prog.listing"
                          << "raw"
                          << "/p/prog.raw";
    QTest::newRow("several dots") << "/p/prog.v2.bin"
                                  << "dat"
                                  << "/p/prog.v2.dat";
    QTest::newRow("none, dot in the folder") << "/p/a.b/prog"
                                             << "bin"
                                             << "/p/a.b/prog.bin";
    QTest::newRow("only a leading dot") << "/p/.prog"
                                        << "bin"
                                        << "/p/.prog.bin";
    // A trailing dot counts as an empty extension, so the result has one dot and not two.
    QTest::newRow("trailing dot") << "/p/prog."
                                  << "bin"
                                  << "/p/prog.bin";
  }

  void output_names() {
    QFETCH(QString, input);
    QFETCH(QString, extension);
    QFETCH(QString, output);
    QCOMPARE(tarwin::output_name(input, extension), output);
  }

  // Numbered means that the first word after blanks or tabs is exactly "01". "1", "10" and "001"
  // may be ordinary numbers in a program, and an empty listing has no line numbers.
  void line_number_rule_data() {
    QTest::addColumn<QByteArray>("first_line");
    QTest::addColumn<bool>("numbered");
    QTest::newRow("01") << QByteArray("01 LBL \"A\"\r\n") << true;
    QTest::newRow("blanks before 01") << QByteArray("  \t01\r\n") << true;
    QTest::newRow("1") << QByteArray("1 LBL \"A\"\r\n") << false;
    QTest::newRow("10") << QByteArray("10\r\n") << false;
    QTest::newRow("001") << QByteArray("001 STO 00\r\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
  }

  void line_number_rule() {
    QFETCH(QByteArray, first_line);
    QFETCH(bool, numbered);
    QCOMPARE(tarwin::listing_has_line_numbers(first_line), numbered);
  }
};

// QTEST_MAIN supplies main, creates the application object and runs the slots. The class with
// Q_OBJECT is defined in a source file, so its moc output has to be included after it.
QTEST_MAIN(TarwinTest)
#include "tarwin_test.moc"
