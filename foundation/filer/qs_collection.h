// foundation/filer/qs_collection.h: collections of items stored by their published properties.
//
// A collection item (the conditions of a filter, for example) names its published properties
// once, in declaration order, by binding each to its field in DefineProperties. The writer
// walks that list to write the properties that differ from their defaults; the reader walks
// it to find the property a stored name belongs to. Example:
//
//   void TCondition::DefineProperties(TQSPropertyFiler& filer) {
//     filer.IntegerProperty("T", fType, 0);
//     filer.TextProperty("P1", fText);
//     filer.CollectionProperty("CRIT", fChildren);
//     filer.BooleanProperty("CAND", fAnd);
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

class TQSCollection;

// TQSPropertyFiler writes or reads the published properties that an item binds to it.
class TQSPropertyFiler {
public:
  virtual ~TQSPropertyFiler() = default;

  // IntegerProperty: a 32-bit integer, left out when equal to defaultValue; a property
  // declared without a default (nullopt) is always written.
  virtual void IntegerProperty(std::string_view name, int32_t& value,
                               std::optional<int32_t> defaultValue) = 0;
  // BooleanProperty: always written, as False or True.
  virtual void BooleanProperty(std::string_view name, bool& value) = 0;
  // FloatProperty: a floating-point or date-time value, left out when 0.
  virtual void FloatProperty(std::string_view name, double& value) = 0;
  // TextProperty: 8-bit text in the fixed code page, left out when empty; stored in the
  // shortest of its string forms.
  virtual void TextProperty(std::string_view name, std::string& value) = 0;
  // CollectionProperty: a nested collection, always written (possibly empty).
  virtual void CollectionProperty(std::string_view name, TQSCollection& value) = 0;
};

// TQSCollectionItem is one item of a collection.
class TQSCollectionItem {
public:
  virtual ~TQSCollectionItem() = default;

  // DefineProperties binds every published property to the filer, in declaration order.
  // Writing only reads the bound fields.
  virtual void DefineProperties(TQSPropertyFiler& filer) = 0;
};

// TQSCollection is what the stream needs of a collection: its items in order, adding a new
// default item, and clearing.
class TQSCollection {
public:
  virtual ~TQSCollection() = default;

  virtual size_t Count() const = 0;
  virtual const TQSCollectionItem& Item(size_t index) const = 0;
  // Add appends a new item at its defaults and returns it.
  virtual TQSCollectionItem& Add() = 0;
  virtual void Clear() = 0;
};

// TQSItemCollection owns items of one class. The item class may hold a collection of its own
// kind (sub-conditions of a condition).
template <class TItem> class TQSItemCollection : public TQSCollection {
public:
  size_t Count() const override { return fItems.size(); }
  const TQSCollectionItem& Item(size_t index) const override { return At(index); }
  TQSCollectionItem& Add() override { return Append(); }
  void Clear() override { fItems.clear(); }

  const TItem& At(size_t index) const { return *fItems.at(index); }
  TItem& At(size_t index) { return *fItems.at(index); }
  TItem& Append() { return *fItems.emplace_back(std::make_unique<TItem>()); }

private:
  std::vector<std::unique_ptr<TItem>> fItems;
};

} // namespace qs
