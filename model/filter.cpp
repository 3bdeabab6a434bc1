// model/filter.cpp: evaluating conditions against news items, the scope of a filter and the
// stored forms of conditions and filters.
#include "model/filter.h"

#include "foundation/base/unicode.h"
#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"
#include "foundation/text/html_text.h"
#include "model/clock.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/news_container.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <cmath>

namespace qs {
namespace {

// Newsgroup titles and descriptions are plain text: markup-like text in them is kept.
constexpr const char* kNewsgroupIdent = "NNTPSite";

// Lower-cases by code point: U16_NEXT joins surrogate pairs into one character, and a lowered
// character outside the BMP is written back as a lead and trail pair.
std::u16string LowerUtf16(std::u16string_view text) {
  std::u16string lower;
  lower.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    UChar32 c;
    U16_NEXT(text.data(), i, text.size(), c);
    const UChar32 l = u_tolower(c);
    if (U_IS_BMP(l)) {
      lower.push_back(static_cast<char16_t>(l));
    } else {
      lower.push_back(static_cast<char16_t>(U16_LEAD(l)));
      lower.push_back(static_cast<char16_t>(U16_TRAIL(l)));
    }
  }
  return lower;
}

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      return false;
    }
  }
  return true;
}

// Comparable is a text in the form the text operators compare: UTF-16, lower-cased for the
// case-insensitive ones. ASCII texts are their own UTF-16 units, so they skip the conversion.
std::u16string Comparable(std::string_view utf8, bool lowerCase) {
  // ASCII path: each byte becomes the same code unit and only A to Z are lowered, e.g. "Mail"
  // gives u"mail" when lowerCase is set.
  if (IsAscii(utf8)) {
    std::u16string units(utf8.begin(), utf8.end());
    if (lowerCase) {
      for (char16_t& c : units) {
        if (c >= u'A' && c <= u'Z') {
          c = static_cast<char16_t>(c - u'A' + u'a');
        }
      }
    }
    return units;
  }
  // Any non-ASCII byte sends the whole text through UTF-8 decoding and then lowering by code
  // point.
  const std::u16string units = Utf8ToUtf16(utf8);
  return lowerCase ? LowerUtf16(units) : units;
}

// An item without a container counts as not coming from a newsgroup, so its title and description
// have their tags stripped.
bool IsNewsgroupItem(const TNewsItem& item) {
  const TNewsContainer* container = item.Container();
  return container != nullptr && container->ClassIdent() == kNewsgroupIdent;
}

// FieldText is the item text a text field compares, or false for a field that is no text.
bool FieldText(int32_t field, const TNewsItem& item, std::string& text) {
  // Only the group-1 field codes yield text; any other code gives false, which makes a text
  // condition fail.
  switch (field) {
  case filter_field::kTitle:
    text = item.DisplayTitle(true);
    if (!IsNewsgroupItem(item)) {
      text = StripTags(text);
    }
    return true;
  case filter_field::kDescription:
    text = IsNewsgroupItem(item) ? item.Description : StripTags(item.Description);
    return true;
  case filter_field::kUrl:
    text = item.Url;
    return true;
  case filter_field::kAuthor:
    text = item.Author;
    return true;
  case filter_field::kTo:
    text = item.To;
    return true;
  case filter_field::kCategory:
    text = item.Section;
    return true;
  case filter_field::kCopyright:
    text = item.Copyright;
    return true;
  default:
    return false;
  }
}

// Only Contains, NotContains, BeginsWith and EndsWith ignore case; Is, IsNot and the Case variants
// compare exact UTF-16 units. E.g. item "Hello World", operand "WORLD": kContains lowers both and
// finds "world", true; kContainsCase finds no "WORLD", false.
bool MatchText(int32_t op, std::string_view itemText, std::string_view operand) {
  const bool lowerCase = op == filter_op::kContains || op == filter_op::kNotContains ||
                         op == filter_op::kBeginsWith || op == filter_op::kEndsWith;
  const std::u16string text = Comparable(itemText, lowerCase);
  const std::u16string p1 = Comparable(operand, lowerCase);
  // An empty operand occurs in no text, and nothing occurs in an empty text.
  const bool occurs = !p1.empty() && !text.empty() && text.find(p1) != std::u16string::npos;
  switch (op) {
  case filter_op::kIs:
    return text == p1;
  case filter_op::kIsNot:
    return text != p1;
  case filter_op::kContains:
  case filter_op::kContainsCase:
    return occurs;
  case filter_op::kNotContains:
  case filter_op::kNotContainsCase:
    return !occurs;
  case filter_op::kBeginsWith:
    // An empty operand begins every text, even though it occurs in none.
    return p1.size() <= text.size() && text.compare(0, p1.size(), p1) == 0;
  case filter_op::kEndsWith:
    // The length check comes first because text.size() - p1.size() would wrap around for an
    // operand longer than the text.
    return p1.size() <= text.size() && text.compare(text.size() - p1.size(), p1.size(), p1) == 0;
  default:
    return false;
  }
}

