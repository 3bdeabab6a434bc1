// model/node_factory.cpp: the ident registry, filled with the model's own classes.
#include "model/node_factory.h"

#include "model/feed_list.h"
#include "model/folder.h"
#include "model/news_container.h"
#include "model/smart_folder.h"

#include <map>
#include <mutex>

namespace qs {
namespace {

struct TRegistry {
  std::mutex Lock;
  std::map<std::string, TNodeConstructor> Constructors;

  TRegistry() {
    Constructors["Folder"] = [] {
      return std::make_unique<TFolder>();
    };
    Constructors["Site"] = [] {
      return std::make_unique<TSite>();
    };
    Constructors["NewsContainer"] = [] {
      return std::make_unique<TNewsContainer>();
    };
    Constructors["NewsHolder"] = [] {
      return std::make_unique<TNewsHolder>();
    };
    Constructors["FeedList"] = [] {
      return std::make_unique<TFeedList>();
    };
    Constructors["SmartFolder"] = [] {
      return std::make_unique<TSmartFolder>();
    };
  }
};

// The function-local static is built on first use, and C++ makes that initialization thread-safe,
// so registrations made during other static initialization find the model's classes already
// present whatever the order.
TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

} // namespace

void RegisterNodeClass(const std::string& ident, TNodeConstructor make) {
  TRegistry& registry = Registry();
  std::lock_guard guard(registry.Lock);
  // Assigning through the subscript inserts a new ident or replaces the constructor of an existing
  // one.
  registry.Constructors[ident] = std::move(make);
}

bool IsNodeClassRegistered(const std::string& ident) {
  TRegistry& registry = Registry();
  std::lock_guard guard(registry.Lock);
  return registry.Constructors.count(ident) != 0;
}

std::unique_ptr<TNodeItem> CreateNode(const std::string& ident) {
  TNodeConstructor make;
  {
    TRegistry& registry = Registry();
    std::lock_guard guard(registry.Lock);
    const auto found = registry.Constructors.find(ident);
    if (found == registry.Constructors.end()) {
      // An unknown ident yields null rather than throwing; the reader of a tree file decides what
      // to do with it.
      return nullptr;
    }
    // The constructor is copied out so it runs after the lock is released; a constructor that
    // registered or looked up classes would otherwise deadlock on this non-recursive mutex.
    make = found->second;
  }
  return make();
}

} // namespace qs
