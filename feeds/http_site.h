// feeds/http_site.h: THTTPSite, the page fetcher: one web page (or local file) downloaded
// on an update thread, conditionally when a stored copy and its validators are at hand.
//
// The subscription wizard fetches directories with it:
//
//   fetcher.Url = address;                     // http(s) or file://
//   fetcher.Page = cached;                     // with LastModified and ETag: conditional
//   fetcher.InsertBaseTag = false;
//   fetcher.StartUpdate(window);               // 1134/1135 while it runs, 1137 on a new
//                                              // page, 1136 at the end
//
// After the end message: NotModified tells a 304 (Page still holds the stored copy); a new
// page is in Page with the answer's validators in LastModified and ETag; a failure leaves
// Page and the validators as they were, with the update state Error and the reason in the
// status text. Status texts never show the password, nor credentials written into the
// address.
#pragma once

#include "model/site.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace qs {

class THTTPSite : public TSite {
public:
  THTTPSite() { NoUpdate = false; }
  std::string ClassIdent() const override { return "HTTPSite"; }
  std::unique_ptr<INodeUpdateThread> CreateUpdateThread() override;

  // Page is the stored page: the last document fetched (written by the update thread,
  // read by the window after the update's messages).
  std::string Page;
  // InsertBaseTag puts a <base href> naming the address into an HTML page's head, so that
  // the stored copy's relative links resolve.
  bool InsertBaseTag = true;
  // FetchIcon asks for the site's icon as well; the fetcher keeps the flag for the page
  // monitor and never fetches one today.
  bool FetchIcon = true;
  // NotModified: the last update was answered "not modified" and Page was kept.
  std::atomic<bool> NotModified{false};
};

// HideCredentials is text with the password (when not empty) and the password part of
// every "scheme://user:password@" replaced by "***".
std::string HideCredentials(std::string_view text, std::string_view password);

// WithBaseTag is an HTML page with <base href="url"> put at the start of its head (or
// before its body when it has none); the page unchanged when it has a base already or is
// no HTML.
std::string WithBaseTag(std::string_view page, std::string_view url);

} // namespace qs
