// Benchmarks of the XML document service on a large feed-like document: loading, walking
// the items, serialising, and writing an outline file. Run by hand; prints its figures.
#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_writer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// MakeFeed builds an RSS 2.0 document with media and Dublin Core elements per item.
std::string MakeFeed(int items) {
  // Each item carries an entity reference, non-ASCII bytes, a prefixed element, a prefixed empty
  // element with attributes and a 400-character CDATA block, so loading exercises entity decoding,
  // namespaces and CDATA together.
  std::string feed =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<rss version=\"2.0\" xmlns:media=\"http://search.yahoo.com/mrss/\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel><title>Bench</title>\n";
  for (int i = 0; i < items; ++i) {
    const std::string n = std::to_string(i);
    feed += "<item><title>Item " + n + " &amp; more caf\xC3\xA9</title><link>http://example.com/" +
            n + "</link><dc:creator>Author " + n +
            "</dc:creator><media:content url=\"http://example.com/" + n +
            ".mp3\" type=\"audio/mpeg\"/><description><![CDATA[<p>" + std::string(400, 'x') +
            "</p>]]></description><pubDate>Mon, 01 Jan 2024 10:00:00 GMT</pubDate></item>\n";
  }
  return feed + "</channel></rss>\n";
}

const std::string& Feed() {
  // The 5000-item feed is built once, on first call, so building it stays outside every timed
  // loop.
  static const std::string feed = MakeFeed(5000);
  return feed;
}

void BM_LoadFeed(benchmark::State& state) {
  for (auto _ : state) {
    // A fresh document each iteration makes every pass time a full load, including allocation and
    // teardown of the tree.
    qs::TXmlDocument doc;
    if (!doc.Load(Feed()))
      state.SkipWithError("load failed");
    // Keeping the root alive through DoNotOptimize stops the load being treated as dead work.
    benchmark::DoNotOptimize(doc.DocumentElement());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Feed().size()));
}
BENCHMARK(BM_LoadFeed)->Unit(benchmark::kMillisecond);

void BM_SelectItemFields(benchmark::State& state) {
  qs::TXmlDocument doc;
  // The document is loaded once outside the loop, so only the lookups are timed; SkipWithError
  // before the loop makes the loop run no iterations.
  if (!doc.Load(Feed()))
    state.SkipWithError("load failed");
  for (auto _ : state) {
    size_t total = 0;
    // Per item, three child elements, one prefixed child and one attribute through "/@url" are
    // looked up.
    for (const qs::TXmlNode& item : doc.DocumentElement().SelectAll("channel/item")) {
      total += item.SelectSingle("title").Text().size();
      total += item.SelectSingle("dc:creator").Text().size();
      total += item.SelectSingle("media:content/@url").Text().size();
      total += item.SelectSingle("description").Text().size();
    }
    benchmark::DoNotOptimize(total);
  }
  // 5000 must match the item count passed to MakeFeed in Feed.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 5000));
}
BENCHMARK(BM_SelectItemFields)->Unit(benchmark::kMillisecond);

void BM_SerialiseFeed(benchmark::State& state) {
  qs::TXmlDocument doc;
  if (!doc.Load(Feed()))
    state.SkipWithError("load failed");
  for (auto _ : state)
    benchmark::DoNotOptimize(doc.Xml());
  // Throughput is reported against the input feed's size, not the length of the serialised output.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Feed().size()));
}
BENCHMARK(BM_SerialiseFeed)->Unit(benchmark::kMillisecond);

void BM_WriteOutlines(benchmark::State& state) {
  for (auto _ : state) {
    qs::TXmlWriter writer;
    writer.StartDocument();
    writer.StartElement("opml", {{"version", "1.0"}});
    writer.StartElement("body");
    for (int i = 0; i < 5000; ++i) {
      const std::string n = std::to_string(i);
      // The text attribute holds an ampersand, so attribute escaping is part of each write.
      writer.StartElement("outline", {{"text", "Channel " + n + " & co"},
                                      {"xmlUrl", "http://example.com/feed/" + n}});
      writer.EndElement();
    }
    writer.EndDocument();
    benchmark::DoNotOptimize(writer.Output());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 5000));
}
BENCHMARK(BM_WriteOutlines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
