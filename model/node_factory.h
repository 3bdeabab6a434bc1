// model/node_factory.h: the registry that recreates a node from its stored class ident.
//
// The model registers the classes it defines ("Folder", "Site", "NewsContainer",
// "NewsHolder", "FeedList", "SmartFolder"); each channel kind of a higher layer registers its
// own ident at start-up. Reading a tree file asks the factory for the ident written before each
// node.
#pragma once

#include "model/node_item.h"

#include <functional>
#include <memory>
#include <string>

namespace qs {

using TNodeConstructor = std::function<std::unique_ptr<TNodeItem>()>;

// RegisterNodeClass makes ident create nodes through make (a later registration of the same
// ident replaces the earlier one).
void RegisterNodeClass(const std::string& ident, TNodeConstructor make);
// IsNodeClassRegistered is true for an ident CreateNode knows.
bool IsNodeClassRegistered(const std::string& ident);
// CreateNode makes a new node of the class registered for ident; null when none is.
std::unique_ptr<TNodeItem> CreateNode(const std::string& ident);

} // namespace qs
