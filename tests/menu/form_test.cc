// The function forms: their tables, F7 and choices, and what START puts into RunOptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "core/run_options.h"
#include "menu/form_options.h"
#include "menu/form_state.h"
#include "menu/form_tables.h"
#include "menu/menu.h"
#include "volume/drive_table.h"

namespace zor {

namespace {

// A session on `form`, as the main menu opens it.
MenuSession opened(int form) {
  // The names are kept outside the session, so they are set again for each one opened. Later
  // expectations such as "A:DATA1" and " B:     " rest on them.
  set_drive_display_name(0, "A:");
  set_drive_display_name(1, "B:");
  MenuSession s;
  start_session(s);
  // Two drives are what makes the drive field wrap between 0 and 1 in StepChoiceWraps.
  s.drive_count = 2;
  open_form(s, form);
  return s;
}

// The index is looked up in the form now open, so an index fetched before open_form must not be
// used after it.
int field(const MenuSession& s, FieldRole role) { return form_field_index(s.form, role); }

// The text goes through set_field_text, which can turn it down: a "Copy as:" name does not take
// while no single file is named. A test that needs both fields must therefore type the ZOR name
// first.
void type_into(MenuSession& s, FieldRole role, const std::string& text) {
  set_field_text(s, field(s, role), text);
}

// Writes the choice straight into the field. Unlike step_choice it passes over no unavailable
// device, opens no pop-up and derives no name again, and the number is not checked against the
// field's list of choices.
void choose(MenuSession& s, FieldRole role, int choice) {
  s.field[static_cast<std::size_t>(field(s, role))].choice = choice;
}

TEST(FormTables, TextsFitTheirFields) {
  for (int f = 0; f < kFormCount; ++f) {
    for (const FieldDef& def : form_def(f).fields) {
      SCOPED_TRACE(std::string(kMenuItemTexts[f].name) + def.label);
      EXPECT_EQ(std::string(def.label).size(), std::size_t{kLabelWidth});
      if (def.default_text) {
        EXPECT_EQ(std::string(def.default_text).size(), std::size_t(def.width));
      }
      // Choices are drawn whole; the DOS-to-ZOR conversions are two wider than their click area.
      for (const char* entry : def.choices) {
        // Equal lengths let any choice cover the one drawn before it. A field without choices
        // never gets here, so choices[0] exists.
        EXPECT_EQ(std::string(entry).size(), std::string(def.choices[0]).size());
        EXPECT_GE(std::string(entry).size(), std::size_t(def.width));
      }
      // A default text marks a text field, and a choice field must leave it null.
      EXPECT_EQ(def.kind == FIELD_TEXT, def.default_text != nullptr);
      // The help area is rows 20 to 22.
      std::string help = def.help;
      // Two line breaks make three lines, which just fill those rows.
      EXPECT_LE(std::count(help.begin(), help.end(), '\n'), 2);
    }
  }
  EXPECT_EQ(form_def(0).fields.size(), 7u);
  EXPECT_EQ(form_def(1).fields.size(), 8u);
  EXPECT_EQ(form_field_index(1, ROLE_DRIVE), 2);
  // Field 6 of each copy form offers one choice per entry of its settings table, so an entry added
  // to one side alone fails here.
  EXPECT_EQ(form_def(0).fields[6].choices.size(), zor_to_dos_settings().size());
  EXPECT_EQ(form_def(1).fields[6].choices.size(), dos_to_zor_settings().size());
}

TEST(FormTables, DosPathFilters) {
  // The DOS file name of the DOS-to-ZOR copy takes wildcards; directory fields take both
  // separators (a host path such as /tmp/in).
  struct Case {
    EditFilter filter;
    const char* accepted;
    const char* refused;
  } cases[] = {
      {FILTER_DOS_PATH, "aZ09_.!#$%&'()-^{}~`@", " \\/*?;,+=\""},
      {FILTER_DOS_WILDCARD, "aZ.*?", " \\/;"},
      {FILTER_DOS_DIR, "aZ.\\/_", " *?;"},
  };
  // Each character is tried alone, so the strings are sets of characters and not sample paths.
  for (const Case& c : cases) {
    for (const char* p = c.accepted; *p; ++p)
      EXPECT_TRUE(filter_allows(c.filter, *p)) << c.filter << " '" << *p << "'";
    for (const char* p = c.refused; *p; ++p)
      EXPECT_FALSE(filter_allows(c.filter, *p)) << c.filter << " '" << *p << "'";
  }
}

TEST(FormState, CarriedValuesAndDefaults) {
  MenuSession s = opened(0);
  type_into(s, ROLE_DOS_DIR, "OUT");
  s.drive = 1;
  // Values are kept before the next form opens, because opening puts the fields at their defaults.
  keep_carried_values(s);
  open_form(s, 2);
  choose(s, ROLE_SHOW_DELETED, 1);
  type_into(s, ROLE_ZOR_NAME, "X*");
  // The directory and drive kept from form 0 have to survive this second keep, made from another
  // form.
  keep_carried_values(s);

  open_form(s, 1);  // DOS directory and drive carry over; everything else is at its default
  EXPECT_EQ(without_blanks(field_text(s, field(s, ROLE_DOS_DIR))), "OUT");
  EXPECT_EQ(field_text(s, field(s, ROLE_DRIVE)), " B:     ");
  EXPECT_EQ(field_text(s, field(s, ROLE_DOS_NAME)), " Entire directory ");
  // Back in the catalog form the deleted-files choice is still Yes, but the typed "X*" is gone:
  // only some fields carry over.
  open_form(s, 2);
  EXPECT_EQ(field_text(s, field(s, ROLE_SHOW_DELETED)), " Yes ");
  EXPECT_EQ(field_text(s, field(s, ROLE_ZOR_NAME)), " Entire disk ");

  // F7 in the catalog form: the name and "Show deleted files" also put the screen back.
  choose(s, ROLE_DEVICE, DEVICE_FILE);
  restore_default(s, field(s, ROLE_ZOR_NAME));
  EXPECT_EQ(field_text(s, field(s, ROLE_DEVICE)), " CRT  ");
  // The first F7 has already put the device back to CRT. It is set to File again so that the next
  // check proves something.
  choose(s, ROLE_DEVICE, DEVICE_FILE);
  restore_default(s, field(s, ROLE_SHOW_DELETED));
  EXPECT_EQ(field_text(s, field(s, ROLE_SHOW_DELETED)), " No  ");
  // The session's own value is reset along with the text on show.
  EXPECT_EQ(s.show_deleted, 0);
  EXPECT_EQ(field_text(s, field(s, ROLE_DEVICE)), " CRT  ");
  // The drive has been 1 since the start of the test, through each form opened since.
  restore_default(s, field(s, ROLE_DRIVE));
  EXPECT_EQ(s.drive, 0);
}

TEST(FormState, CopyAsFollowsTheSourceName) {
  MenuSession s = opened(0);
  type_into(s, ROLE_COPY_AS, "NEW.TXT");
  // While the whole disk is copied there is no single file to name.
  EXPECT_EQ(field_text(s, field(s, ROLE_COPY_AS)), " Same as source file ");
  // With one file named, the same text that was dropped above is now taken.
  type_into(s, ROLE_ZOR_NAME, "REPORT12");
  type_into(s, ROLE_COPY_AS, "NEW.TXT");
  EXPECT_EQ(without_blanks(field_text(s, field(s, ROLE_COPY_AS))), "NEW.TXT");

  // After a pick, F7 and the name conversion derive the name again.
  s.list_pick = 1;
  // The name has ten characters. The first conversion puts eight before the dot and two after it,
  // giving "REPORTDA.TA"; the next one cuts it to the first eight, "REPORTDA".
  s.picked_name = "REPORTDATA";
  restore_default(s, field(s, ROLE_COPY_AS));
  EXPECT_EQ(without_blanks(field_text(s, field(s, ROLE_COPY_AS))), "REPORTDA.TA");
  step_choice(s, field(s, ROLE_NAME_CONVERSION), 1);
  EXPECT_EQ(without_blanks(field_text(s, field(s, ROLE_COPY_AS))), "REPORTDA");
  // F7 on the ZOR name forgets the pick.
  restore_default(s, field(s, ROLE_ZOR_NAME));
  EXPECT_EQ(s.list_pick, 0);
  EXPECT_EQ(field_text(s, field(s, ROLE_COPY_AS)), " Same as source file ");
}

TEST(FormState, StepChoiceWraps) {
  MenuSession s = opened(3);
  int drive = field(s, ROLE_DRIVE);
  // From drive 0 a step back lands on the last drive, 1, and a step forward from there returns to
  // 0.
  step_choice(s, drive, -1);
  EXPECT_EQ(s.drive, 1);
  step_choice(s, drive, 1);
  EXPECT_EQ(s.drive, 0);

  s = opened(5);
  // COM1 is made available by hand so that the step from CRT has somewhere to stop before "File".
  s.device_available[DEVICE_COM1] = true;
  int device = field(s, ROLE_DEVICE);
  EXPECT_FALSE(step_choice(s, device, 1));  // the unavailable PRN .. LPT2 are passed over
  EXPECT_EQ(field_text(s, device), " COM1 ");
  EXPECT_TRUE(step_choice(s, device, 1));  // "File" opens its pop-up
  EXPECT_FALSE(step_choice(s, device, 1));
  EXPECT_EQ(field_text(s, device), " CRT  ");
  // Stepping back from CRT wraps to "File", and the result is true again: it tells that the pop-up
  // is due, whichever way the field was reached.
  EXPECT_TRUE(step_choice(s, device, -1));

  s = opened(1);
  int conversion = field(s, ROLE_CONVERSION);
  // One step back from choice 0 gives the user type, so that conversion has to stay last in the
  // list.
  step_choice(s, conversion, -1);
  EXPECT_EQ(s.field[static_cast<std::size_t>(conversion)].choice, kUserTypeConversion);
  restore_default(s, conversion);
  EXPECT_EQ(s.field[static_cast<std::size_t>(conversion)].choice, 0);
}

TEST(FormOptions, ZorArgumentAndDosPath) {
  MenuSession s = opened(0);
  EXPECT_EQ(form_zor_argument(s).text, "A:");
  EXPECT_FALSE(form_zor_argument(s).name_given);
  EXPECT_EQ(form_dos_path(s), ".");
  type_into(s, ROLE_COPY_AS, "X.TXT");  // ignored: no single file named
  EXPECT_EQ(form_dos_path(s), ".");
  type_into(s, ROLE_ZOR_NAME, "DATA1");
  type_into(s, ROLE_COPY_AS, "X.TXT");
  // A directory ending in a colon is joined without a separator, while "OUT" below gets a
  // backslash.
  type_into(s, ROLE_DOS_DIR, "C:");
  EXPECT_EQ(form_zor_argument(s).text, "A:DATA1");
  EXPECT_EQ(form_dos_path(s), "C:X.TXT");
  type_into(s, ROLE_DOS_DIR, "OUT");
  EXPECT_EQ(form_dos_path(s), "OUT\\X.TXT");
  type_into(s, ROLE_DOS_DIR, "out/sub");  // a host path keeps its own separator
  EXPECT_EQ(form_dos_path(s), "out/sub/X.TXT");

  s = opened(1);  // the "Copy as:" name is the ZOR argument's file
  s.drive = 1;
  type_into(s, ROLE_DOS_NAME, "*.TXT");
  EXPECT_EQ(form_zor_argument(s).text, "B:");
  type_into(s, ROLE_COPY_AS, "NOTES");
  EXPECT_EQ(form_zor_argument(s).text, "B:NOTES");
  // The untouched directory now shows as ".\" before the pattern. In form 0, with no file named,
  // it was a bare ".".
  EXPECT_EQ(form_dos_path(s), ".\\*.TXT");

  s = opened(3);
  EXPECT_FALSE(form_zor_argument(s).name_given);  // " last file on disk "
  type_into(s, ROLE_ZOR_NAME, "OLD*");
  EXPECT_EQ(form_zor_argument(s).text, "A:OLD*");
}

// One row of the table below: fill changes a newly opened session, and check looks at the options
// made from it. Choice numbers in fill belong to that row's form; conversion 3 is null-terminated
// text in form 0 and LF text in form 1.
struct OptionCase {
  const char* what;
  int form;
  std::function<void(MenuSession&)> fill;
  std::function<void(const RunOptions&)> check;
};

TEST(FormOptions, StartSettings) {
  const OptionCase cases[] = {
      {"ZOR to DOS image", 0, [](MenuSession&) {},
       [](const RunOptions& r) {
         EXPECT_EQ(r.image, 1);
         EXPECT_EQ(r.dfs, 0);
         EXPECT_EQ(r.text_count, 0);
         EXPECT_EQ(r.t90, 1);
         EXPECT_EQ(r.extension, 1);
         EXPECT_EQ(r.unique, 1);
       }},
      {"ZOR to DOS BDAT text, truncated, overwrite", 0,
       [](MenuSession& s) {
         choose(s, ROLE_CONVERSION, 4);
         choose(s, ROLE_NAME_CONVERSION, 1);
         // The duplicates choice sets one of three flags: 0 gives unique, 1 skip and 2 overwrite.
         choose(s, ROLE_DUPLICATES, 2);
       },
       [](const RunOptions& r) {
         EXPECT_EQ(r.image, 0);
         EXPECT_EQ(r.text_count, 1);
         EXPECT_EQ(r.format_on, 1);
         EXPECT_EQ(r.bdat_format_on, 1);
         EXPECT_EQ(r.extension, 0);
         EXPECT_EQ(r.unique, 0);
         EXPECT_EQ(r.skip, 0);
         EXPECT_EQ(r.overwrite, 1);
       }},
      {"ZOR to DOS null-terminated", 0, [](MenuSession& s) { choose(s, ROLE_CONVERSION, 3); },
       [](const RunOptions& r) {
         EXPECT_EQ(r.text_count, 1);
         EXPECT_EQ(r.format_on, 0);
       }},
      {"DOS to ZOR LF text, holes, skip", 1,
       [](MenuSession& s) {
         choose(s, ROLE_CONVERSION, 3);
         // Disk use 2 turns on use_holes and 1 turns on zero_disk; append is off in both cases.
         choose(s, ROLE_DISK_USE, 2);
         choose(s, ROLE_DUPLICATES, 1);
       },
       [](const RunOptions& r) {
         EXPECT_EQ(r.dest_type, 0xE94B);
         EXPECT_EQ(r.format_on, 1);
         EXPECT_EQ(r.crlf, 0);
         EXPECT_EQ(r.use_holes, 1);
         EXPECT_EQ(r.append, 0);
         EXPECT_EQ(r.zero_disk, 0);
         EXPECT_EQ(r.skip, 1);
         EXPECT_EQ(r.unique, 0);
       }},
      {"DOS to ZOR ASCII, zero disk", 1,
       [](MenuSession& s) {
         choose(s, ROLE_CONVERSION, 5);
         choose(s, ROLE_DISK_USE, 1);
       },
       [](const RunOptions& r) {
         EXPECT_EQ(r.ascii_records, 1);
         // ASCII records have their own flag and do not count as a text conversion.
         EXPECT_EQ(r.text_count, 0);
         EXPECT_EQ(r.dest_type, 1);
         EXPECT_EQ(r.zero_disk, 1);
         EXPECT_EQ(r.append, 0);
       }},
      {"DOS to ZOR BDAT", 1, [](MenuSession& s) { choose(s, ROLE_CONVERSION, 6); },
       [](const RunOptions& r) {
         EXPECT_EQ(r.dest_type, 0xE961);
         EXPECT_EQ(r.bdat_record_bytes, 256);
         EXPECT_EQ(r.bdat_format_on, 1);
         EXPECT_EQ(r.bdat_format, 0);
         EXPECT_EQ(r.text_count, 0);
       }},
      {"DOS to ZOR user type", 1,
       [](MenuSession& s) {
         choose(s, ROLE_CONVERSION, kUserTypeConversion);
         s.user_type = "12ab";
         // Both fields are read as hex, in either letter case. The number ends at the "h", so
         // "100h    " gives 0x100.
         s.user_implementation = "100h    ";
       },
       [](const RunOptions& r) {
         EXPECT_EQ(r.image, 1);
         EXPECT_EQ(r.dest_type, 0x12AB);
         EXPECT_EQ(r.implementation_given, 1);
         EXPECT_EQ(r.implementation, 0x100u);
       }},
      {"DOS to ZOR user type left at NORIX", 1,
       [](MenuSession& s) {
         choose(s, ROLE_CONVERSION, kUserTypeConversion);
         // An implementation typed without a changed type is not passed on. UserTypeValidation
         // refuses the same pair.
         s.user_implementation = "00000010";
       },
       [](const RunOptions& r) {
         EXPECT_EQ(r.dest_type, 0xE94B);
         EXPECT_EQ(r.implementation_given, 0);
       }},
      {"catalog with deleted files", 2, [](MenuSession& s) { choose(s, ROLE_SHOW_DELETED, 1); },
       [](const RunOptions& r) {
         EXPECT_EQ(r.show_deleted, 1);
         EXPECT_EQ(r.t90, 1);
       }},
      {"zero disk, 300 blocks and a label", 4,
       [](MenuSession& s) {
         type_into(s, ROLE_DIR_BLOCKS, "300");
         type_into(s, ROLE_LABEL, "WORK1");
       },
       [](const RunOptions& r) {
         // 300 is cut to 256, and the five-letter label gets one blank to make six characters.
         EXPECT_EQ(r.new_dir_blocks, 256);
         EXPECT_EQ(r.new_label, "WORK1 ");
       }},
      {"zero disk, 0 blocks", 4, [](MenuSession& s) { type_into(s, ROLE_DIR_BLOCKS, "0"); },
       [](const RunOptions& r) {
         // Zero is kept as typed and not raised to a minimum. The untouched label gives an empty
         // string, not blanks.
         EXPECT_EQ(r.new_dir_blocks, 0);
         EXPECT_EQ(r.new_label, "");
       }},
      {"hex dump defaults", 6, [](MenuSession&) {},
       [](const RunOptions& r) {
         EXPECT_EQ(r.dump_start, 0);
         EXPECT_EQ(r.dump_count, 0u);
       }},
      {"hex dump range", 6,
       [](MenuSession& s) {
         type_into(s, ROLE_DUMP_START, "12");
         type_into(s, ROLE_DUMP_COUNT, "3");
       },
       [](const RunOptions& r) {
         // The dump range is read as decimal: "12" is 12 here, unlike the hex of the user type
         // fields.
         EXPECT_EQ(r.dump_start, 12);
         EXPECT_EQ(r.dump_count, 3u);
       }},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own session and its own RunOptions, so no setting leaks from one row to
    // the next.
    MenuSession s = opened(c.form);
    c.fill(s);
    RunOptions run;
    apply_form_options(s, run);
    c.check(run);
  }
}

TEST(FormOptions, UserTypeValidation) {
  struct Case {
    // Both strings are whole field contents, filled to four and eight characters. Besides the
    // pairing rules, a type of 0 or FFFF in either letter case is refused, and so is one with a
    // character that is not a hex digit, such as "12g4".
    const char* type;
    const char* implementation;
    bool valid;
  } cases[] = {
      {"E94B", "hhhhhhhh", true},   // both at their defaults
      {"1234", "hhhhhhhh", false},  // a changed type needs its implementation
      {"E94B", "00000010", false},  // an implementation needs a changed type
      {"1234", "00000010", true},  {"0   ", "00000010", false}, {"ffff", "00000010", false},
      {"FFFF", "1       ", false}, {"12g4", "00000010", false}, {"abcd", "1h      ", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(user_type_values_valid(c.type, c.implementation), c.valid)
        << c.type << " " << c.implementation;
}

}  // namespace

}  // namespace zor
