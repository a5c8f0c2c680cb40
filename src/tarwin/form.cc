// Map: construction of the tabs and the menu first, then the option rule, then the four runs,
// then the menu's boxes.
#include "tarwin/form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

#include "tarwin/tarwin_tables.h"

// The pictures live in tarwin_lib's resources, which a static library does not register.
static void register_pictures() { Q_INIT_RESOURCE(pictures); }

namespace tarwin {

namespace {

// Copies pointers, not text; make_frame turns them into QString at once, so the array itself may
// be a temporary.
std::array<const char*, 5> labels_of(const std::array<ContainerFormat, 5>& formats) {
  std::array<const char*, 5> labels{};
  for (std::size_t i = 0; i < formats.size(); ++i) labels[i] = formats[i].label;
  return labels;
}

// Made without a parent: the layout in page hands it to the page widget, which then owns it.
QLabel* picture(const char* name, const char* resource) {
  auto* image = new QLabel;
  image->setObjectName(QLatin1String(name));
  image->setPixmap(QPixmap(QLatin1String(resource)));
  image->setAlignment(Qt::AlignCenter);
  return image;
}

QPushButton* button(const char* name, const char* caption) {
  auto* b = new QPushButton(QLatin1String(caption));
  b->setObjectName(QLatin1String(name));
  return b;
}

// A tab page: the frames side by side, then a column with the pictures and the button.
QWidget* page(std::initializer_list<QWidget*> frames, std::initializer_list<QWidget*> column) {
  auto* w = new QWidget;
  auto* row = new QHBoxLayout(w);
  for (QWidget* f : frames) row->addWidget(f);
  auto* right = new QVBoxLayout;
  for (QWidget* c : column) right->addWidget(c);
  row->addLayout(right);
  return w;
}

}  // namespace

Form1::Form1(FormDialogs dialogs, QWidget* parent)
    : QMainWindow(parent), dialogs_(std::move(dialogs)) {
  // Has to come before the first icon or pixmap: until the resources are registered, the :/tarwin/
  // paths find nothing.
  register_pictures();
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("TarWin"));
  setWindowIcon(QIcon(QStringLiteral(":/tarwin/tarwin.png")));

  auto* tabs = new QTabWidget;
  tabs->setObjectName(QStringLiteral("SSTab1"));
  tabs->tabBar()->setUsesScrollButtons(false);  // all four captions in view
  setCentralWidget(tabs);

  // One label list serves frames 2, 3 and 4, so the button ids of all three are indexes into
  // kOutputFormats, even in frame 4, where the chosen format is the input.
  const auto container_labels = labels_of(kOutputFormats);
  QGroupBox* frame1 = make_frame(1, "Input", 1, labels_of(kInputFormats), 5);
  QGroupBox* frame2 = make_frame(2, "Output", 6, container_labels, 5);
  QPushButton* command1 = button("Command1", "Open input  file");
  tabs->addTab(page({frame1, frame2}, {picture("Image1", ":/tarwin/disk.png"),
                                       picture("Image2", ":/tarwin/calculator.png"), command1}),
               QStringLiteral("Converter"));

  QGroupBox* frame3 = make_frame(3, "Output", 11, container_labels, 5);
  QPushButton* command2 = button("Command2", "Open  TXT  file");
  tabs->addTab(page({frame3}, {picture("Image3", ":/tarwin/compiler.png"), command2}),
               QStringLiteral("Compiler"));

  QGroupBox* frame4 = make_frame(4, "Input", 16, container_labels, 5);
  check1_ = new QCheckBox(QStringLiteral("Line Numbers"));
  check1_->setObjectName(QStringLiteral("Check1"));
  check1_->setChecked(true);
  auto* label1 = new QLabel(QStringLiteral("Output is TXT file"));
  label1->setObjectName(QStringLiteral("Label1"));
  QPushButton* command5 = button("Command5", "Open  file type");
  tabs->addTab(
      page({frame4}, {picture("Image4", ":/tarwin/decompiler.png"), check1_, label1, command5}),
      QStringLiteral("De-compiler"));

