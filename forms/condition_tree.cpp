// forms/condition_tree.cpp: the editable condition tree: building it from a filter, the row
// commands of the "Search Criteria" page and building the filter's conditions back.
#include "forms/condition_tree.h"

#include <algorithm>
#include <functional>

namespace qs {

// --- TConditionRow ---------------------------------------------------------------------------

int TConditionRow::IndexInParent() const {
  // The top row has no parent and reports 0.
  if (fParent == nullptr) {
    return 0;
  }
  const auto& siblings = fParent->fChildren;
  // Siblings are compared by pointer identity, so this is a linear scan of the parent's children.
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) {
      return static_cast<int>(i);
    }
  }
  return -1; // true unless the tree is broken
}

bool TConditionRow::IsInside(const TConditionRow& ancestor) const {
  // The walk starts at the row itself, so every row counts as inside itself; CanDropOn relies on
  // this to refuse a selected target.
  for (const TConditionRow* row = this; row != nullptr; row = row->fParent) {
    if (row == &ancestor) {
      return true;
    }
  }
  return false;
}

std::string TConditionRow::Text(const TLabelLookup& lookup) const {
  // A block ignores its Data and shows only its match choice.
  if (!fBlock) {
    return ConditionText(Data, lookup);
  }
  const std::string text = BlockText(MatchAll);
  return lookup ? lookup(text) : text;
}

TConditionIcon TConditionRow::Icon() const {
  if (fBlock) {
    return TConditionIcon::Block;
  }
  const TConditionField* field = FindConditionField(Data.T);
  return field != nullptr ? ConditionIcon(field->Kind) : TConditionIcon::None;
}

// --- Loading and storing ---------------------------------------------------------------------

namespace {

// For each condition, append creates a row whose parent is already set, and the row copies all
// four stored values and CAND. This holds for blocks too, which is what lets Store rebuild the
// same conditions. Blocks recurse into their CRIT list.
void LoadRows(TConditionRow& block, const TFilterConditions& conditions,
              const std::function<TConditionRow&(TConditionRow&, bool)>& append) {
  for (size_t i = 0; i < conditions.Count(); ++i) {
    const TFilterCriteria& condition = conditions.At(i);
    TConditionRow& row = append(block, condition.IsBlock());
    row.Data = {condition.T, condition.P1, condition.P2, condition.P3};
    row.MatchAll = condition.CAND;
    if (condition.IsBlock()) {
      LoadRows(row, condition.CRIT, append);
    }
  }
}

// StoreRow appends the row's condition; false (and nothing appended) for a block that ends
// up without conditions.
bool StoreRow(const TConditionRow& row, TFilterConditions& conditions) {
  // A block is built from its own kept T, P1, P2 and P3, and its children go into CRIT.
  TFilterCriteria condition(row.Data.T, row.Data.P1, row.Data.P2, row.Data.P3);
  condition.CAND = row.MatchAll;
  if (row.IsBlock()) {
    for (const auto& child : row.Children()) {
      // The result is ignored on purpose: a child block that ends up empty adds nothing. A block
      // holding only such blocks therefore also ends with no conditions.
      StoreRow(*child, condition.CRIT);
    }
    if (condition.CRIT.Count() == 0) {
      return false;
    }
  }
  conditions.Append().Assign(condition);
  return true;
}

} // namespace

TConditionTree::TConditionTree() : fTop(new TConditionRow(true, nullptr)) {}

void TConditionTree::Load(const TFilterState& state) {
  // The selection and the focus point into the old tree, which the reset below destroys, so they
  // are cleared first.
  fSelection.clear();
  fFocused = nullptr;
  fTop.reset(new TConditionRow(true, nullptr));
  fTop->MatchAll = state.And;
  LoadRows(*fTop, state.Conditions, [this](TConditionRow& block, bool isBlock) -> TConditionRow& {
    return Append(block, std::unique_ptr<TConditionRow>(new TConditionRow(isBlock, &block)));
  });
}

void TConditionTree::Store(TFilterState& state) const {
  state.And = fTop->MatchAll;
  // Clearing first means Store replaces the state's conditions rather than adding to them.
  state.Conditions.Clear();
  for (const auto& child : fTop->Children()) {
    StoreRow(*child, state.Conditions);
  }
}

