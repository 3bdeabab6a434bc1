// bench/feed_parse_bench.cpp: throughput of the full feed parse (load with repair check,
// recognition, items, dates) beside the bare libxml2 parse of the same bytes.
//
// The corpus is generated: RSS 2.0, Atom 1.0 and RSS 1.0 feeds in turn, 50 items each with
// 0.5-3 KB HTML descriptions holding non-ASCII text, entities and CDATA. Each measure runs
// several rounds over the whole corpus and keeps the best. Usage: bench_feed_parse [FEEDS]
#include "feeds/feed_document.h"

#include <libxml/parser.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Every generated feed of each format has this many items.
constexpr int kItemsPerFeed = 50;
// Each measure runs this many rounds, and only the fastest counts.
constexpr int kRounds = 5;

// The escaped entries hold multi-byte UTF-8. A literal is split where letters that are also hex
// digits follow an escape, because a hex escape would otherwise take them in.
const char* const kWords[] = {"caf\xC3\xA9",
                              "na\xC3\xAFve",
                              "\xC3\xBC"
                              "ber",
                              "stra\xC3\x9F"
                              "e",
                              "\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8",
                              "\xE6\x96\xB0\xE9\x97\xBB",
                              "market",
                              "release",
                              "update",
                              "analysis",
                              "weather",
                              "council",
                              "report",
                              "science"};

// Draws count words uniformly, with repeats, joined by single spaces. A count of 0 gives an empty
// string.
std::string Words(std::mt19937& rng, int count) {
  std::uniform_int_distribution<size_t> pick(0, std::size(kWords) - 1);
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0)
      text += ' ';
    text += kWords[pick(rng)];
  }
  return text;
}

// Html is an HTML fragment of about size bytes.
std::string Html(std::mt19937& rng, size_t size) {
  std::string html;
  // Whole paragraphs are added until the size is reached, so the result can pass size by up to one
  // paragraph.
  while (html.size() < size) {
    // Each paragraph carries an escaped ampersand, an ampersand inside an attribute and a numeric
    // character reference, so the parser's entity handling is always exercised.
    html += "<p>" + Words(rng, 12) + " &amp; <a href=\"http://example.org/x?a=1&amp;b=2\">" +
            Words(rng, 3) + "</a> &#8211; <b>" + Words(rng, 4) + "</b></p>\n";
  }
  return html;
}

// Escaped writes markup as XML text (how RSS carries HTML outside CDATA).
std::string Escaped(const std::string& html) {
  std::string out;
  out.reserve(html.size() * 5 / 4);
  // Only <, > and & are escaped, which is enough for element text; quotes stay as they are.
  for (char c : html) {
    if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '&')
      out += "&amp;";
    else
      out += c;
  }
  return out;
}

std::string Description(std::mt19937& rng, int item) {
  // Descriptions draw a target size from 500 to 3000 bytes inclusive.
  std::uniform_int_distribution<size_t> size(500, 3000);
  const std::string html = Html(rng, size(rng));
  // Even items carry their HTML in CDATA and odd items as escaped text, so each feed has 25 of
  // each.
  return item % 2 == 0 ? "<![CDATA[" + html + "]]>" : Escaped(html);
}

// An RSS 2.0 feed with a ttl, and items with guid, an RFC 822 pubDate, dc:creator and category.
std::string Rss2(std::mt19937& rng, int feed) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" "
                    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel>\n<title>Feed " +
                    std::to_string(feed) + " " + Words(rng, 3) +
                    "</title><link>http://example.org/</link><description>" + Words(rng, 8) +
                    "</description><ttl>60</ttl>\n";
  for (int i = 0; i < kItemsPerFeed; ++i) {
    xml += "<item><title>" + Words(rng, 6) + " &amp; more</title><link>http://example.org/" +
           std::to_string(feed) + "/" + std::to_string(i) + "</link><guid>http://example.org/" +
           std::to_string(feed) + "/" + std::to_string(i) +
           "</guid><pubDate>Tue, 10 Jun 2003 09:41:01 GMT</pubDate><dc:creator>" + Words(rng, 2) +
           "</dc:creator><category>" + Words(rng, 1) + "</category><description>" +
           Description(rng, i) + "</description></item>\n";
  }
  return xml + "</channel></rss>\n";
}

// Titles are type "html" and hold "&amp;amp;". After XML decoding that leaves "&amp;", an HTML
// entity the feed parse still has to handle.
std::string Atom10(std::mt19937& rng, int feed) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed "
                    "xmlns=\"http://www.w3.org/2005/Atom\" xml:lang=\"en\"><title>Feed " +
                    std::to_string(feed) + " " + Words(rng, 3) +
                    "</title><link href=\"/\"/><updated>2005-07-31T12:29:29Z</updated>\n";
  for (int i = 0; i < kItemsPerFeed; ++i) {
    xml += "<entry><title type=\"html\">" + Words(rng, 6) + " &amp;amp; more</title><link href=\"" +
           std::to_string(feed) + "/" + std::to_string(i) +
           ".html\"/><id>tag:example.org,2005:" + std::to_string(feed) + "." + std::to_string(i) +
           "</id><updated>2005-07-31T12:29:29Z</updated><published>2003-12-13T08:29:29-04:00"
           "</published><author><name>" +
           Words(rng, 2) + "</name><email>a@example.org</email></author><category term=\"" +
           Words(rng, 1) + "\"/><content type=\"html\">" + Description(rng, i) +
           "</content></entry>\n";
  }
  return xml + "</feed>\n";
}

