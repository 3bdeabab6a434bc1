// model/search_conversion.cpp: building the conditions of a smart folder from an old search
// channel's words and switches, and reading those from the channel as it was stored.
#include "model/search_conversion.h"

#include "foundation/base/ansi_code_page.h"
#include "foundation/base/exception.h"
#include "foundation/filer/qs_reader.h"
#include "foundation/text/keywords.h"
#include "model/kept_channel.h"

#include <algorithm>
#include <vector>

namespace qs {

void BuildSearchConditions(TFilterState& state, const TSearchChannelSettings& search) {
  state.Conditions.Clear();
  state.And = false;
  const std::vector<TKeyword> terms = SplitKeywords(search.SearchString);
  // The enabled fields, in the order title, description, address.
  std::vector<int32_t> fields;
  if (search.InTitle) {
    fields.push_back(filter_field::kTitle);
  }
  if (search.InDescription) {
    fields.push_back(filter_field::kDescription);
  }
  if (search.InUrl) {
    fields.push_back(filter_field::kUrl);
  }
  const bool allUnsigned =
      std::all_of(terms.begin(), terms.end(), [](const TKeyword& k) { return k.Sign == 0; });
  const bool allSigned =
      std::all_of(terms.begin(), terms.end(), [](const TKeyword& k) { return k.Sign != 0; });
  if (terms.empty() || (allUnsigned && fields.empty())) {
    // The search channel found nothing; an empty block (code 0) matches nothing either.
    state.Conditions.Append();
    return;
  }
  TFilterConditions* unsignedPlace = &state.Conditions;
  if (!allUnsigned) {
    state.And = true;
    unsignedPlace = allSigned ? nullptr : &state.Conditions.Append().CRIT;
  }
  const auto addTerm = [&](TFilterConditions& place, int32_t op, const std::string& term) {
    for (const int32_t field : fields) {
      place.Append() = TFilterCriteria(field + op, term);
    }
  };
  for (const TKeyword& term : terms) {
    if (term.Sign == 0) {
      addTerm(*unsignedPlace, filter_op::kContains, term.Text);
    } else if (term.Sign > 0) {
      addTerm(state.Conditions.Append().CRIT, filter_op::kContains, term.Text);
    } else {
      // An excluded term may occur in none of the fields: its "doesn't contain" conditions
      // must all hold. Joined by OR, an item holding the term in its title but not in its
      // description would pass, which the search channel never showed.
      TFilterCriteria& block = state.Conditions.Append();
      block.CAND = true;
      addTerm(block.CRIT, filter_op::kNotContains, term.Text);
    }
  }
}

std::unique_ptr<TSmartFolder> ConvertSearchChannel(const TSearchChannelSettings& search,
                                                   TFolder& source) {
  auto folder = MakeSmartFolder(search.Name, false, {}, source);
  auto state = folder->Filter().State()->Clone();
  BuildSearchConditions(*state, search);
  folder->Filter().Assign(std::move(state));
  return folder;
}

namespace {

// ReadSearchText reads the words: 8-bit text in the fixed code page, or a Unicode text.
std::string ReadSearchText(TQSReader& reader) {
  const TQSValueType tag = reader.NextValue();
  if (tag == TQSValueType::Utf8String || tag == TQSValueType::WideString) {
    reader.SetLegacyTexts(false);
    return reader.ReadUtf8();
  }
  return AnsiToUtf8(reader.ReadString());
}

} // namespace

std::optional<TSearchChannelSettings> ReadSearchChannelSettings(const TNodeItem& node) {
  const auto* kept = dynamic_cast<const TKeptChannel*>(&node);
  if (kept == nullptr || kept->ClassIdent() != kSearchChannelIdent) {
    return std::nullopt;
  }
  // Values left out were at the values a channel is reset to before it is read.
  TSearchChannelSettings search;
  search.Name = node.Name;
  search.InTitle = false;
  search.InDescription = false;
  search.InUrl = false;
  const auto read = [&](const char* name, auto readValue) {
    try {
      kept->ReadStored(name, readValue);
    } catch (const Exception&) {
      // A damaged value counts as left out; the channel is converted all the same.
    }
  };
  read("SearchString", [&](TQSReader& r) { search.SearchString = ReadSearchText(r); });
  read("InTitle", [&](TQSReader& r) { search.InTitle = r.ReadBoolean(); });
  read("InDesc", [&](TQSReader& r) { search.InDescription = r.ReadBoolean(); });
  read("InURL", [&](TQSReader& r) { search.InUrl = r.ReadBoolean(); });
  return search;
}

std::unique_ptr<TSmartFolder> ConvertSearchChannel(const TNodeItem& searchChannel,
                                                   TFolder& source) {
  const std::optional<TSearchChannelSettings> search = ReadSearchChannelSettings(searchChannel);
  if (!search) {
    return nullptr;
  }
  return ConvertSearchChannel(*search, source);
}

} // namespace qs