std::vector<TConditionRow*> TConditionTree::Rows() const {
  std::vector<TConditionRow*> rows;
  // std::function lets the lambda call itself. The walk is pre-order, so each block comes before
  // its children.
  std::function<void(TConditionRow&)> walk = [&](TConditionRow& row) {
    rows.push_back(&row);
    for (const auto& child : row.Children()) {
      walk(*child);
    }
  };
  walk(*fTop);
  return rows;
}

// --- Selection -------------------------------------------------------------------------------

void TConditionTree::Select(std::vector<TConditionRow*> rows, TConditionRow* focused) {
  fSelection = std::move(rows);
  // The focused row must be one of the selected rows; otherwise the first selected row, or null,
  // takes the focus.
  if (focused == nullptr || !IsSelected(focused)) {
    focused = fSelection.empty() ? nullptr : fSelection.front();
  }
  fFocused = focused;
}

bool TConditionTree::IsSelected(const TConditionRow* row) const {
  return std::find(fSelection.begin(), fSelection.end(), row) != fSelection.end();
}

std::vector<TConditionRow*> TConditionTree::Movable() const {
  std::vector<TConditionRow*> movable;
  // Rows is pre-order, so a selected ancestor is collected before its descendants. Checking only
  // the rows collected so far is therefore enough: selecting block B and its child C yields only
  // B.
  for (TConditionRow* row : Rows()) {
    if (row->IsTop() || !IsSelected(row)) {
      continue;
    }
    const bool insideSelected =
        std::any_of(movable.begin(), movable.end(),
                    [row](const TConditionRow* other) { return row->IsInside(*other); });
    if (!insideSelected) {
      movable.push_back(row);
    }
  }
  return movable;
}

TConditionCommands TConditionTree::Commands() const {
  TConditionCommands commands;
  // Edit needs exactly one selected row, whether that row is a block or a condition.
  commands.Edit = fSelection.size() == 1;
  for (const TConditionRow* row : Movable()) {
    const auto& siblings = row->Parent()->Children();
    const int index = row->IndexInParent();
    commands.Remove = true;
    // MoveUp is offered when some movable row has an unselected row just above it. If rows 0 and 1
    // of a block are selected, neither can move, so the command stays off.
    commands.MoveUp |= index > 0 && !IsSelected(siblings[static_cast<size_t>(index) - 1].get());
    commands.MoveDown |= static_cast<size_t>(index) + 1 < siblings.size() &&
                         !IsSelected(siblings[static_cast<size_t>(index) + 1].get());
    // MoveIn needs a block among the siblings that come before the row.
    commands.MoveIn |= std::any_of(siblings.begin(), siblings.begin() + index,
                                   [](const auto& sibling) { return sibling->IsBlock(); });
    commands.MoveOut |= !row->Parent()->IsTop();
  }
  return commands;
}

// --- Commands --------------------------------------------------------------------------------

TConditionRow& TConditionTree::TargetBlock() const {
  // With no focus, new rows go to the top block. A focused block, including the top block, takes
  // them itself; a focused condition passes them to its block.
  if (fFocused == nullptr) {
    return *fTop;
  }
  return fFocused->IsBlock() ? *fFocused : *fFocused->Parent();
}

// Append sets the parent, so rows created with a null parent become linked to the tree here.
TConditionRow& TConditionTree::Append(TConditionRow& block, std::unique_ptr<TConditionRow> row) {
  row->fParent = &block;
  return *block.fChildren.emplace_back(std::move(row));
}

std::unique_ptr<TConditionRow> TConditionTree::Detach(TConditionRow& row) {
  // The row must not be the top row, because the top row has no parent. The caller owns the
  // returned row, and a row that is not appended again is destroyed together with its subtree.
  auto& siblings = row.Parent()->fChildren;
  const auto at = siblings.begin() + row.IndexInParent();
  std::unique_ptr<TConditionRow> owned = std::move(*at);
  siblings.erase(at);
  return owned;
}

TConditionRow& TConditionTree::AddCondition(const TCritData& data) {
  TConditionRow& row =
      Append(TargetBlock(), std::unique_ptr<TConditionRow>(new TConditionRow(false, nullptr)));
  row.Data = data;
  // The new row becomes the only selected row and is also the focused one.
  Select({&row});
  return row;
}