// RSS 1.0 places items outside the channel element, with dc:date, dc:subject and content:encoded
// for the description.
std::string Rss10(std::mt19937& rng, int feed) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rdf:RDF "
                    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                    "xmlns=\"http://purl.org/rss/1.0/\" "
                    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                    "xmlns:content=\"http://purl.org/rss/1.0/modules/content/\">\n"
                    "<channel rdf:about=\"http://example.org/\"><title>Feed " +
                    std::to_string(feed) + " " + Words(rng, 3) +
                    "</title><link>http://example.org/</link></channel>\n";
  for (int i = 0; i < kItemsPerFeed; ++i) {
    const std::string about =
        "http://example.org/" + std::to_string(feed) + "/" + std::to_string(i);
    xml += "<item rdf:about=\"" + about + "\"><title>" + Words(rng, 6) + "</title><link>" + about +
           "</link><dc:date>2003-06-10T09:41:01Z</dc:date><dc:subject>" + Words(rng, 1) +
           "</dc:subject><content:encoded>" + Description(rng, i) + "</content:encoded></item>\n";
  }
  return xml + "</rdf:RDF>\n";
}

using TClock = std::chrono::steady_clock;

// BestSeconds runs work over the corpus kRounds times and returns the fastest round.
template <typename TWork> double BestSeconds(TWork work) {
  // Starts far above any real time, so the first round always sets best.
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = TClock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(TClock::now() - start).count());
  }
  return best;
}

} // namespace

int main(int argc, char** argv) {
  // A count below 3, including text atoi reads as 0, is raised to 3 so every format appears. The
  // default 240 gives 80 feeds of each.
  const int feeds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 240;
  // The fixed seed makes every run generate the same corpus, so results stay comparable.
  std::mt19937 rng(20050731);
  std::vector<std::string> corpus;
  size_t bytes = 0;
  for (int feed = 0; feed < feeds; ++feed) {
    switch (feed % 3) {
    case 0:
      corpus.push_back(Rss2(rng, feed));
      break;
    case 1:
      corpus.push_back(Atom10(rng, feed));
      break;
    default:
      corpus.push_back(Rss10(rng, feed));
      break;
    }
    bytes += corpus.back().size();
  }

  // The counting pass runs outside the timing. It also requires that no generated feed needed
  // repairs, so the timed parse never follows the repair path; otherwise the program exits with 1.
  size_t items = 0;
  for (const std::string& feed : corpus) {
    const qs::TParsedFeed parsed = qs::ParseFeedDocument(feed, "http://example.org/feed");
    items += parsed.Channel->News().Count();
    if (parsed.Channel->FixupCount != 0) {
      std::fprintf(stderr, "generated feed needed repairs\n");
      return 1;
    }
  }

  const double bare = BestSeconds([&] {
    for (const std::string& feed : corpus) {
      // The bare parse uses the same no-network and entity-substitution options for every feed. A
      // feed libxml2 cannot read aborts the whole run.
      xmlDoc* doc = xmlReadMemory(feed.data(), static_cast<int>(feed.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOENT);
      if (doc == nullptr)
        std::abort();
      xmlFreeDoc(doc);
    }
  });
  const double full = BestSeconds([&] {
    // The parsed result is dropped, since only the time spent matters.
    for (const std::string& feed : corpus)
      qs::ParseFeedDocument(feed, "http://example.org/feed");
  });

  // Megabytes are 1e6 bytes.
  const double megabytes = static_cast<double>(bytes) / 1e6;
  std::printf("corpus: %d feeds, %zu items, %.1f MB (RSS 2.0, Atom 1.0, RSS 1.0 in turn)\n", feeds,
              items, megabytes);
  std::printf("bare libxml2 parse: %8.1f MB/s %10.0f items/s\n", megabytes / bare,
              static_cast<double>(items) / bare);
  std::printf("full feed parse:    %8.1f MB/s %10.0f items/s\n", megabytes / full,
              static_cast<double>(items) / full);
  // Throughput is inversely proportional to time, so bare/full is the full parse's share. For
  // example, bare 0.20 s and full 0.25 s give 80%. The target is only printed; the exit status
  // stays 0.
  std::printf("full parse at %.0f%% of the bare parse's throughput (target: at least 75%%)\n",
              100.0 * bare / full);
  return 0;
}
