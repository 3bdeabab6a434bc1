// model/folder.cpp: node lists and folders: the tree walk, sums over children and the
// ITEMS list of a tree file.
#include "model/folder.h"

#include "foundation/base/format.h"
#include "foundation/base/unicode.h"
#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"
#include "model/clock.h"
#include "model/model_options.h"
#include "model/model_roots.h"
#include "model/news_filter.h"
#include "model/node_factory.h"
#include "model/site.h"

#include <algorithm>
#include <cwctype>

namespace qs {

// --- TNodeList -----------------------------------------------------------------------------

TNodeList::~TNodeList() {
  // Frees the subtree: Clear destroys each child, and each folder child's own list does the same
  // for its children.
  Clear();
}

// Linear search by pointer identity; gives -1 when the node is not in this list.
long TNodeList::IndexOf(const TNodeItem* node) const {
  for (size_t i = 0; i < fNodes.size(); ++i) {
    if (fNodes[i].get() == node) {
      return static_cast<long>(i);
    }
  }
  return -1;
}

TNodeItem* TNodeList::Add(std::unique_ptr<TNodeItem> node) {
  TNodeItem* raw = node.get();
  // The owner is set before the node is stored; the returned pointer stays valid for as long as
  // the list owns the node.
  raw->fOwner = this;
  fNodes.push_back(std::move(node));
  return raw;
}

std::unique_ptr<TNodeItem> TNodeList::Extract(TNodeItem* node) {
  const long index = IndexOf(node);
  // A node that is not in this list gives null, and nothing changes.
  if (index < 0) {
    return nullptr;
  }
  std::unique_ptr<TNodeItem> taken = std::move(fNodes[static_cast<size_t>(index)]);
  fNodes.erase(fNodes.begin() + index);
  // The owner is cleared so that the extracted node no longer points at this list.
  taken->fOwner = nullptr;
  return taken;
}

void TNodeList::Clear() {
  // Children go first, last to first, so no node outlives the list it points to.
  while (!fNodes.empty()) {
    fNodes.pop_back();
  }
}

namespace {

// Upper-cases each UTF-16 unit on its own with towupper, so "apple" and "Apple" give the same key,
// "APPLE".
std::u16string SortKey(const std::string& name) {
  std::u16string key = Utf8ToUtf16(name);
  for (char16_t& c : key) {
    c = static_cast<char16_t>(std::towupper(c));
  }
  return key;
}

} // namespace

void TNodeList::SortChildren() {
  // Keys are rebuilt at each comparison; stable_sort keeps nodes with equal keys, e.g. "News" and
  // "news", in their current order.
  std::stable_sort(fNodes.begin(), fNodes.end(), [](const auto& a, const auto& b) {
    return SortKey(a->Name) < SortKey(b->Name);
  });
}

void TNodeList::StopAll() {
  for (const auto& node : fNodes) {
    // Only direct nodes are called here; a folder node passes the request on to its own children
    // through its StopUpdate override.
    node->StopUpdate(false);
  }
}

// --- TFolder -------------------------------------------------------------------------------

TFolder::TFolder() {
  NoUpdate = false;
  // GetImageIndex adds offsets to BaseImage to show the expanded and updating looks.
  BaseImage = 7;
  ImageFrames = 0;
}

void TFolder::Reset() {
  TNodeItem::Reset();
  Syndicate = false;
}

void TFolder::WriteProperties(TQSWriter& writer, bool) const {
  // SYNDICATE is written before the shared node properties.
  writer.WriteBoolProp("SYNDICATE", Syndicate);
  WriteNodeProperties(writer);
}

bool TFolder::ReadProperty(const std::string& name, TQSReader& reader, bool full) {
  if (name == "SYNDICATE") {
    Syndicate = reader.ReadBoolean();
    return true;
  }
  return TNodeItem::ReadProperty(name, reader, full);
}

void TFolder::WriteChildren(TQSWriter& writer, bool inlineProperties, bool full) {
  writer.WriteIdent("ITEMS");
  writer.WriteListBegin();
  for (const auto& child : fChildren) {
    // Each child is preceded by its ClassIdent, which ReadChild hands to CreateNode to rebuild the
    // same class.
    writer.WriteIdent(child->ClassIdent());
    child->WriteNode(writer, inlineProperties, full);
  }
  writer.WriteListEnd();
}

bool TFolder::ReadChild(const std::string& name, TQSReader& reader, bool full) {
  // Only ITEMS is handled here; false lets the caller deal with any other name.
  if (name != "ITEMS") {
    return false;
  }
  TQSReader::TNesting nesting(reader);
  reader.ReadListBegin();
  while (!reader.EndOfList()) {
    const std::string ident = reader.ReadIdent();
    std::unique_ptr<TNodeItem> made = CreateNode(ident);
    if (!made) {
      // A class this program does not know: its values are passed over.
      reader.SkipToNextName();
      continue;
    }
    // The child joins the list before its values are read, so a child whose read fails and is
    // skipped stays in the list with the values read so far.
    TNodeItem* child = fChildren.Add(std::move(made));
    try {
      child->ReadNode(reader, full);
    } catch (const EStorageAbort&) {
      throw;
    } catch (const EReadError& error) {
      if (std::string_view(error.what()) != kInvalidPropertyValue) {
        throw;
      }
      reader.SkipToNextName();
    } catch (const Exception&) {
      reader.SkipToNextName();
    }
  }
  reader.ReadListEnd();
  return true;
}

void TFolder::QueueUpdate() {
  // During shutdown nothing is queued, and LastChecked is left as it is.
  if (Roots().ShuttingDown()) {
    return;
  }
  for (const auto& child : fChildren) {
    child->QueueUpdate();
  }
  // LastChecked is stamped after the children have been queued.
  Schedule.LastChecked = ModelNow();
}

void TFolder::UnqueueUpdate() {
  for (const auto& child : fChildren) {
    child->UnqueueUpdate();
  }
}

void TFolder::StartUpdate(INotifier* notifier) {
  if (Roots().ShuttingDown()) {
    return;
  }
  // A folder has no update of its own: it starts its children's.
  Schedule.LastChecked = ModelNow();
  for (const auto& child : fChildren) {
    child->StartUpdate(notifier);
  }
}

void TFolder::StopUpdate(bool wait) {
  for (const auto& child : fChildren) {
    child->StopUpdate(wait);
  }
  // The children are stopped before the folder's own update.
  TNodeItem::StopUpdate(wait);
}

void TFolder::ClearContent() {
  for (const auto& child : fChildren) {
    child->ClearContent();
  }
  TNodeItem::ClearContent();
}

void TFolder::SetAllRead(const INewsFilter* quickFilter, const INewsFilter* viewFilter, bool read) {
  for (const auto& child : fChildren) {
    child->SetAllRead(quickFilter, viewFilter, read);
  }
  // One content-changed notice follows all the children, not one per child.
  Notify(msg::kContentChanged);
}

void TFolder::AssignFrom(const TNodeItem& source, bool keepLocal) {
  TNodeItem::AssignFrom(source, keepLocal);
  // With keepLocal the folder keeps its own Syndicate; otherwise Syndicate is copied, but only
  // when source is a folder.
  if (!keepLocal) {
    if (const auto* folder = dynamic_cast<const TFolder*>(&source)) {
      Syndicate = folder->Syndicate;
    }
  }
}

bool TFolder::CanAccept(const TDropObject& object) const {
  return object.Node != nullptr;
}

int TFolder::GetImageIndex(IImageList*, int) {
  RefreshUpdateState();
  // Being expanded adds 1 and updating adds 2 to BaseImage, so an expanded, updating folder shows
  // BaseImage + 3. RefreshUpdateState runs first so that the updating part reflects the
  // descendants.
  const int index = BaseImage + (Expanded ? 1 : 0) + (IsUpdating() ? 2 : 0);
  SetCurrentImage(index);
  return index;
}

THint TFolder::GetHint() const {
  THint hint{Format("Folder %s", Name.c_str()), {}, {}, {}};
  // The cast is needed because the count methods are not const.
  auto* self = const_cast<TFolder*>(this);
  // A syndicated folder shows totals over all its descendants; a plain one shows the number of its
  // direct children.
  hint.Line4 = Syndicate ? Format("Total: %d     Unread: %d  ", self->GetTotalCount(),
                                  self->GetUnreadCount())
                         : Format("Items: %d  ", static_cast<int>(fChildren.Count()));
  return hint;
}

std::string TFolder::GetStateText() const {
  // While idle the state text is just "Folder"; otherwise the base text is used.
  return UpdateState() == TUpdateState::Idle ? "Folder" : TNodeItem::GetStateText();
}

void TFolder::CollectNews(TNewsList& list, const INewsFilter* filter) {
  for (const auto& child : fChildren) {
    child->CollectNews(list, filter);
  }
}

bool TFolder::HasFlagged() {
  // Stops at the first child that has a flagged item.
  return std::any_of(fChildren.begin(), fChildren.end(),
                     [](const auto& child) { return child->HasFlagged(); });
}

int TFolder::GetTotalCount() {
  int total = 0;
  for (const auto& child : fChildren) {
    total += child->GetTotalCount();
  }
  return total;
}

int TFolder::GetUnreadCount() {
  int unread = 0;
  for (const auto& child : fChildren) {
    unread += child->GetUnreadCount();
  }
  return unread;
}

int TFolder::GetFilteredTotal(const INewsFilter* filter) {
  int total = 0;
  for (const auto& child : fChildren) {
    // Children outside the filter's scope are skipped; includeAncestors lets the walk descend into
    // a folder that only holds a source. A null filter counts every child.
    if (filter == nullptr || filter->AcceptsSource(*child, true)) {
      total += child->GetFilteredTotal(filter);
    }
  }
  return total;
}

int TFolder::GetFilteredUnread(const INewsFilter* filter) {
  int unread = 0;
  for (const auto& child : fChildren) {
    if (filter == nullptr || filter->AcceptsSource(*child, true)) {
      unread += child->GetFilteredUnread(filter);
    }
  }
  return unread;
}

bool TFolder::ForEach(const std::function<bool(TNodeItem&)>& visit, bool recurse) {
  for (const auto& child : fChildren) {
    // A false from visit, at any depth, stops the whole walk and is passed up.
    if (!visit(*child)) {
      return false;
    }
    if (recurse) {
      if (auto* folder = dynamic_cast<TFolder*>(child.get())) {
        if (!folder->ForEach(visit, true)) {
          return false;
        }
      }
    }
  }
  return true;
}

bool TFolder::IsAncestorOf(const TNodeItem* node, bool deep) const {
  // The walk starts at the node's parent, so a folder is never its own ancestor; a null node gives
  // false.
  for (const TFolder* p = node != nullptr ? node->Parent() : nullptr; p != nullptr;
       p = p->Parent()) {
    if (p == this) {
      return true;
    }
    // Without deep, only the direct parent is compared.
    if (!deep) {
      return false;
    }
  }
  return false;
}

void TFolder::RefreshUpdateState() {
  // The visitor returns false at the first updating descendant, so ForEach returning false means
  // some descendant is updating.
  const bool anyUpdating = !ForEach([](TNodeItem& node) { return !node.IsUpdating(); }, true);
  const TUpdateState next = anyUpdating ? TUpdateState::Updating : TUpdateState::Idle;
  // The notice goes out only when the state actually changes.
  if (UpdateState() != next) {
    SetUpdateState(next);
    NotifyStateChanged();
  }
}

void TFolder::CollectSites(std::vector<TSite*>& sites) {
  ForEach(
      [&](TNodeItem& node) {
        // Sites come out in ForEach order: depth-first, with a folder's contents after the folder.
        if (auto* site = dynamic_cast<TSite*>(&node)) {
          sites.push_back(site);
        }
        return true;
      },
      true);
}

} // namespace qs