TConditionRow& TConditionTree::AddBlock() {
  TConditionRow& row =
      Append(TargetBlock(), std::unique_ptr<TConditionRow>(new TConditionRow(true, nullptr)));
  Select({&row});
  return row;
}

void TConditionTree::SetCondition(TConditionRow& row, const TCritData& data) {
  // A block keeps the Data it was stored with; only conditions take edited data.
  if (!row.IsBlock()) {
    row.Data = data;
  }
}

void TConditionTree::SetMatchAll(TConditionRow& row, bool matchAll) {
  if (row.IsBlock()) {
    row.MatchAll = matchAll;
  }
}

void TConditionTree::RemoveSelected() {
  // Movable is computed before anything is detached. No movable row lies inside another, so
  // detaching one never destroys a row still in the list.
  for (TConditionRow* row : Movable()) {
    Detach(*row);
  }
  Select({});
}

void TConditionTree::MoveUp() {
  // Rows are handled first to last, and each index is read after the earlier swaps. With A, B, C
  // and B and C selected, B swaps with A and then C swaps with A, giving B, C, A.
  for (TConditionRow* row : Movable()) {
    auto& siblings = row->Parent()->fChildren;
    const int index = row->IndexInParent();
    if (index > 0 && !IsSelected(siblings[static_cast<size_t>(index) - 1].get())) {
      std::swap(siblings[static_cast<size_t>(index)], siblings[static_cast<size_t>(index) - 1]);
    }
  }
}

void TConditionTree::MoveDown() {
  const std::vector<TConditionRow*> movable = Movable();
  // Going last to first mirrors MoveUp, so that a run of selected rows moves down together.
  for (auto it = movable.rbegin(); it != movable.rend(); ++it) {
    TConditionRow* row = *it;
    auto& siblings = row->Parent()->fChildren;
    const auto index = static_cast<size_t>(row->IndexInParent());
    if (index + 1 < siblings.size() && !IsSelected(siblings[index + 1].get())) {
      std::swap(siblings[index], siblings[index + 1]);
    }
  }
}

void TConditionTree::MoveIn() {
  for (TConditionRow* row : Movable()) {
    const auto& siblings = row->Parent()->Children();
    TConditionRow* block = nullptr;
    // The search goes backwards from the row for the nearest earlier sibling block. Because each
    // row's index is read after the earlier rows have moved, two selected conditions after block X
    // both end up at X's end, in their order.
    for (int i = row->IndexInParent() - 1; i >= 0 && block == nullptr; --i) {
      if (siblings[static_cast<size_t>(i)]->IsBlock()) {
        block = siblings[static_cast<size_t>(i)].get();
      }
    }
    if (block != nullptr) {
      Append(*block, Detach(*row));
      block->Expanded = true;
    }
  }
}

void TConditionTree::MoveOut() {
  // From the last to the first, so that rows leaving the same block keep their order.
  const std::vector<TConditionRow*> movable = Movable();
  for (auto it = movable.rbegin(); it != movable.rend(); ++it) {
    TConditionRow* row = *it;
    TConditionRow* block = row->Parent();
    TConditionRow* outer = block->Parent();
    // A row directly in the top block has nowhere to move out to and stays.
    if (outer == nullptr) {
      continue;
    }
    std::unique_ptr<TConditionRow> owned = Detach(*row);
    owned->fParent = outer;
    // The block's index is read after the detach, which leaves the block's own position unchanged.
    // Going in reverse, children c1 and c2 of block B end up as B, c1, c2.
    outer->fChildren.insert(outer->fChildren.begin() + block->IndexInParent() + 1,
                            std::move(owned));
  }
}

bool TConditionTree::CanDropOn(const TConditionRow& target) const {
  // Only nested blocks take drops; condition rows and the top block never do.
  if (!target.IsBlock() || target.IsTop()) {
    return false;
  }
  const std::vector<TConditionRow*> movable = Movable();
  // Dropping a row onto itself or onto a block inside it would detach the target's own ancestor,
  // so such a drop is refused.
  return !movable.empty() &&
         std::none_of(movable.begin(), movable.end(),
                      [&target](const TConditionRow* row) { return target.IsInside(*row); });
}

void TConditionTree::DropOn(TConditionRow& target) {
  if (!CanDropOn(target)) {
    return;
  }
  for (TConditionRow* row : Movable()) {
    Append(target, Detach(*row));
  }
  target.Expanded = true;
}

} // namespace qs