// A date field and its age counterpart read the same item date; any other field, kSize included,
// gives false.
bool DateField(int32_t field, const TNewsItem& item, TDateTime& date) {
  switch (field) {
  case filter_field::kCreated:
  case filter_field::kAgeCreated:
    date = item.Created;
    return true;
  case filter_field::kModified:
  case filter_field::kAgeModified:
    date = item.Modified;
    return true;
  case filter_field::kReceived:
  case filter_field::kAgeReceived:
    date = item.Received;
    return true;
  case filter_field::kLastSeen:
  case filter_field::kAgeLastSeen:
    date = item.LastSeen;
    return true;
  default:
    return false;
  }
}

// Both sides are cut to whole days, so the time of day never matters: 45000.75 and 45000.2 fall on
// the same day and operator 0 holds. Operators 0 to 3 are equal, not equal, before and after.
bool MatchDate(int32_t op, TDateTime date, TDateTime operand) {
  const double day = std::trunc(date);
  const double wanted = std::trunc(operand);
  switch (op) {
  case 0:
    return day == wanted;
  case 1:
    return day != wanted;
  case 2:
    return day < wanted;
  case 3:
    return day > wanted;
  default:
    return false;
  }
}

// The int32 operand is widened to compare with the 64-bit value; operators 0 to 3 are equal, not
// equal, less and greater.
bool MatchInteger(int32_t op, int64_t value, int32_t operand) {
  switch (op) {
  case 0:
    return value == operand;
  case 1:
    return value != operand;
  case 2:
    return value < operand;
  case 3:
    return value > operand;
  default:
    return false;
  }
}

// Operators come in pairs: 0 and 1 read or unread, 2 and 3 flagged or not, 4 and 5 with or without
// attachments.
bool MatchStatus(int32_t op, const TNewsItem& item) {
  switch (op) {
  case 0:
    return item.IsRead();
  case 1:
    return !item.IsRead();
  case 2:
    return item.IsFlagged();
  case 3:
    return !item.IsFlagged();
  case 4:
    return !item.Attachments.empty();
  case 5:
    return item.Attachments.empty();
  default:
    return false;
  }
}

bool AnyAgeCondition(const TFilterConditions& conditions) {
  for (size_t i = 0; i < conditions.Count(); ++i) {
    const TFilterCriteria& c = conditions.At(i);
    // A block's own T is ignored, so blocks are searched through their sub-conditions instead.
    if (c.IsBlock() ? AnyAgeCondition(c.CRIT) : IsAgeField(c.Field())) {
      return true;
    }
  }
  return false;
}

} // namespace

// --- TFilterCriteria ---------------------------------------------------------------------

void TFilterCriteria::DefineProperties(TQSPropertyFiler& filer) {
  filer.IntegerProperty("T", T, 0);
  filer.TextProperty("P1", P1);
  filer.IntegerProperty("P2", P2, 0);
  filer.FloatProperty("P3", P3);
  filer.CollectionProperty("CRIT", CRIT);
  filer.BooleanProperty("CAND", CAND);
}

void TFilterCriteria::Assign(const TFilterCriteria& source) {
  // The early return skips copying an object onto itself; CRIT is deep-copied, so the copy shares
  // no sub-conditions with source.
  if (&source == this) {
    return;
  }
  T = source.T;
  P1 = source.P1;
  P2 = source.P2;
  P3 = source.P3;
  CAND = source.CAND;
  AssignConditions(CRIT, source.CRIT);
}

