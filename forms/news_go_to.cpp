// forms/news_go_to.cpp: the steps of going to a news item (see news_go_to.h).
#include "forms/news_go_to.h"

namespace qs {

TGoToStep NextGoToStep(const TGoToState& state) {
  // The item checks come before the row search, so an item that cannot be shown stops or asks
  // before any tree change.
  if (state.Item && !state.Listable) {
    return TGoToStep::Stop;
  }
  if (state.Item && !state.PassesQuickFilter) {
    return TGoToStep::AskDisableQuickFilter;
  }
  if (state.Item && state.DeletedHidden) {
    return TGoToStep::AskShowDeleted;
  }
  // A found row is selected even on the Smart Folders tab with a chosen root; the tab and root
  // questions come only without a row.
  if (state.RowFound) {
    return TGoToStep::Select;
  }
  // Example: on the Smart Folders tab with a chosen root and no row, the first call asks to
  // switch, then once SmartFolderAsked is set it asks to reset the root, then it stops.
  if (state.Tab == TTreeTab::SmartFolders && !state.SmartFolderAsked) {
    return TGoToStep::AskSwitchToChannelTree;
  }
  // Without a chosen root every row is in the tree already: resetting it would change nothing.
  if (state.RootChosen && !state.RootFolderAsked) {
    return TGoToStep::AskResetRootFolder;
  }
  return TGoToStep::Stop;
}

const char* GoToQuestion(TGoToStep step) {
  switch (step) {
  case TGoToStep::AskDisableQuickFilter:
    return "The news item could not be displayed because of the current Quick Filter options. "
           "Do you want to disable Quick Filter in order to proceed?";
  case TGoToStep::AskShowDeleted:
    return "The news item could not be displayed because it has been deleted. Do you want to "
           "show deleted news in order to proceed?";
  case TGoToStep::AskSwitchToChannelTree:
    return "The news item could not be displayed in current Smart Folder. Do you want to switch "
           "to the channel tree view?";
  case TGoToStep::AskResetRootFolder:
    return "The channel could not be displayed in current root folder. Do you want to reset the "
           "root folder?";
  case TGoToStep::Select:
  case TGoToStep::Stop:
    break;
  }
  // Select and Stop have no question, so they give the empty text.
  return "";
}

} // namespace qs
