#include "reports/search_form.h"

#include <array>

#include "form/record_form.h"
#include "platform/display/palette.h"
#include "toolkit/field_rules.h"
#include "toolkit/text.h"

namespace bluefern {
namespace {

constexpr Cell kStatusCell{6, 43};

// The field cycle over query.search from field 1; on Save every text is trimmed. Returns
// whether the form was saved.
bool CollectTexts(QuerySession& query) {
  std::array<CycleField, kFieldCount> fields;
  for (int k = 1; k <= kFieldCount; ++k) fields[k - 1] = FormCycleField(k, query.search[k - 1]);
  CycleHooks hooks;
  hooks.stored = [&](int i) { query.search[i] = fields[i].text; };
  CycleEnd end = RunFieldCycle(query.ui, kFormButtons, fields, hooks);
  if (end != CycleEnd::kSaved) return false;
  for (std::string& text : query.search) text = TrimBlanks(text);
  return true;
}

}  // namespace

bool RunSearchForm(QuerySession& query) {
  Framebuffer& fb = query.ui.fb;
  DrawRecordForm(fb);
  for (int k = 1; k <= kFieldCount; ++k) {
    const FormField& place = kFormFields[k - 1];
    TextAtCell(fb, std::string(kFields[k - 1].width, ' '), place.valueAt, kBlack, kLightGrey);
  }
  for (std::string& text : query.search) text.clear();
  query.EditMode = 0;
  TextAtCell(fb, "Enter Search Text  ", kStatusCell, kYellow, kBlack);
  return CollectTexts(query);
}

void EditFoundEntry(QuerySession& query) {
  Framebuffer& fb = query.ui.fb;
  query.EditMode = 1;
  for (int k = 1; k <= kFieldCount; ++k) query.search[k - 1] = FieldText(query.FoundEntry, k);
  // The match browser's buttons go; the form's own come back in their place.
  fb.FillBox({520, 75, 584, 201}, kBlack);
  TextAtCell(fb, "Edit Text Mode     ", kStatusCell, kYellow, kBlack);
  bool saved = CollectTexts(query);
  query.EditMode = 0;
  if (!saved) return;
  for (int k = 1; k <= kFieldCount; ++k) AssignField(query.FoundEntry, k, query.search[k - 1]);
  // The one entry goes back through a whole-file rewrite: the phone book on disk is at every
  // moment either the old one or the new one, so an interrupted write cannot tear the entry.
  const RecordNumber n = query.ScanRecord;
  const RecordNumber count = query.book.OpenAsItIs();
  if (n < 1 || n > count) ProgrammingError("found entry outside the phone book");
  const RecordRun runs[] = {RecordRun::Old(1, n - 1), RecordRun::Changed(n, query.FoundEntry),
                            RecordRun::Old(n + 1, count)};
  query.book.Rewrite(runs);
  query.ui.platform.CloseAllFiles();
}

}  // namespace bluefern
