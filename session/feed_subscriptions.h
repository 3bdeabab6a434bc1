// session/feed_subscriptions.h: subscribing to a feed address, the one way every front end
// adds a feed channel (the command line's add, an address handed to the desktop program).
#pragma once

#include <string>
#include <vector>

namespace qs {

class TDatabase;
class TFolder;
class TNodeItem;

// FeedAddress takes an address as a browser hands it over ("feed:https://...",
// "feed://host/...") and checks that it names a feed the program can fetch (http, https or
// file); raises Exception saying why not.
std::string FeedAddress(std::string url);

// FindFeedChannel is the feed channel below root with exactly that address, or null.
TNodeItem* FindFeedChannel(TFolder& root, const std::string& url);

// AddFeedChannels subscribes to each address in folder: new feed channels, kept checked,
// named after their addresses until their first update names them after the feed's title
// (or named name, given with one address). Their node files and then the tree file are
// saved at once, the tree file once for all of them. Nothing is fetched.
std::vector<TNodeItem*> AddFeedChannels(TDatabase& database, TFolder& folder,
                                        const std::vector<std::string>& urls,
                                        const std::string& name = {});

// KeepChecked gives a channel whose folders check nothing a schedule of its own that checks
// every hour, so that a new channel is not left unchecked for ever.
void KeepChecked(TNodeItem& channel);

} // namespace qs