  // Five places because make_frame takes five; with a count of 3 it reads only the first three,
  // and places left null after them are not touched.
  std::array<const char*, 5> barcode_labels{};
  for (std::size_t i = 0; i < kBarcodeKinds.size(); ++i) barcode_labels[i] = kBarcodeKinds[i].label;
  QGroupBox* frame5 = make_frame(5, "Output", 21, barcode_labels, 3);
  QPushButton* command3 = button("Command3", "Open  RAW  file");
  tabs->addTab(page({frame5}, {picture("Image5", ":/tarwin/barcode.png"), command3}),
               QStringLiteral("Bar-code"));

  QAction* author = menuBar()->addAction(QStringLiteral("Author"));
  author->setObjectName(QStringLiteral("author"));
  QAction* version = menuBar()->addAction(QStringLiteral("Version"));
  version->setObjectName(QStringLiteral("Version"));
  QAction* end = menuBar()->addAction(QStringLiteral("End"));
  end->setObjectName(QStringLiteral("End"));

  connect(command1, &QPushButton::clicked, this, &Form1::Command1_Click);
  connect(command2, &QPushButton::clicked, this, &Form1::Command2_Click);
  connect(command5, &QPushButton::clicked, this, &Form1::Command5_Click);
  connect(command3, &QPushButton::clicked, this, &Form1::Command3_Click);
  // A change of choice toggles two buttons, the old one off and the new one on; only the second
  // matters. The connection must be in place before Option1 is checked below, or the starting
  // input would not disable its output button.
  connect(frame_group_[1], &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (checked) converter_input_chosen(id);
  });
  connect(author, &QAction::triggered, this, &Form1::Author_Click);
  connect(version, &QAction::triggered, this, &Form1::Version_Click);
  connect(end, &QAction::triggered, this, &QWidget::close);  // End_Click

  option_[1]->setChecked(true);  // applies the output rule to the first input as well
  option_[6]->setChecked(true);
  option_[11]->setChecked(true);
  option_[16]->setChecked(true);
  option_[21]->setChecked(true);
}

// Builds one frame of radio buttons with two numberings. The number counted from first_option
// gives the object name and the place in option_; the id inside the group starts at 0 and is the
// table index the click handlers use. In frame 4, first_option 16 and i = 2 give Option18 with id
// 2. The group is a child of the box, so both are destroyed together.
QGroupBox* Form1::make_frame(int frame, const char* caption, int first_option,
                             const std::array<const char*, 5>& labels, int count) {
  auto* box = new QGroupBox(QLatin1String(caption));
  box->setObjectName(QStringLiteral("Frame%1").arg(frame));
  auto* column = new QVBoxLayout(box);
  auto* group = new QButtonGroup(box);
  frame_group_[frame] = group;
  for (int i = 0; i < count; ++i) {
    auto* option = new QRadioButton(QLatin1String(labels[i]));
    int number = first_option + i;
    option->setObjectName(QStringLiteral("Option%1").arg(number));
    option_[number] = option;
    group->addButton(option, i);
    column->addWidget(option);
  }
  column->addStretch();
  return box;
}

// Puts back the button that the previous input disabled; without this, each new input would leave
// one more output closed.
void Form1::resetta() {
  for (int i = 6; i <= 10; ++i) option_[i]->setEnabled(true);
}

// Keeps an input from being converted to its own format. Id 0 takes Option10 away and id 4 takes
// Option6, which needs the input table to run in the opposite order to the output table.
void Form1::converter_input_chosen(int input) {
  resetta();
  // The output button of the input's own format: Option10 for ZOR ... Option6 for BIN.
  QRadioButton* same = option_[10 - input];
  if (same->isChecked()) {
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted for
    // that moment. Afterwards no output is chosen and checkedId() is -1, which Command1_Click
    // tests.
    frame_group_[2]->setExclusive(false);
    same->setChecked(false);
    frame_group_[2]->setExclusive(true);
  }
  same->setEnabled(false);
}

