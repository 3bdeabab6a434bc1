// forms/pane_sizes.cpp: reading and writing the three layouts' pane sizes.
#include "forms/pane_sizes.h"

#include "settings/settings_store.h"

#include <string>

namespace qs {
namespace {

// KeyOf gives the settings section of one layout from its index, so layout 2 gives
// "MainForm\Layouts1\2". The index is not checked here; both callers pass only 0, 1 and 2.
std::string KeyOf(size_t layout) {
  return "MainForm\\Layouts1\\" + std::to_string(layout);
}

} // namespace

// A value missing from the store falls back to the default given here, so a layout that was never
// written reads back as not Defined, with every size 0.
std::array<TPaneSizes, 3> ReadPaneSizes(const TSettingsStore& store) {
  std::array<TPaneSizes, 3> sizes;
  for (size_t layout = 0; layout < sizes.size(); ++layout) {
    const std::string key = KeyOf(layout);
    TPaneSizes& record = sizes[layout];
    record.Defined = store.ReadBool(key, "Defined", false);
    record.TreeX = store.ReadInteger(key, "Tree.X", 0);
    record.TreeY = store.ReadInteger(key, "Tree.Y", 0);
    record.BrowserX = store.ReadInteger(key, "Browser.X", 0);
    record.BrowserY = store.ReadInteger(key, "Browser.Y", 0);
    record.NewsX = store.ReadInteger(key, "News.X", 0);
    record.NewsY = store.ReadInteger(key, "News.Y", 0);
  }
  return sizes;
}

// Every field is written, Defined included, under the same section and value names that
// ReadPaneSizes reads.
void WritePaneSizes(TSettingsStore& store, const std::array<TPaneSizes, 3>& sizes) {
  for (size_t layout = 0; layout < sizes.size(); ++layout) {
    const std::string key = KeyOf(layout);
    const TPaneSizes& record = sizes[layout];
    store.WriteBool(key, "Defined", record.Defined);
    store.WriteInteger(key, "Tree.X", record.TreeX);
    store.WriteInteger(key, "Tree.Y", record.TreeY);
    store.WriteInteger(key, "Browser.X", record.BrowserX);
    store.WriteInteger(key, "Browser.Y", record.BrowserY);
    store.WriteInteger(key, "News.X", record.NewsX);
    store.WriteInteger(key, "News.Y", record.NewsY);
  }
}

} // namespace qs
