// forms/condition_tree.h: TConditionTree, the editable tree of a smart folder's conditions
// behind the "Search Criteria" page: the top block, condition rows and nested blocks, the
// commands that add, remove and move rows, and the conversion from and to a filter.
//
// The top row is the top-level block (the filter's And); its children are conditions and
// nested blocks. The window shows Rows() and passes the user's selection in; which commands
// it enables is Commands(). A row keeps every stored value of the condition it was loaded
// from, so loading a filter and building it again gives the same conditions.
#pragma once

#include "forms/condition_fields.h"
#include "model/filter.h"

#include <memory>
#include <vector>

namespace qs {

class TConditionRow {
public:
  bool IsBlock() const { return fBlock; }
  bool IsTop() const { return fParent == nullptr; }
  TConditionRow* Parent() const { return fParent; }
  const std::vector<std::unique_ptr<TConditionRow>>& Children() const { return fChildren; }
  // IndexInParent is the row's place among its parent's children (0 for the top row).
  int IndexInParent() const;
  // IsInside: the row is ancestor or lies below it.
  bool IsInside(const TConditionRow& ancestor) const;

  // Text is "Match all conditions" or "Match any condition" for a block, the condition's
  // display text otherwise; the labels pass through the lookup.
  std::string Text(const TLabelLookup& lookup = {}) const;
  TConditionIcon Icon() const;

  // MatchAll: a block's choice (CAND); a condition row keeps the CAND it was stored with.
  bool MatchAll = false;
  // Data: the condition of a condition row; a block keeps the T, P1, P2, P3 it was stored
  // with.
  TCritData Data;
  bool Expanded = true;

private:
  friend class TConditionTree;
  TConditionRow(bool block, TConditionRow* parent) : fBlock(block), fParent(parent) {}

  bool fBlock;
  TConditionRow* fParent;
  std::vector<std::unique_ptr<TConditionRow>> fChildren;
};

// Which commands the selection allows.
struct TConditionCommands {
  bool Add = true;
  bool AddBlock = true;
  bool Edit = false;
  bool Remove = false;
  bool MoveUp = false;
  bool MoveDown = false;
  bool MoveIn = false;
  bool MoveOut = false;

  bool operator==(const TConditionCommands&) const = default;
};

class TConditionTree {
public:
  // An empty tree: the top block alone, "Match any condition".
  TConditionTree();

  // Load shows the conditions of a filter state (its And is the top block's choice); a
  // condition with sub-conditions becomes a block row.
  void Load(const TFilterState& state);
  // Store sets the state's And and conditions from the rows: every condition row becomes a
  // condition, every block a condition holding its rows in CRIT with CAND its choice. A block
  // without conditions (also one holding only such blocks) is left out: as a stored condition
  // it would turn into a plain condition of no field that never matches.
  void Store(TFilterState& state) const;

  TConditionRow& Top() { return *fTop; }
  const TConditionRow& Top() const { return *fTop; }
  // Rows lists every row, the top first, each block before its children.
  std::vector<TConditionRow*> Rows() const;

  // The selection (several rows may be selected) and the focused row among them.
  void Select(std::vector<TConditionRow*> rows, TConditionRow* focused = nullptr);
  const std::vector<TConditionRow*>& Selection() const { return fSelection; }
  TConditionRow* Focused() const { return fFocused; }
  TConditionCommands Commands() const;

  // AddCondition appends a condition to the focused block, to the block holding the focused
  // condition, or to the top block, and selects it.
  TConditionRow& AddCondition(const TCritData& data);
  // AddBlock appends a block "Match any condition" in the same place and selects it.
  TConditionRow& AddBlock();
  // Edit: a condition row takes the editor's condition, a block row the chosen combination.
  void SetCondition(TConditionRow& row, const TCritData& data);
  void SetMatchAll(TConditionRow& row, bool matchAll);
  // RemoveSelected removes each selected row with its rows (the top block stays).
  void RemoveSelected();
  // MoveUp and MoveDown move each selected row one place within its block; selected rows
  // that stand together move together, and none passes another selected row.
  void MoveUp();
  void MoveDown();
  // MoveIn moves each selected row to the end of the nearest block above it in the same
  // block, and expands that block; rows without one stay.
  void MoveIn();
  // MoveOut moves each selected row of a nested block into the block around it, right after
  // the block it left (in their order).
  void MoveOut();
  // CanDropOn: the selected rows may be dragged onto the target: a nested block that is
  // neither selected nor inside a selected row. DropOn appends them to it.
  bool CanDropOn(const TConditionRow& target) const;
  void DropOn(TConditionRow& target);

private:
  TConditionRow& TargetBlock() const;
  TConditionRow& Append(TConditionRow& block, std::unique_ptr<TConditionRow> row);
  // Movable is the selection without the top row and without rows inside another selected
  // row, in tree order.
  std::vector<TConditionRow*> Movable() const;
  bool IsSelected(const TConditionRow* row) const;
  std::unique_ptr<TConditionRow> Detach(TConditionRow& row);

  std::unique_ptr<TConditionRow> fTop;
  std::vector<TConditionRow*> fSelection;
  TConditionRow* fFocused = nullptr;
};

} // namespace qs