// Shared by the four run buttons: asks for the file, then lets a ConversionRun work while the
// window stays usable. Each run has its own object, a child of the form, so destroying the form
// also ends a run still going.
void Form1::run(const QString& filter, RunRequest request) {
  request.input_path = dialogs_.open_file(this, filter);
  if (request.input_path.isEmpty()) return;  // cancelled
  auto* conversion = new ConversionRun(std::move(request), this);
  // Connected before start, because start can fail at once and emit finished before it returns.
  connect(conversion, &ConversionRun::finished, this, [this, conversion](const RunOutcome& o) {
    RunOutcome outcome = o;
    // deleteLater, not delete: the signal comes from inside a member function of this object,
    // which still has to return.
    conversion->deleteLater();
    dialogs_.message(this, outcome.kind, outcome.title, outcome.text);
  });
  conversion->start();
}

void Form1::Command1_Click() {
  int output = frame_group_[2]->checkedId();
  // Only this tab can be without an output, since converter_input_chosen may have cleared it. The
  // other frames get a choice in the constructor and keep one.
  if (output < 0) {
    dialogs_.message(this, MessageKind::warning, QStringLiteral("Warning"),
                     QStringLiteral("Output file type not selected"));
    return;
  }
  const ContainerFormat& in = kInputFormats[static_cast<std::size_t>(frame_group_[1]->checkedId())];
  const ContainerFormat& out = kOutputFormats[static_cast<std::size_t>(output)];
  // The first field, input_path, stays empty here; run fills it in after the dialog.
  run(dialog_filter(QLatin1String(in.extension)),
      {{}, QLatin1String(in.extension), QLatin1String(out.extension), converter_command(in, out)});
}

void Form1::Command2_Click() {
  const ContainerFormat& out =
      kOutputFormats[static_cast<std::size_t>(frame_group_[3]->checkedId())];
  // The closing `true` is numbered_listing_adds_n: the run then looks at the first line of the
  // listing and adds /n to the command if that line is numbered.
  run(dialog_filter(QLatin1String(kListingExtension)), {{},
                                                        QLatin1String(kListingExtension),
                                                        QLatin1String(out.extension),
                                                        compiler_command(out),
                                                        true});
}

void Form1::Command5_Click() {
  const ContainerFormat& in =
      kOutputFormats[static_cast<std::size_t>(frame_group_[4]->checkedId())];
  // numbered_listing_adds_n keeps its default of false, as the input here is not a listing; the
  // check box goes into the command instead.
  run(dialog_filter(QLatin1String(in.extension)), {{},
                                                   QLatin1String(in.extension),
                                                   QLatin1String(kListingExtension),
                                                   decompiler_command(in, check1_->isChecked())});
}

void Form1::Command3_Click() {
  const BarcodeKind& kind = kBarcodeKinds[static_cast<std::size_t>(frame_group_[5]->checkedId())];
  // The command comes ready from the table, while the other three runs build theirs from the
  // chosen formats.
  run(dialog_filter(QLatin1String(kBarcodeInputExtension)), {{},
                                                             QLatin1String(kBarcodeInputExtension),
                                                             QLatin1String(kind.extension),
                                                             QLatin1String(kind.command)});
}

void Form1::Author_Click() {
  dialogs_.message(this, MessageKind::info, QStringLiteral("AUTHOR"),
                   QStringLiteral("TarWin, the desktop front end of tarconv,\n"
                                  "and tarconv, the user-code converter,\n"
                                  "are written by the zorkit developers.\n\n"
                                  "Contact: the zorkit project's issue tracker."));
}

void Form1::Version_Click() {
  dialogs_.message(this, MessageKind::info, QStringLiteral("VERSION"),
                   QLatin1String(kVersionLine) +
                       QStringLiteral("\n\n"
                                      "The zorkit developers, 2026\n\n"
                                      "Free to copy and give away with the zorkit programs."));
}

}  // namespace tarwin
