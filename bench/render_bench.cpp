// bench/render_bench.cpp: rendering pages through the default view style, the way a browser
// shows them: the content document is built from the model and transformed by the sheet,
// which is compiled once and then taken from the cache.
//
// An item page; a channel page of 500 items (the channel shown as a newspaper); a newspaper
// of 200 items from four channels. Items carry a few paragraphs of HTML, a link, an author,
// categories and, for every fifth, an enclosure. The figures are medians of several runs,
// beside their targets. Run: build/<dir>/bin/bench_render
#include "foundation/base/program_paths.h"
#include "model/news_container.h"
#include "presentation/content.h"
#include "presentation/newspaper.h"
#include "presentation/node_content.h"
#include "presentation/style_sheet_parameters.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 15;
constexpr double kToday = 46000;

std::string Body(int n) {
  std::string body;
  for (int p = 0; p < 4; ++p) {
    body += "<p>Paragraph " + std::to_string(p) + " of item " + std::to_string(n) +
            ": a sentence of ordinary news text with <a href=\"https://example.org/ref/" +
            std::to_string(p) +
            "\">a link</a>, <em>some emphasis</em> and enough words to "
            "fill a few lines of the page, as feeds with full texts publish them.</p>";
  }
  return body + "<img src=\"https://example.org/images/" + std::to_string(n) + ".jpg\" alt=\"\">";
}

std::unique_ptr<qs::TNewsContainer> Channel(const std::string& name, int items, double newest) {
  auto channel = std::make_unique<qs::TNewsContainer>();
  channel->Name = name;
  channel->Link = "https://example.org/" + name;
  for (int i = 0; i < items; ++i) {
    auto item = std::make_shared<qs::TNewsItem>();
    item->MessageId = "https://example.org/" + name + "/" + std::to_string(i);
    item->Title = "Headline number " + std::to_string(i) + " of " + name;
    item->Url = item->MessageId;
    item->Author = "Ann Writer <ann@example.org>";
    item->Description = Body(i);
    item->Received = newest - i * 0.001;
    item->Created = item->Received;
    item->Categories.push_back({"", "Technology", "", "", false});
    if (i % 5 == 0) {
      item->Attachments.push_back({});
      item->Attachments.back().Url = "https://example.org/" + std::to_string(i) + ".mp3";
      item->Attachments.back().MimeType = "audio/mpeg";
      item->Attachments.back().Size = 12345678;
    }
    channel->News().Add(item);
  }
  return channel;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Measure returns the median milliseconds of build-and-render, and the page size.
std::pair<double, size_t> Measure(qs::TContent& content, const std::filesystem::path& sheet,
                                  const std::function<void()>& build) {
  std::vector<double> times;
  size_t size = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    build();
    const std::optional<std::string> page = content.RenderPage(sheet);
    const auto end = std::chrono::steady_clock::now();
    size = page ? page->size() : 0;
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  return {Median(times), size};
}

} // namespace

int main() {
  const std::filesystem::path styles = qs::ProgramDataFolder() / "Templates" / "Styles";
  const std::filesystem::path sheet = styles / "Quillstream.qsxsl";
  qs::TContentEnvironment environment;
  environment.StylesFolder = styles;
  environment.SheetCache = std::make_shared<qs::TStyleSheetCache>();
  environment.Parameters = qs::StyleSheetParameters({}, qs::SystemPalette({}));
  qs::TContent content(environment);

  auto big = Channel("big", 500, kToday + 0.9);
  std::vector<std::unique_ptr<qs::TNewsContainer>> group;
  for (int c = 0; c < 4; ++c) {
    group.push_back(Channel("group" + std::to_string(c), 100, kToday + 0.9 - c * 0.0005));
  }
  std::vector<qs::TNodeItem*> nodes;
  for (const auto& channel : group) {
    nodes.push_back(channel.get());
  }
  const std::vector<qs::TNewsItemPtr> bigItems = big->News().Items();
  const qs::TNewsItemPtr item = bigItems.front();

  // The first page compiles the sheet; it is reported apart.
  const auto first = std::chrono::steady_clock::now();
  qs::BuildNewsContent(*big, *item, content, {});
  content.RenderPage(sheet);
  const double firstMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first).count();

  qs::TNewspaperRecord all;
  all.ReferenceDay = kToday;
  all.AgeDays = 2147483647;
  all.MaxNumber = 500;
  qs::TNewspaperRecord paper = all;
  paper.MaxNumber = 200;

  struct TCase {
    const char* Name;
    double TargetMs;
    std::function<void()> Build;
  };
  const TCase cases[] = {
      {"item page", 5,
       [&] {
         qs::BuildNewsContent(*big, *item, content, {});
       }},
      {"channel page, 500 items", 100,
       [&] {
         qs::BuildContainerNewspaper(content, *big, bigItems, all);
       }},
      {"newspaper, 200 items of 4 channels", 150,
       [&] {
         qs::BuildGroupNewspaper(content, nodes, paper, nullptr);
       }},
  };
  std::printf("Rendering through %s (median of %d runs; first page with compilation: %.1f ms)\n",
              sheet.filename().c_str(), kRuns, firstMs);
  for (const TCase& c : cases) {
    const auto [ms, size] = Measure(content, sheet, c.Build);
    std::printf("  %-36s %8.2f ms  (target < %.0f ms, %s)  %zu KB of HTML\n", c.Name, ms,
                c.TargetMs, ms < c.TargetMs ? "met" : "MISSED", size / 1024);
  }
  std::printf("  sheets compiled: %d\n", environment.SheetCache->Compilations());
  return 0;
}
