// bench/filer_bench.cpp: how fast the value stream writes and reads a large channel's news.
//
// One run writes (or reads back) 50,000 news items with the values a feed item typically
// holds: a GUID, an ID and flags, dates, a title, author, address and a description of about
// 600 bytes, and a list of categories. Figures are printed in MB/s of stream bytes.
#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace qs;

// The reader also reserves this many items before each read.
constexpr int kItems = 50'000;

// Read matches properties by the names Write emits, so the two must change together.
struct TBenchItem {
  TGuid Guid;
  int32_t Id = 0;
  int32_t Flags = 0;
  double Created = 0;
  double Received = 0;
  std::string Title;
  std::string Author;
  std::string Url;
  std::string Description;
  bool IsPermalink = false;
  std::vector<std::string> Categories;

  // An item is one list of name/value properties; its categories are a nested list under the
  // CATEGORIES ident, each category a one-property list of its own.
  void Write(TQSWriter& w) const {
    w.WriteListBegin();
    w.WriteGuidProp("GUID", Guid);
    w.WriteIntProp("ID", Id);
    w.WriteIntProp("FLAGS", Flags);
    w.WriteFloatProp("CRTDATE", Created);
    w.WriteFloatProp("RCVDATE", Received);
    w.WriteTextProp("TITLE", Title);
    w.WriteTextProp("AUTHOR", Author);
    w.WriteTextProp("URL", Url);
    w.WriteBoolProp("ISPERMALINK", IsPermalink);
    w.WriteTextProp("DESC", Description);
    w.WriteIdent("CATEGORIES");
    w.WriteListBegin();
    for (const std::string& name : Categories) {
      w.WriteListBegin();
      w.WriteTextProp("NAME", name);
      w.WriteListEnd();
    }
    w.WriteListEnd();
    w.WriteListEnd();
  }

  void Read(TQSReader& r) {
    // The first callback resets the item before its properties arrive; without it a reused item
    // would keep old values and Categories, which is only appended to, would grow.
    r.ReadObject([&] { *this = TBenchItem(); },
                 [&](const std::string& name) {
                   if (name == "GUID") {
                     r.ReadGuid(Guid);
                   } else if (name == "ID") {
                     Id = r.ReadInteger();
                   } else if (name == "FLAGS") {
                     Flags = r.ReadInteger();
                   } else if (name == "CRTDATE") {
                     Created = r.ReadFloat();
                   } else if (name == "RCVDATE") {
                     Received = r.ReadFloat();
                   } else if (name == "TITLE") {
                     Title = r.ReadUtf8();
                   } else if (name == "AUTHOR") {
                     Author = r.ReadUtf8();
                   } else if (name == "URL") {
                     Url = r.ReadUtf8();
                   } else if (name == "ISPERMALINK") {
                     IsPermalink = r.ReadBoolean();
                   } else if (name == "DESC") {
                     Description = r.ReadUtf8();
                   } else if (name == "CATEGORIES") {
                     r.ReadListBegin();
                     while (!r.EndOfList()) {
                       // A category has nothing to reset, so its first callback is empty.
                       r.ReadObject([] {},
                                    [&](const std::string& key) {
                                      if (key == "NAME") {
                                        Categories.push_back(r.ReadUtf8());
                                      }
                                    });
                     }
                     r.ReadListEnd();
                   }
                 });
  }
};

// Everything except the GUIDs is the same on every call; GUIDs are fresh each time.
std::vector<TBenchItem> TypicalItems() {
  std::vector<TBenchItem> items(kItems);
  for (int i = 0; i < kItems; ++i) {
    TBenchItem& item = items[i];
    item.Guid = TGuid::NewGuid();
    item.Id = i + 1;
    // Every seventh item (0, 7, 14 and so on) gets flags 0x21, the rest 0x01.
    item.Flags = i % 7 == 0 ? 0x21 : 0x01;
    // Items lie 1/1440 apart, so item 1440 is created at 45001.0 and received 0.01 later.
    item.Created = 45000.0 + i / 1440.0;
    item.Received = item.Created + 0.01;
    item.Title = "Item " + std::to_string(i) + ": caf\xC3\xA9 prices rise again in the city centre";
    item.Author = "reporter@example.org (A. Reporter)";
    item.Url = "https://news.example.org/2024/06/" + std::to_string(i) + "/cafe-prices.html";
    item.Description.reserve(640);
    // The sentence is appended until the text reaches 600 bytes; the reserve above keeps this from
    // reallocating.
    while (item.Description.size() < 600) {
      item.Description += "<p>The price of a cup has gone up by a tenth since spring.</p> ";
    }
    item.IsPermalink = true;
    item.Categories = {"Business", "Local"};
  }
  return items;
}

// All items sit in one outer list, so a single SkipValue can pass the whole stream.
std::string WriteAll(const std::vector<TBenchItem>& items) {
  TQSWriter writer;
  writer.WriteListBegin();
  for (const TBenchItem& item : items) {
    item.Write(writer);
  }
  writer.WriteListEnd();
  return writer.Take();
}

void ReportMegabytes(benchmark::State& state, size_t bytesPerRun) {
  // The byte total covers all iterations; the MB/s counter is multiplied by the iteration count
  // and divided by the elapsed time, giving megabytes per second, while stream_MB is the size of
  // one run's stream.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytesPerRun));
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytesPerRun) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
  state.counters["stream_MB"] = static_cast<double>(bytesPerRun) / 1e6;
}

void BM_Write50000Items(benchmark::State& state) {
  // Items are built before the timed loop, so only writing is measured; DoNotOptimize keeps the
  // result from being dropped.
  const std::vector<TBenchItem> items = TypicalItems();
  size_t size = 0;
  for (auto _ : state) {
    const std::string bytes = WriteAll(items);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  ReportMegabytes(state, size);
}
BENCHMARK(BM_Write50000Items)->Unit(benchmark::kMillisecond);

void BM_Read50000Items(benchmark::State& state) {
  // The stream is written once; each iteration parses it from the start with a fresh reader, and
  // the reserve keeps vector growth out of the timing.
  const std::string bytes = WriteAll(TypicalItems());
  for (auto _ : state) {
    TQSReader reader(bytes);
    std::vector<TBenchItem> items;
    items.reserve(kItems);
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
      items.emplace_back().Read(reader);
    }
    reader.ReadListEnd();
    benchmark::DoNotOptimize(items.data());
  }
  ReportMegabytes(state, bytes.size());
}
BENCHMARK(BM_Read50000Items)->Unit(benchmark::kMillisecond);

void BM_Skip50000Items(benchmark::State& state) {
  const std::string bytes = WriteAll(TypicalItems());
  for (auto _ : state) {
    TQSReader reader(bytes);
    // Skipping the outer list walks every byte of the stream without building any item.
    reader.SkipValue();
    benchmark::DoNotOptimize(reader.Position());
  }
  ReportMegabytes(state, bytes.size());
}
BENCHMARK(BM_Skip50000Items)->Unit(benchmark::kMillisecond);

} // namespace

// The macro supplies main, which runs each registered benchmark.
BENCHMARK_MAIN();
