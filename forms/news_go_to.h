// forms/news_go_to.h: going to a news item (or a node) that another window names: what must
// change first so that the tree and the list can show it, and which question asks the user
// for that change.
//
// The window describes where things stand (TGoToState); NextGoToStep says what to do next.
// After each answer the window changes what the answer allows, notes the question as asked
// and asks again, until the step is Select (the node's row is there: select it and the
// item's row) or Stop. Each question is asked at most once per go.
#pragma once

#include "forms/channel_tree_rows.h"

namespace qs {

enum class TGoToStep {
  AskDisableQuickFilter,  // the item fails the quick filter; No stops
  AskShowDeleted,         // the item is deleted and deleted news is not shown; No stops
  AskSwitchToChannelTree, // no row on the "Smart Folders" tab; No goes on to the root question
  AskResetRootFolder,     // no row below the chosen root folder; No stops
  Select,
  Stop,
};

struct TGoToState {
  // Item: an item is asked for (otherwise only its node, whose row is selected).
  bool Item = false;
  // Listable: the item can be listed at all (an item kept only for synchronisation cannot).
  bool Listable = true;
  bool PassesQuickFilter = true;
  // DeletedHidden: the item is deleted while deleted news is not shown.
  bool DeletedHidden = false;
  // RowFound: the node's row is in the tree (within the smart folder enclosing the focus).
  bool RowFound = false;
  TTreeTab Tab = TTreeTab::ChannelTree;
  bool RootChosen = false;
  bool SmartFolderAsked = false;
  bool RootFolderAsked = false;
};

TGoToStep NextGoToStep(const TGoToState& state);

// GoToQuestion is the text of a question step (empty for Select and Stop); every question is
// asked in a box captioned "Warning".
const char* GoToQuestion(TGoToStep step);

} // namespace qs
