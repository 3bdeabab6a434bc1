// shell/news_go_to.cpp: the questions and changes of going to a news item (see news_go_to.h).
#include "shell/news_go_to.h"

#include "forms/news_go_to.h"
#include "model/news_container.h"
#include "shell/channel_tree_pane.h"
#include "shell/news_list_model.h"
#include "shell/news_list_pane.h"

#include <QTreeView>

namespace qs {

// An item the list already shows is focused in place, and the tree is left as it is. Otherwise the
// loop below changes the tree or the filters step by step until the item's row can be selected.
bool GoToNews(TChannelTreePane& tree, TNewsListPane& list, TNodeItem* node,
              const TNewsItemPtr& item, const std::function<bool(const QString& question)>& ask) {
  if (item != nullptr && list.Model()->IndexOf(item.get()).isValid()) {
    return list.Focus(item.get());
  }
  // With no node given, the item's own container is the target. With neither a node nor an item
  // there is nothing to select.
  TNodeItem* target = node != nullptr ? node : (item != nullptr ? item->Container() : nullptr);
  if (target == nullptr) {
    return false;
  }
  TGoToState state;
  state.Item = item != nullptr;
  // Each round reads the item's and the tree's state again, so the step chosen reflects the change
  // made in the round before. The loop ends only through a return.
  for (;;) {
    if (item != nullptr) {
      state.Listable = !item->IsSyncMarked();
      state.PassesQuickFilter = list.Filter().Matches(*item);
      state.DeletedHidden = item->IsDeleted() && !list.ShowDeleted();
    }
    const TTreeRow* row = tree.RowFor(target, item.get());
    state.RowFound = row != nullptr;
    state.Tab = tree.Tab();
    state.RootChosen = tree.RootChosen();
    const TGoToStep step = NextGoToStep(state);
    if (step == TGoToStep::Stop) {
      return false;
    }
    if (step == TGoToStep::Select) {
      tree.SelectRow(*row);
      if (item == nullptr) {
        return true;
      }
      list.View()->clearSelection();
      return list.Focus(item.get());
    }
    // Without ask, every answer is No: the filter and deleted-news steps stop, and the tree-switch
    // step goes on with its flag set.
    const bool yes = ask && ask(QString::fromUtf8(GoToQuestion(step)));
    switch (step) {
    case TGoToStep::AskDisableQuickFilter:
      if (!yes) {
        return false;
      }
      // Index 0 of status and of age is the unrestricted choice, so this clears all three
      // controls.
      list.SetQuickFilter({}, 0, 0);
      break;
    case TGoToStep::AskShowDeleted:
      if (!yes) {
        return false;
      }
      list.SetShowDeleted(true);
      break;
    case TGoToStep::AskSwitchToChannelTree:
      // Declining does not stop. The next round carries the flag, which records that the question
      // has already been asked.
      state.SmartFolderAsked = true;
      if (yes) {
        tree.SetTab(TTreeTab::ChannelTree);
      }
      break;
    case TGoToStep::AskResetRootFolder:
      state.RootFolderAsked = true;
      if (!yes) {
        return false;
      }
      tree.SetRoot(nullptr);
      break;
    case TGoToStep::Select:
    case TGoToStep::Stop:
      break;
    }
  }
}

} // namespace qs
