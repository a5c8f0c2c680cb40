// The selection rules of both programs, first rule that applies wins.
#include "transfer/copy_plan.h"

#include <span>

#include "volume/names.h"
#include "volume/zor_format.h"

namespace zor {

namespace {

struct SelectionRule {
  bool (*applies)(const RunOptions& run);
  bool (*accepts)(uint16_t type);
};

bool any_type(uint16_t) { return true; }
bool t90_data(uint16_t type) { return type == TYPE_T90_DATA; }
bool bdat(uint16_t type) { return type == TYPE_BDAT; }

bool always(const RunOptions&) { return true; }
bool bare_command_line(const RunOptions& run) { return run.command_line && run.no_options; }
bool no_options(const RunOptions& run) { return run.no_options; }
bool t90_on_command_line(const RunOptions& run) { return run.command_line && run.t90; }
bool t90(const RunOptions& run) { return run.t90; }
bool dfs(const RunOptions& run) { return run.dfs; }
bool bdat_format(const RunOptions& run) { return run.bdat_format; }
bool text_asked(const RunOptions& run) { return run.text_count > 0; }
bool image(const RunOptions& run) { return run.image; }

// zortool: plain ZOR2DOS copies text files only. The menu sets t90 for every copy and image for
// its image choices, so its image copies take every type.
constexpr SelectionRule kZortoolRules[] = {
    {bare_command_line, has_text_form},
    {t90_on_command_line, t90_data},
    {dfs, any_type},
    {bdat_format, bdat},
    {text_asked, has_text_form},
    {image, any_type},
    {t90, t90_data},
    {always, any_type},
};

// zor2dos: without options every file goes (text files as text, the others with a DFS header).
constexpr SelectionRule kZor2dosRules[] = {
    {no_options, any_type}, {t90, t90_data},   {dfs, any_type},
    {bdat_format, bdat},    {image, any_type}, {always, has_text_form},
};

std::span<const SelectionRule> rules_of(CopyProgram program) {
  if (program == CopyProgram::kZor2dos) return kZor2dosRules;
  return kZortoolRules;
}

}  // namespace

bool has_text_form(uint16_t type) {
  return type == TYPE_ASCII || type == TYPE_NORIX || type == TYPE_TEXT || type == TYPE_T90_DATA;
}

CopyPlan plan_zor_copy(uint16_t type, const RunOptions& run, CopyProgram program) {
  CopyPlan plan;
  for (const SelectionRule& rule : rules_of(program)) {
    if (!rule.applies(run)) continue;
    plan.copied = rule.accepts(type);
    break;
  }
  if (!plan.copied) return plan;
  if (type == TYPE_BDAT && run.bdat_format) {
    plan.form = OutputForm::kBdatText;
  } else if (has_text_form(type) && !run.dfs && !run.image) {
    plan.form = OutputForm::kText;
  } else {
    plan.form = OutputForm::kImage;
    // A NORIX file's exact length lives in its entry, so it goes to DOS as its bare bytes.
    bool header_asked = run.dfs || (program == CopyProgram::kZor2dos && !run.image);
    plan.dfs_header = header_asked && type != TYPE_NORIX;
  }
  return plan;
}

std::string dos_name_for(std::string_view zor_name, int k, const RunOptions& run) {
  return make_dos_name(zor_name, k, run.extension != 0);
}

std::string zor_name_for(std::string_view dos_name, int k, const RunOptions& run) {
  const std::string_view source = run.zor_name_given ? std::string_view(run.zor_name) : dos_name;
  return dos_to_zor_name(source, k, run.extension != 0);
}

}  // namespace zor