bool TFilterCriteria::Matches(const TNewsItem& item, TDateTime today) const {
  const int32_t field = Field();
  const int32_t op = Operator();
  std::string text;
  TDateTime date = 0;
  // Dispatches on the field group in the bits above 16: 1 text, 2 date, 3 size or age, 4 status, 5
  // colour group. E.g. T 0x10002 is field 0x10000 (title) with operator 2 (contains), in group 1.
  switch (field >> 16) {
  case 1:
    return FieldText(field, item, text) && MatchText(op, text, P1);
  case 2:
    return DateField(field, item, date) && MatchDate(op, date, P3);
  case 3:
    if (field == filter_field::kSize) {
      return MatchInteger(op, item.Size, P2);
    }
    if (!DateField(field, item, date)) {
      return false;
    }
    // The age is counted in whole days from the item's day to today: today 45010 and a date of
    // 45007.6 give 45010 - 45007 = 3, and operator 3 with a P2 of 2 then matches.
    return MatchInteger(op, static_cast<int64_t>(std::trunc(today - std::trunc(date))), P2);
  case 4:
    return field == filter_field::kStatus && MatchStatus(op, item);
  case 5:
    if (field != filter_field::kColorGroup) {
      return false;
    }
    // Colour groups are compared as exact strings with P1; operators other than 0 and 1 never
    // match.
    return op == 0 ? item.ColorGroup == P1 : op == 1 && item.ColorGroup != P1;
  default:
    return false;
  }
}

void AssignConditions(TFilterConditions& target, const TFilterConditions& source) {
  // The guard matters: clearing target first would empty source if both were the same collection.
  if (&target == &source) {
    return;
  }
  target.Clear();
  for (size_t i = 0; i < source.Count(); ++i) {
    target.Append().Assign(source.At(i));
  }
}

bool EvaluateConditions(const TFilterConditions& conditions, bool andAll, const TNewsItem& item,
                        TDateTime today) {
  for (size_t i = 0; i < conditions.Count(); ++i) {
    const TFilterCriteria& c = conditions.At(i);
    // A block is evaluated with its own CAND, not the andAll of the level that holds it. E.g. OR
    // over false, true stops at the second term and gives true; AND over true, false stops at the
    // second term and gives false.
    const bool value =
        c.IsBlock() ? EvaluateConditions(c.CRIT, c.CAND, item, today) : c.Matches(item, today);
    if (andAll && !value) {
      return false;
    }
    if (!andAll && value) {
      return true;
    }
  }
  // No conditions: true; otherwise every AND term held, or no OR term did.
  return conditions.Count() == 0 || andAll;
}

bool IsAgeField(int32_t field) {
  return field == filter_field::kAgeModified || field == filter_field::kAgeReceived ||
         field == filter_field::kAgeCreated || field == filter_field::kAgeLastSeen;
}

std::unique_ptr<TFilterState> TFilterState::Clone() const {
  auto copy = std::make_unique<TFilterState>();
  // Sources is copied as pointers, so the clone refers to the same nodes; the conditions are deep
  // copies.
  copy->Sources = Sources;
  copy->And = And;
  AssignConditions(copy->Conditions, Conditions);
  return copy;
}

// --- TFilter -----------------------------------------------------------------------------

TFilter::TFilter(TNodeItem* owner) : fOwner(owner), fState(std::make_shared<TFilterState>()) {}

TFolder& TFilter::Root() const {
  return fRoot != nullptr ? *fRoot : Roots().Channels();
}

std::shared_ptr<const TFilterState> TFilter::State() const {
  // The lock covers only the copy of the pointer; the returned reference keeps the snapshot alive
  // even if Assign replaces it right after.
  std::lock_guard guard(fLock);
  return fState;
}

void TFilter::Assign(std::unique_ptr<TFilterState> state) {
  // The shared pointer is built before locking, and it is declared before the guard so that it is
  // destroyed after the guard unlocks.
  std::shared_ptr<const TFilterState> next(std::move(state));
  std::lock_guard guard(fLock);
  fState.swap(next);
  // The old state is released after the lock, by whoever holds it last.
}

void TFilter::SetSources(std::vector<TNodeItem*> sources) {
  // Each setter copies the current snapshot, changes one part and installs the copy, so readers
  // never see a half-changed state.
  auto next = State()->Clone();
  next->Sources = std::move(sources);
  Assign(std::move(next));
}

void TFilter::SetAnd(bool andAll) {
  auto next = State()->Clone();
  next->And = andAll;
  Assign(std::move(next));
}

void TFilter::AddCondition(const TFilterCriteria& condition) {
  auto next = State()->Clone();
  next->Conditions.Append().Assign(condition);
  Assign(std::move(next));
}

void TFilter::Reset() {
  Assign(std::make_unique<TFilterState>());
}

