// tests/model/model_test_support.h: small helpers shared by the data model's tests: a
// notifier that records messages, a filter made from a function, and item builders.
#pragma once

#include "foundation/base/notifier.h"
#include "model/news_filter.h"
#include "model/news_item.h"
#include "model/node_item.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qs::test {

struct TRecordedMessage {
  TMessageId Id;
  TMessageParam WParam;
  TMessageParam LParam;
};

// TRecordingNotifier keeps every message it is sent; OnSend, when set, runs inside Send.
class TRecordingNotifier : public INotifier {
public:
  TMessageParam Send(TMessageId id, TMessageParam wParam, TMessageParam lParam) override {
    {
      std::lock_guard guard(fLock);
      fMessages.push_back({id, wParam, lParam});
    }
    if (OnSend) {
      OnSend(id, wParam, lParam);
    }
    return 0;
  }
  void Post(TMessageId id, TMessageParam wParam, TMessageParam lParam) override {
    Send(id, wParam, lParam);
  }

  std::vector<TRecordedMessage> Messages() {
    std::lock_guard guard(fLock);
    return fMessages;
  }
  int Count(TMessageId id) {
    int n = 0;
    for (const auto& m : Messages()) {
      n += m.Id == id ? 1 : 0;
    }
    return n;
  }
  void Clear() {
    std::lock_guard guard(fLock);
    fMessages.clear();
  }

  std::function<void(TMessageId, TMessageParam, TMessageParam)> OnSend;

private:
  std::mutex fLock;
  std::vector<TRecordedMessage> fMessages;
};

// TFunctionFilter accepts the items its function accepts, from every source.
class TFunctionFilter : public INewsFilter {
public:
  explicit TFunctionFilter(std::function<bool(const TNewsItem&)> matches)
      : fMatches(std::move(matches)) {}
  bool Matches(const TNewsItem& item) const override { return fMatches(item); }
  bool AcceptsSource(const TNodeItem&, bool) const override { return true; }

private:
  std::function<bool(const TNewsItem&)> fMatches;
};

// MakeItem builds a shared item with a message ID, title and link.
inline TNewsItemPtr MakeItem(std::string messageId, std::string title = {}, std::string url = {}) {
  auto item = std::make_shared<TNewsItem>();
  item->MessageId = std::move(messageId);
  item->Title = std::move(title);
  item->Url = std::move(url);
  item->SetFlags(news_flag::kLoaded);
  return item;
}

} // namespace qs::test
