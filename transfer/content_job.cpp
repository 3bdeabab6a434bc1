// transfer/content_job.cpp: the queue, counters, reports and worker loop of a content job.
#include "transfer/content_job.h"

#include <algorithm>

namespace qs {

TContentJob::TContentJob() = default;
TContentJob::~TContentJob() = default;

void TContentJob::AddRef() {
  fReferences.fetch_add(1, std::memory_order_relaxed);
}

void TContentJob::Release() {
  if (fReferences.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete this;
}

void TContentJob::AddLink(TContentJobLink* link) {
  std::lock_guard guard(fLinksLock);
  fLinks.push_back(link);
}

void TContentJob::RemoveLink(TContentJobLink* link) {
  std::lock_guard guard(fLinksLock);
  std::erase(fLinks, link);
}

std::vector<TContentJobLink*> TContentJob::LinksSnapshot() const {
  std::lock_guard guard(fLinksLock);
  return fLinks;
}

std::deque<TJobItem>::iterator TContentJob::FindItem(const std::string& url,
                                                     const std::shared_ptr<void>& object) {
  return std::find_if(fItems.begin(), fItems.end(), [&](const TJobItem& item) {
    return url.empty() ? item.Object == object : item.Url == url;
  });
}

bool TContentJob::AddItem(const std::string& url, std::shared_ptr<void> object) {
  std::lock_guard guard(fLock);
  if (fClosed)
    return false;
  if (auto found = FindItem(url, object); found != fItems.end()) {
    TJobItem item = std::move(*found);
    fItems.erase(found);
    fItems.push_front(std::move(item));
  } else {
    fItems.push_front({url, std::move(object)});
    ++fItemsTotal;
  }
  return true;
}

bool TContentJob::RemoveItem(const std::string& url, const std::shared_ptr<void>& object) {
  std::lock_guard guard(fLock);
  auto found = FindItem(url, object);
  if (found == fItems.end())
    return false;
  fItems.erase(found);
  return true;
}

bool TContentJob::PromoteItem(const std::string& url, const std::shared_ptr<void>& object) {
  std::lock_guard guard(fLock);
  auto found = FindItem(url, object);
  if (found == fItems.end())
    return false;
  TJobItem item = std::move(*found);
  fItems.erase(found);
  fItems.push_front(std::move(item));
  return true;
}

void TContentJob::CancelItem(const std::string& url, const std::shared_ptr<void>& object) {
  SetState(TJobState::Stopping);
  bool current;
  {
    std::lock_guard guard(fLock);
    current = url.empty() ? (object && fCurrent.Object == object) : fCurrent.Url == url;
  }
  if (current)
    AbortTransfer();
  RemoveItem(url, object);
}

void TContentJob::Stop() {
  SetState(TJobState::Stopping);
  {
    std::lock_guard guard(fLock);
    fClosed = true;
    fItems.clear();
    fItemsTotal = 0;
  }
  StopTransfer();
}

bool TContentJob::Closed() const {
  std::lock_guard guard(fLock);
  return fClosed;
}

size_t TContentJob::QueuedCount() const {
  std::lock_guard guard(fLock);
  return fItems.size();
}

void TContentJob::SetState(TJobState state) {
  {
    std::lock_guard guard(fLock);
    fState = state;
  }
  fResumed.notify_all();
}

void TContentJob::Resume() {
  std::lock_guard guard(fLock);
  if (fState == TJobState::Paused)
    fState = TJobState::Running;
  fResumed.notify_all();
}

void TContentJob::WaitWhilePaused() {
  std::unique_lock guard(fLock);
  fResumed.wait(guard, [&] { return fState != TJobState::Paused; });
}

void TContentJob::ProcessItem(const TJobItem&, IByteSink&) {}

void TContentJob::BeginWork() {
  if (fWorking)
    return;
  fWorking = true;
  for (TContentJobLink* link : LinksSnapshot())
    link->Started(*this);
}

void TContentJob::EndWork() {
  if (!fWorking)
    return;
  fWorking = false;
  for (TContentJobLink* link : LinksSnapshot())
    link->Finished(*this);
}

void TContentJob::StopTransfer() {
  AbortTransfer();
  // EndWork runs on the worker when the loop ends; the links expect all calls there.
}

void TContentJob::Status(const std::string& text, const std::string& detail) {
  if (OnStatus)
    OnStatus(text, detail);
  for (TContentJobLink* link : LinksSnapshot())
    link->Status(*this, text, detail);
}

void TContentJob::Progress(int64_t position, int64_t maximum) {
  for (TContentJobLink* link : LinksSnapshot())
    link->Progress(*this, position, maximum);
}

void TContentJob::Error(const std::string& text, const std::string& detail) {
  if (OnError)
    OnError(text, detail);
  for (TContentJobLink* link : LinksSnapshot())
    link->Error(*this, text, detail);
}

void TContentJob::Log(const std::string& text) {
  for (TContentJobLink* link : LinksSnapshot())
    link->Log(*this, text);
}

void TContentJob::SetBytes(int64_t position, int64_t size) {
  fPosition = position;
  fSize = size;
  FireProgress();
}

void TContentJob::FireProgress() {
  const int64_t position = fPosition, size = fSize;
  const int done = fItemsDone, total = fItemsTotal;
  if (OnProgress)
    OnProgress(position, size);
  if (OnItemsProgress)
    OnItemsProgress(done, total);
  switch (ProgressMode) {
  case TProgressMode::None:
    break;
  case TProgressMode::Bytes:
    Progress(position, size);
    break;
  case TProgressMode::Items:
    Progress(done, total);
    break;
  case TProgressMode::ItemsOrBytes:
    if (total == 1)
      Progress(position, size);
    else
      Progress(done, total);
    break;
  }
}

void TContentJob::Execute() {
  {
    std::lock_guard guard(fLock);
    fItemsDone = 0;
    fItemsTotal = static_cast<int>(fItems.size());
    if (fItems.empty()) {
      fClosed = true;
      return;
    }
  }
  SetState(TJobState::Running);
  try {
    for (;;) {
      WaitWhilePaused();
      TJobItem item;
      {
        std::unique_lock guard(fLock);
        if (fItems.empty()) {
          fItemsTotal = 0;
          fClosed = true;
          guard.unlock();
          EndWork();
          fState = TJobState::Idle;
          break;
        }
        fCurrent = fItems.front();
        item = fCurrent;
      }
      FireProgress();
      BeginWork();

      std::unique_ptr<IByteSink> own;
      if (OnGetStream)
        OnGetStream(item, own);
      IByteSink& stream = own ? *own : static_cast<IByteSink&>(fDefaultStream);
      try {
        ProcessItem(item, stream);
        if (OnItemDone)
          OnItemDone(item, stream);
      } catch (const std::exception&) {
        if (OnItemError)
          OnItemError(item, stream);
      }
      own.reset();
      fDefaultStream = TStringSink();

      RemoveItem(item.Url, item.Object);
      {
        std::lock_guard guard(fLock);
        fCurrent = TJobItem();
      }
      ++fItemsDone;
      FireProgress();
    }
  } catch (const std::exception& e) {
    {
      std::lock_guard guard(fLock);
      fClosed = true;
    }
    Error(e.what(), "");
    fState = TJobState::Failed;
  }
  fPosition = -1;
  fItemsDone = -1;
  FireProgress();
}

} // namespace qs
