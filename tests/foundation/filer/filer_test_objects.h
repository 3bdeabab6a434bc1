// tests/foundation/filer/filer_test_objects.h: small persistent classes written the way the
// program's nodes, items and filter conditions write themselves, for the stream tests.
#pragma once

#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"

#include <memory>
#include <string>
#include <vector>

namespace qs::test {

// TTestCondition has the published properties of a filter condition, in their order, plus
// W, an integer declared without a default (always written).
class TTestCondition : public TQSCollectionItem {
public:
  int32_t T = 0;
  std::string P1;
  int32_t P2 = 0;
  double P3 = 0;
  int32_t W = 0;
  // Crit nests conditions of the same type, so a condition can hold sub-conditions to whatever
  // depth the reader allows.
  TQSItemCollection<TTestCondition> Crit;
  bool CAnd = false;

  // Properties are written in the order declared here; as the collection tests show, T and P2 are
  // skipped at 0, P1 when empty and P3 at 0, while W (no default), CRIT and CAND are written even
  // at their defaults.
  void DefineProperties(TQSPropertyFiler& filer) override {
    filer.IntegerProperty("T", T, 0);
    filer.TextProperty("P1", P1);
    filer.IntegerProperty("P2", P2, 0);
    filer.FloatProperty("P3", P3);
    filer.IntegerProperty("W", W, std::nullopt);
    filer.CollectionProperty("CRIT", Crit);
    filer.BooleanProperty("CAND", CAnd);
  }
};

// TTestRecord stores one value of every kind through the named helpers, a nested object and
// a collection, and children as nested records, as a folder does.
struct TTestRecord {
  TGuid Guid;
  int32_t Flags = 0;
  double Created = 0;
  double LastSeen = 0;
  std::string Title;
  std::string Password;
  bool Expanded = false;
  bool ActionRead = false;
  std::string ActionSound;
  TQSItemCollection<TTestCondition> Conditions;
  std::vector<std::unique_ptr<TTestRecord>> Children;

  // Each record is one list; ACTIONS is a nested list that is always written, while CONDITIONS and
  // ITEMS are left out when empty, and Read then leaves them empty.
  void Write(TQSWriter& w) const {
    w.WriteListBegin();
    w.WriteGuidProp("GUID", Guid);
    w.WriteIntProp("FLAGS", Flags);
    w.WriteFloatProp("CRTDATE", Created);
    // LastSeen goes through WriteDateProp and Created through WriteFloatProp, so the record
    // exercises both writers.
    w.WriteDateProp("LNADATE", LastSeen);
    w.WriteTextProp("TITLE", Title);
    w.WriteBytesProp("PASSWORD2", Password);
    w.WriteBoolProp("EXPANDED", Expanded);
    w.WriteIdent("ACTIONS");
    w.WriteListBegin();
    w.WriteBoolProp("F_READ", ActionRead);
    w.WriteTextProp("SF_PLAYSOUNDFILENAME", ActionSound);
    w.WriteListEnd();
    if (Conditions.Count() > 0) {
      w.WriteIdent("CONDITIONS");
      w.WriteCollection(Conditions);
    }
    if (!Children.empty()) {
      w.WriteIdent("ITEMS");
      w.WriteListBegin();
      for (const auto& child : Children) {
        child->Write(w);
      }
      w.WriteListEnd();
    }
    w.WriteListEnd();
  }

  void Read(TQSReader& r) {
    // The first callback resets the whole record to a default one; the second handles one property
    // by its name and reads its value, and a name with no branch here reads nothing in this
    // lambda.
    r.ReadObject([&] { *this = TTestRecord(); },
                 [&](const std::string& name) {
                   if (name == "GUID") {
                     r.ReadGuid(Guid);
                   } else if (name == "FLAGS") {
                     Flags = r.ReadInteger();
                   } else if (name == "CRTDATE") {
                     Created = r.ReadFloat();
                   } else if (name == "LNADATE") {
                     LastSeen = r.ReadDate();
                   } else if (name == "TITLE") {
                     Title = r.ReadUtf8();
                   } else if (name == "PASSWORD2") {
                     Password = r.ReadBytes();
                   } else if (name == "EXPANDED") {
                     Expanded = r.ReadBoolean();
                   } else if (name == "ACTIONS") {
                     ReadActions(r);
                   } else if (name == "CONDITIONS") {
                     // WriteCollection puts the collection marker before the items, so the marker
                     // is checked here and ReadCollection starts at the first item.
                     r.CheckValue(TQSValueType::Collection);
                     r.ReadCollection(Conditions);
                   } else if (name == "ITEMS") {
                     // Each child is a complete nested record, read by this same Read until the
                     // list's end marker.
                     r.ReadListBegin();
                     while (!r.EndOfList()) {
                       Children.push_back(std::make_unique<TTestRecord>());
                       Children.back()->Read(r);
                     }
                     r.ReadListEnd();
                   }
                 });
  }

private:
  void ReadActions(TQSReader& r) {
    // Nothing is reset here: the actions' fields are reset with the whole record by Read's first
    // callback.
    r.ReadObject([] {},
                 [&](const std::string& name) {
                   if (name == "F_READ") {
                     ActionRead = r.ReadBoolean();
                   } else if (name == "SF_PLAYSOUNDFILENAME") {
                     ActionSound = r.ReadUtf8();
                   }
                 });
  }
};

// SampleRecord is a realistic record: every kind of value, conditions nested two deep and
// two children.
inline TTestRecord SampleRecord() {
  TTestRecord record;
  record.Guid = *TGuid::FromString("{00112233-4455-6677-8899-AABBCCDDEEFF}");
  // 70000 needs more than 16 bits.
  record.Flags = 70000;
  record.Created = 37782.4034;
  record.LastSeen = 45000.25;
  // The title is UTF-8 with an accented letter and an em dash; the password holds a NUL and a byte
  // above 0x7F, so it must come back as raw bytes.
  record.Title = "Caf\xC3\xA9 news \xE2\x80\x94 today";
  record.Password = std::string("\x00\x01\xFE", 3);
  record.Expanded = true;
  record.ActionRead = true;
  record.ActionSound = "/usr/share/sounds/ding.oga";
  // One block condition with CAnd set holds two sub-conditions, which nests the conditions two
  // deep; age sets W to -3 and a nonzero P3 so that both are written.
  TTestCondition& block = record.Conditions.Append();
  block.CAnd = true;
  TTestCondition& title = block.Crit.Append();
  title.T = 0x10000;
  title.P1 = "linux";
  TTestCondition& age = block.Crit.Append();
  age.T = 0x30002;
  age.P2 = 7;
  age.P3 = 45000.5;
  age.W = -3;
  for (const char* name : {"Child one", "Child two"}) {
    auto child = std::make_unique<TTestRecord>();
    child->Title = name;
    // Both children get the GUID made from the 16 ASCII bytes of this string.
    child->Guid = TGuid::FromBytes(reinterpret_cast<const uint8_t*>("0123456789abcdef"));
    record.Children.push_back(std::move(child));
  }
  return record;
}

} // namespace qs::test