void TFilter::Write(TQSWriter& writer) const {
  // One snapshot is taken, so the scope, the conditions and AND all come from the same state.
  const auto state = State();
  writer.WriteListBegin();
  if (!state->Sources.empty()) {
    std::string scope;
    // The scope is the sources' GUIDs back to back, 16 bytes each: two sources give a 32-byte
    // value.
    scope.reserve(16 * state->Sources.size());
    for (const TNodeItem* source : state->Sources) {
      const auto bytes = source->Guid.ToBytes();
      scope.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    writer.WriteIdent("SCOPE");
    writer.WriteBinary(scope);
  }
  if (state->Conditions.Count() > 0) {
    writer.WriteIdent("CONDITIONS");
    writer.WriteCollection(state->Conditions);
  }
  writer.WriteBoolProp("AND", state->And);
  writer.WriteListEnd();
}

void TFilter::Read(TQSReader& reader) {
  TQSReader::TNesting nesting(reader);
  reader.ReadListBegin();
  // The new state is built apart and installed only at the end, so a read that throws leaves the
  // current state in place.
  auto next = std::make_unique<TFilterState>();
  while (!reader.EndOfList()) {
    const std::string name = reader.ReadIdent();
    if (name == "SCOPE") {
      if (reader.NextValue() != TQSValueType::Binary) {
        // The bad value is skipped before throwing, so the reader stands past it.
        reader.SkipValue();
        throw EReadError(kInvalidPropertyValue);
      }
      const std::string scope = reader.ReadBytes();
      // A scope whose length is not a multiple of 16 is dropped whole, e.g. 40 bytes give no
      // sources; GUIDs not found in the tree are dropped one by one.
      if (scope.size() % 16 == 0) {
        TFolder& root = Root();
        for (size_t at = 0; at < scope.size(); at += 16) {
          const TGuid guid = TGuid::FromBytes(reinterpret_cast<const uint8_t*>(&scope[at]));
          TNodeItem* found = nullptr;
          // The walk covers the whole tree below root and stops at the first node with the GUID,
          // because the visitor returns false once found is set.
          root.ForEach(
              [&](TNodeItem& node) {
                found = node.Guid == guid ? &node : nullptr;
                return found == nullptr;
              },
              true);
          // ForEach visits only root's descendants, so root itself is checked here.
          if (found == nullptr && root.Guid == guid) {
            found = &root;
          }
          if (found != nullptr) {
            next->Sources.push_back(found);
          }
        }
      }
    } else if (name == "CONDITIONS" || name == "CRIT") {
      if (reader.NextValue() != TQSValueType::Collection) {
        reader.SkipValue();
        throw EReadError(kInvalidPropertyValue);
      }
      reader.CheckValue(TQSValueType::Collection);
      reader.ReadCollection(next->Conditions);
    } else if (name == "AND" || name == "CAND") {
      // A later AND or CAND overrides an earlier one.
      next->And = reader.ReadBoolean();
    }
    // This runs after every name, whether the name was known or not.
    reader.SkipToNextName();
  }
  reader.ReadListEnd();
  Assign(std::move(next));
}

bool TFilter::AcceptsSource(const TNodeItem& node, bool includeAncestors) const {
  const auto state = State();
  const auto* nodeFolder = dynamic_cast<const TFolder*>(&node);
  // A node passes if it is a source itself, if it lies anywhere below a source folder, or, with
  // includeAncestors, if it is a folder that holds a source somewhere below it. With no sources,
  // no node passes.
  for (TNodeItem* source : state->Sources) {
    if (source == &node) {
      return true;
    }
    if (includeAncestors && nodeFolder != nullptr && nodeFolder->IsAncestorOf(source, true)) {
      return true;
    }
    if (const auto* sourceFolder = dynamic_cast<const TFolder*>(source)) {
      if (sourceFolder->IsAncestorOf(&node, true)) {
        return true;
      }
    }
  }
  return false;
}

bool TFilter::Matches(const TNewsItem& item) const {
  const auto state = State();
  // Today is the current model time cut to a whole day, as TFilterCriteria::Matches expects; one
  // snapshot serves the whole evaluation.
  return EvaluateConditions(state->Conditions, state->And, item, std::trunc(ModelNow()));
}

bool TFilter::HasMatchingItem(TNodeItem& node) const {
  if (!AcceptsSource(node, false)) {
    return false;
  }
  auto* container = dynamic_cast<TNewsContainer*>(&node);
  // A source that is not a news container, such as a folder, counts as having a match.
  if (container == nullptr) {
    return true;
  }
  return container->News().FindFirst([this](const TNewsItem& item) { return Matches(item); }) !=
         nullptr;
}

bool TFilter::HasDayCriterion() const {
  return AnyAgeCondition(State()->Conditions);
}

} // namespace qs
