// model/filter.h: TFilterCriteria and TFilter, the conditions and the scope of a smart folder.
//
// A criterion code T is a field code (the bits above the low byte) plus an operator (the low
// byte). A condition with sub-conditions (CRIT) is a block combining them with AND (CAND) or
// OR. Stored form of a filter (the List after the smart folder's Ident "FILTER"):
//
//   "SCOPE"       Binary, 16 bytes per source GUID, in source order   (left out: no sources)
//   "CONDITIONS"  Collection of TFilterCriteria (T, P1, P2, P3, CRIT, CAND)
//                                                                     (left out: none)
//   "AND"         True                                                (left out: false)
//   Null
//
// Older files name the conditions "CRIT" and the switch "CAND". The filter is read by update
// threads while the user edits it: its state is an immutable snapshot that an edit replaces
// as a whole, so an evaluation always sees one complete state.
#pragma once

#include "foundation/base/date_time.h"
#include "foundation/filer/qs_collection.h"
#include "model/news_filter.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qs {

class TFolder;
class TNewsItem;
class TNodeItem;
class TQSReader;
class TQSWriter;

// Field codes (the operator is added to them).
namespace filter_field {
inline constexpr int32_t kTitle = 0x10000;
inline constexpr int32_t kDescription = 0x10100;
inline constexpr int32_t kUrl = 0x10200;
inline constexpr int32_t kAuthor = 0x10300;
inline constexpr int32_t kTo = 0x10400;
inline constexpr int32_t kCategory = 0x10500;
inline constexpr int32_t kCopyright = 0x10600;
inline constexpr int32_t kCreated = 0x20000;
inline constexpr int32_t kModified = 0x20100;
inline constexpr int32_t kReceived = 0x20200;
inline constexpr int32_t kLastSeen = 0x20300;
inline constexpr int32_t kAgeModified = 0x30000;
inline constexpr int32_t kAgeReceived = 0x30100;
inline constexpr int32_t kAgeCreated = 0x30200;
inline constexpr int32_t kAgeLastSeen = 0x30300;
inline constexpr int32_t kSize = 0x30400;
inline constexpr int32_t kStatus = 0x40000;
inline constexpr int32_t kColorGroup = 0x50000;
} // namespace filter_field

// Operators of the text fields (the others are numbered as in the condition editor).
namespace filter_op {
inline constexpr int32_t kIs = 0;
inline constexpr int32_t kIsNot = 1;
inline constexpr int32_t kContains = 2;
inline constexpr int32_t kNotContains = 3;
inline constexpr int32_t kContainsCase = 4;
inline constexpr int32_t kNotContainsCase = 5;
inline constexpr int32_t kBeginsWith = 6;
inline constexpr int32_t kEndsWith = 7;
} // namespace filter_op

class TFilterCriteria;
using TFilterConditions = TQSItemCollection<TFilterCriteria>;

// TFilterCriteria is one condition, or a block of sub-conditions.
class TFilterCriteria : public TQSCollectionItem {
public:
  TFilterCriteria() = default;
  TFilterCriteria(int32_t code, std::string p1 = {}, int32_t p2 = 0, TDateTime p3 = 0)
      : T(code), P1(std::move(p1)), P2(p2), P3(p3) {}

  void DefineProperties(TQSPropertyFiler& filer) override;

  // Assign copies T, P1, P2, P3, CAND and the whole CRIT collection (deep).
  void Assign(const TFilterCriteria& source);
  // IsBlock: the condition has at least one sub-condition (T, P1, P2, P3 are then ignored).
  bool IsBlock() const { return CRIT.Count() > 0; }
  // Matches evaluates a condition that is not a block against an item; today is the
  // current local date (a whole day count). Unknown codes and operators never match.
  bool Matches(const TNewsItem& item, TDateTime today) const;
  // Field is T without its operator; Operator is the low byte.
  int32_t Field() const { return T & ~0xFF; }
  int32_t Operator() const { return T & 0xFF; }

  int32_t T = 0;
  std::string P1; // UTF-8
  int32_t P2 = 0;
  TDateTime P3 = 0;
  TFilterConditions CRIT;
  bool CAND = false;
};

// AssignConditions replaces target's conditions by deep copies of source's.
void AssignConditions(TFilterConditions& target, const TFilterConditions& source);

// EvaluateConditions combines the conditions with AND or OR, in order, stopping as soon as
// the result is known; no conditions give true.
bool EvaluateConditions(const TFilterConditions& conditions, bool andAll, const TNewsItem& item,
                        TDateTime today);

// IsAgeField: the field is one of the ages in days, which change with the calendar day.
bool IsAgeField(int32_t field);

// TFilterState is one complete state of a filter: its scope and its conditions.
struct TFilterState {
  std::vector<TNodeItem*> Sources; // folders or channels, not owned
  bool And = false;
  TFilterConditions Conditions;

  // Clone is a deep copy (the state to edit and then give back with TFilter::Assign).
  std::unique_ptr<TFilterState> Clone() const;
};

class TFilter : public INewsFilter {
public:
  // owner is the smart folder that owns the filter (may be null in tests and tools).
  explicit TFilter(TNodeItem* owner = nullptr);

  TNodeItem* Owner() const { return fOwner; }
  // Root is where stored sources are looked up and walks begin: the Channels root unless
  // another one was set.
  TFolder& Root() const;
  void SetRoot(TFolder* root) { fRoot = root; }

  // State is the current snapshot; it stays valid for its holder after an edit.
  std::shared_ptr<const TFilterState> State() const;
  // Assign replaces the whole state at once; evaluations running meanwhile finish with the
  // state they began with.
  void Assign(std::unique_ptr<TFilterState> state);
  // Convenience setters for building a filter in code (each replaces the snapshot).
  void SetSources(std::vector<TNodeItem*> sources);
  void SetAnd(bool andAll);
  void AddCondition(const TFilterCriteria& condition);

  // Reset clears the sources, And and the conditions.
  void Reset();
  // Write writes the List that follows "FILTER"; Read reads it (the error "Invalid property
  // value" for a SCOPE that is not Binary or CONDITIONS that are not a Collection).
  void Write(TQSWriter& writer) const;
  void Read(TQSReader& reader);

  bool AcceptsSource(const TNodeItem& node, bool includeAncestors) const override;
  bool Matches(const TNewsItem& item) const override;
  // HasMatchingItem: the node is a source and either no news container, or one holding an
  // item (deleted and synchronisation-marked ones included) that matches.
  bool HasMatchingItem(TNodeItem& node) const;
  // HasDayCriterion: some condition, at any depth, tests an age in days, so the filter's
  // answers change when the calendar day changes.
  bool HasDayCriterion() const;

private:
  TNodeItem* fOwner;
  TFolder* fRoot = nullptr;
  mutable std::mutex fLock; // guards the fState pointer, not the state
  std::shared_ptr<const TFilterState> fState;
};

} // namespace qs
