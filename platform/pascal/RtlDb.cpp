// DB and DBClient: TClientDataSet over the dataset layer's ClientDataSet, with TField,
// TFields, TFieldDefs and the field-type constants.
#include <algorithm>
#include <memory>

#include "ClientDataSet.h"
#include "DatabaseError.h"
#include "Exceptions.h"
#include "Rtl.h"

namespace fis::pascal {

namespace {

using dataset::ClientDataSet;
using dataset::FieldType;

// Dataset failures reach scripts as EDatabaseError.
template <class F>
auto guarded(F&& f) -> decltype(f()) {
  // The result type follows f, so one wrapper serves readers that return a Variant and actions
  // that return nothing. Just DatabaseError is translated; whatever else f throws, a
  // ScriptException included, passes on as it is.
  try {
    return f();
  } catch (const dataset::DatabaseError& e) {
    throw ScriptException("EDatabaseError", e.what());
  }
}

// Empty and Null both read as an empty string, so callers can pass an argument straight in without
// testing it before toString.
std::string textOf(const Variant& v) { return v.isEmptyOrNull() ? std::string() : v.toString(); }

// Script-side handle on one ClientDataSet. The field, field list and definition objects below hold
// a shared pointer to this object rather than to the dataset, so a script may drop its dataset
// variable and go on using a field taken from it.
class DataSetObject : public ScriptObject {
 public:
  // A handle made this way owns a new dataset, which lives until the last pointer to it is gone.
  explicit DataSetObject(const ClassInfo* cls) : ScriptObject(cls), cds(std::make_shared<ClientDataSet>()) {}
  // A dataset the host owns: the object only refers to it.
  DataSetObject(const ClassInfo* cls, ClientDataSet& hosts) : ScriptObject(cls), cds(&hosts, [](ClientDataSet*) {}) {}
  // For a dataset of the host the deleter does nothing, so this pointer does not prolong its life.
  // The host must keep the dataset alive as long as a script value can still reach this object,
  // directly or through a field.
  std::shared_ptr<ClientDataSet> cds;
};
using DataSetPtr = std::shared_ptr<DataSetObject>;

// Turns a script argument into a dataset handle. A value that is no object and an object of
// another class end in the same EInvalidCast, so callers can use the result without a null test.
DataSetPtr dataSetOf(const Variant& v) {
  auto p = v.isDispatch() ? std::dynamic_pointer_cast<DataSetObject>(v.toDispatch()) : nullptr;
  if (!p) throw ScriptException("EInvalidCast", "A client dataset is expected");
  return p;
}

// A field of a dataset's current record; keeps its dataset alive.
class FieldObject : public ScriptObject {
 public:
  FieldObject(const ClassInfo* cls, DataSetPtr ds, int index) : ScriptObject(cls), ds(std::move(ds)), index(index) {}
  // Looks the field up by position at each use, because the dataset's fields can change after the
  // script got this object. With three fields left, an object made for index 3 raises an error
  // instead of reading past the end. If the layout changed but the position still exists, the
  // object now stands for whatever field is there. Only the upper bound is tested, so whoever
  // creates the object must pass an index that is not negative.
  dataset::Field& field() const {
    if (index >= ds->cds->fieldCount()) throw ScriptException("EDatabaseError", "Field no longer exists");
    return ds->cds->field(index);
  }
  DataSetPtr ds;
  // Position in the dataset's field list. A name given to FieldByName is resolved once and not
  // kept here.
  int index;
};

// Holds no list of its own: Count and Fields ask the dataset at the time of the call, so an object
// kept in a script variable follows later changes.
class FieldsObject : public ScriptObject {
 public:
  FieldsObject(const ClassInfo* cls, DataSetPtr ds) : ScriptObject(cls), ds(std::move(ds)) {}
  DataSetPtr ds;
};

// Works directly on the definition list of the dataset, so two objects taken from the same dataset
// see each other's additions.
class FieldDefsObject : public ScriptObject {
 public:
  FieldDefsObject(const ClassInfo* cls, DataSetPtr ds) : ScriptObject(cls), ds(std::move(ds)) {}
  DataSetPtr ds;
};

class FieldDefObject : public ScriptObject {
 public:
  FieldDefObject(const ClassInfo* cls, DataSetPtr ds, int index) : ScriptObject(cls), ds(std::move(ds)), index(index) {}
  // Fetches the definition anew for each access. Add and Clear change the same list, so a stored
  // reference could be left pointing at a moved or removed entry. Use the returned reference at
  // once and don't keep it across a call that changes the list. As with fields, a negative index
  // has to be refused before the object is created.
  dataset::FieldDef& def() const {
    auto& defs = ds->cds->fieldDefs();
    if (index >= static_cast<int>(defs.size())) throw ScriptException("EDatabaseError", "Field definition no longer exists");
    return defs[static_cast<size_t>(index)];
  }
  DataSetPtr ds;
  int index;
};

// Class descriptions that the object factories need while scripts run. The pointers stay null
// until the add functions below have filled them, so no script object may be created before
// registration. They refer to the ClassInfo that addClass returned, which must therefore keep its
// address for as long as objects are created from it.
struct DbClasses {
  const ClassInfo* dataSet = nullptr;
  const ClassInfo* field = nullptr;
  const ClassInfo* fields = nullptr;
  const ClassInfo* fieldDefs = nullptr;
  const ClassInfo* fieldDef = nullptr;
  const ClassInfo* clientDataSet = nullptr;
};
DbClasses& classes() {
  // One set for the whole process. Registering the units again replaces the pointers, and objects
  // created afterwards take the newer classes.
  static DbClasses c;
  return c;
}

// Makes a new object per call, so two reads of the same field give different objects that share
// the dataset and the index.
Variant fieldValue(const DataSetPtr& ds, int index) {
  return Variant(com::DispatchPtr(std::make_shared<FieldObject>(classes().field, ds, index)));
}

// Gets an owning pointer from the plain reference that a method receives. This needs an object
// already owned by a shared_ptr, as those built with make_shared here are; a DataSetObject on the
// stack would not do.
std::shared_ptr<DataSetObject> self(DataSetObject& d) {
  return std::static_pointer_cast<DataSetObject>(d.shared_from_this());
}

// Checks the number before the cast, so an enum value outside the known types can't reach a
// definition. Accepted are 0 to kFieldTypeCount - 1, the same numbers that addDbUnit registers as
// constants.
FieldType fieldTypeOf(const Variant& v) {
  int32_t t = v.toInt32();
  if (t < 0 || t >= dataset::kFieldTypeCount) throw ScriptException("EDatabaseError", "Unknown field type " + std::to_string(t));
  return static_cast<FieldType>(t);
}

// Reads a set of options. An array is combined bit by bit, so [1, 2] gives 3; a single number is
// taken as bits already combined, and an omitted value gives 0.
int optionBits(const Variant& v) {
  int r = 0;
  if (v.isArray()) {
    for (const auto& x : v.arr().items) r |= x.toInt32();
  } else if (!v.isEmpty()) {
    r = v.toInt32();
  }
  return r;
}

void addFieldClasses(Library& lib) {
  ClassInfo& field = lib.addClass("TField");
  classes().field = &field;
  using F = ClassBuilder<FieldObject>;
  // Both helpers turn a small function on a dataset field into a property accessor. The call to
  // field() and, for a setter, the conversion of the new value happen inside guarded, so a
  // DatabaseError from the lookup or from the access itself reaches the script as EDatabaseError.
  auto get = [](auto fn) { return [fn](FieldObject& f) { return guarded([&] { return fn(f.field()); }); }; };
  auto set = [](auto fn) {
    return [fn](FieldObject& f, const Variant& v) { guarded([&] { fn(f.field(), v); }); };
  };
  // Value and AsVariant do the same thing. AsDateTime wraps the day count as a date, so the script
  // gets a date and not a plain number. Index is answered from the stored number without looking
  // the field up, so it can be read even when the field no longer exists.
  F(field)
      .property("AsString", get([](dataset::Field& f) { return Variant(f.asString()); }),
                set([](dataset::Field& f, const Variant& v) { f.setAsString(textOf(v)); }))
      .property("AsInteger", get([](dataset::Field& f) { return Variant(f.asInteger()); }),
                set([](dataset::Field& f, const Variant& v) { f.setAsInteger(v.toInt32()); }))
      .property("AsLargeInt", get([](dataset::Field& f) { return Variant(f.asLargeInt()); }),
                set([](dataset::Field& f, const Variant& v) { f.setAsLargeInt(v.toInt64()); }))
      .property("AsFloat", get([](dataset::Field& f) { return Variant(f.asFloat()); }),
                set([](dataset::Field& f, const Variant& v) { f.setAsFloat(v.toDouble()); }))
      .property("AsCurrency", get([](dataset::Field& f) { return Variant(f.asCurrency()); }),
                set([](dataset::Field& f, const Variant& v) { f.setAsCurrency(v.toCurrency()); }))
      .property("AsDateTime", get([](dataset::Field& f) { return Variant::fromDate(f.asDateTime()); }),
                set([](dataset::Field& f, const Variant& v) { f.setAsDateTime(v.toDate().days); }))
      .property("AsBoolean", get([](dataset::Field& f) { return Variant(f.asBoolean()); }),
                set([](dataset::Field& f, const Variant& v) { f.setAsBoolean(v.toBool()); }))
      .property("AsVariant", get([](dataset::Field& f) { return f.value(); }),
                set([](dataset::Field& f, const Variant& v) { f.setValue(v); }))
      .property("Value", get([](dataset::Field& f) { return f.value(); }),
                set([](dataset::Field& f, const Variant& v) { f.setValue(v); }))
      .property("IsNull", get([](dataset::Field& f) { return Variant(f.isNull()); }))
      .property("FieldName", get([](dataset::Field& f) { return Variant(f.fieldName()); }))
      .property("DataType", get([](dataset::Field& f) { return Variant(static_cast<int32_t>(f.dataType())); }))
      .property("Size", get([](dataset::Field& f) { return Variant(f.size()); }))
      .property("Index", [](FieldObject& f) { return Variant(f.index); })
      .method("Clear", 0, [](FieldObject& f, VariantList&) {
        guarded([&] { f.field().clear(); });
        return Variant();
      });

  ClassInfo& fields = lib.addClass("TFields");
  classes().fields = &fields;
  ClassBuilder<FieldsObject>(fields)
      .property("Count", [](FieldsObject& f) { return Variant(f.ds->cds->fieldCount()); })
      .indexed("Fields", 1, [](FieldsObject& f, VariantList& i) {
        int k = i[0].toInt32();
        // FieldObject tests just the upper bound, and only on later use, so both ends are tested
        // here. With three fields, 0 to 2 are accepted; -1 and 3 raise ERangeError.
        if (k < 0 || k >= f.ds->cds->fieldCount()) throw ScriptException("ERangeError", "Field index out of range: " + std::to_string(k));
        return fieldValue(f.ds, k);
      })
      .method("FieldByName", 1, [](FieldsObject& f, VariantList& a) {
        // The name is turned into an index at once; the object handed out remembers just that
        // position.
        return guarded([&] { return fieldValue(f.ds, f.ds->cds->fieldByName(textOf(a[0])).index()); });
      })
      .defaultProperty("Fields");

  ClassInfo& def = lib.addClass("TFieldDef");
  classes().fieldDef = &def;
  // The accessors work on the entry in the dataset's own list, so an assignment takes effect there
  // without a further step. DataType goes through fieldTypeOf, which refuses an unknown number
  // before anything is stored.
  ClassBuilder<FieldDefObject>(def)
      .property("Name", [](FieldDefObject& d) { return Variant(d.def().name); },
                [](FieldDefObject& d, const Variant& v) { d.def().name = textOf(v); })
      .property("DataType", [](FieldDefObject& d) { return Variant(static_cast<int32_t>(d.def().type)); },
                [](FieldDefObject& d, const Variant& v) { d.def().type = fieldTypeOf(v); })
      .property("Size", [](FieldDefObject& d) { return Variant(d.def().size); },
                [](FieldDefObject& d, const Variant& v) { d.def().size = v.toInt32(); })
      .property("Required", [](FieldDefObject& d) { return Variant(d.def().required); },
                [](FieldDefObject& d, const Variant& v) { d.def().required = v.toBool(); })
      .property("Precision", [](FieldDefObject& d) { return Variant(d.def().precision); },
                [](FieldDefObject& d, const Variant& v) { d.def().precision = v.toInt32(); });

  ClassInfo& defs = lib.addClass("TFieldDefs");
  classes().fieldDefs = &defs;
  ClassBuilder<FieldDefsObject>(defs)
      .method("Add", 2, 4, [](FieldDefsObject& d, VariantList& a) {
        // The definition is filled and checked on the side and joins the list as the last step, so
        // a refused call leaves the list as it was.
        dataset::FieldDef def;
        def.name = textOf(a[0]);
        if (def.name.empty()) throw ScriptException("EDatabaseError", "Field name missing");
        def.type = fieldTypeOf(a[1]);
        // Size and required are optional: without them the size is 0 and the field is not
        // required. Testing the argument count first keeps a[2] and a[3] from being read when they
        // are absent.
        def.size = a.size() > 2 ? a[2].toInt32() : 0;
        def.required = a.size() > 3 && a[3].toBool();
        // A string field needs a length, so a missing, zero or negative size becomes 20. For other
        // types the size stays as given.
        if (def.type == FieldType::String && def.size <= 0) def.size = 20;
        auto& list = d.ds->cds->fieldDefs();
        // Uses the same search as IndexOf, so the two agree on which names count as equal.
        if (dataset::findFieldIndex(list, def.name) >= 0)
          throw ScriptException("EDatabaseError", "Duplicate name '" + def.name + "' in TFieldDefs");
        list.push_back(def);
        return Variant();
      })
      .method("Clear", 0, [](FieldDefsObject& d, VariantList&) {
        // Definition objects handed out earlier stay alive but raise an error on their next
        // access, until the list again has an entry at their index.
        d.ds->cds->fieldDefs().clear();
        return Variant();
      })
      .method("IndexOf", 1, [](FieldDefsObject& d, VariantList& a) {
        // A negative result means that there is no such name, the same test that Add relies on.
        return Variant(dataset::findFieldIndex(d.ds->cds->fieldDefs(), textOf(a[0])));
      })
      .property("Count", [](FieldDefsObject& d) { return Variant(static_cast<int32_t>(d.ds->cds->fieldDefs().size())); })
      .indexed("Items", 1, [](FieldDefsObject& d, VariantList& i) {
        int k = i[0].toInt32();
        // Both bounds are tested here because FieldDefObject checks only the upper one.
        if (k < 0 || k >= static_cast<int>(d.ds->cds->fieldDefs().size()))
          throw ScriptException("ERangeError", "Field definition index out of range: " + std::to_string(k));
        return Variant(com::DispatchPtr(std::make_shared<FieldDefObject>(classes().fieldDef, d.ds, k)));
      })
      .defaultProperty("Items");
}

// A method without arguments that works on the dataset.
template <class Fn>
std::function<Variant(DataSetObject&, VariantList&)> action(Fn fn) {
  // Adapts a function on the dataset to the signature that method registration expects, with
  // errors translated and an empty Variant as the result. fn is copied into the closure, since it
  // is called long after this function has returned.
  return [fn](DataSetObject& d, VariantList&) {
    guarded([&] { fn(*d.cds); });
    return Variant();
  };
}

void addDataSetClass(Library& lib) {
  ClassInfo& ds = lib.addClass("TDataSet");
  classes().dataSet = &ds;
  using D = ClassBuilder<DataSetObject>;
  // Counterpart of action for properties: it runs fn under guarded too, but hands its result back
  // to the script.
  auto prop = [](auto fn) { return [fn](DataSetObject& d) { return guarded([&] { return fn(*d.cds); }); }; };
  // DisableControls and EnableControls do nothing, so scripts that put them around a loop still
  // run. Two properties answer without asking an inactive dataset: RecordCount gives 0, and Data
  // gives Null when the dataset is inactive and has no fields either. An inactive dataset that has
  // fields still delivers its data.
  D(ds)
      .method("Open", 0, action([](ClientDataSet& c) { c.open(); }))
      .method("Close", 0, action([](ClientDataSet& c) { c.close(); }))
      .method("CreateDataSet", 0, action([](ClientDataSet& c) { c.createDataSet(); }))
      .method("EmptyDataSet", 0, action([](ClientDataSet& c) { c.emptyDataSet(); }))
      .method("First", 0, action([](ClientDataSet& c) { c.first(); }))
      .method("Last", 0, action([](ClientDataSet& c) { c.last(); }))
      .method("Next", 0, action([](ClientDataSet& c) { c.next(); }))
      .method("Prior", 0, action([](ClientDataSet& c) { c.prior(); }))
      .method("Append", 0, action([](ClientDataSet& c) { c.append(); }))
      .method("Insert", 0, action([](ClientDataSet& c) { c.insert(); }))
      .method("Edit", 0, action([](ClientDataSet& c) { c.edit(); }))
      .method("Post", 0, action([](ClientDataSet& c) { c.post(); }))
      .method("Cancel", 0, action([](ClientDataSet& c) { c.cancel(); }))
      .method("Delete", 0, action([](ClientDataSet& c) { c.deleteRecord(); }))
      .method("MergeChangeLog", 0, action([](ClientDataSet& c) { c.mergeChangeLog(); }))
      .method("CancelUpdates", 0, action([](ClientDataSet& c) { c.cancelUpdates(); }))
      .method("RevertRecord", 0, action([](ClientDataSet& c) { c.revertRecord(); }))
      .method("CheckBrowseMode", 0, action([](ClientDataSet& c) { c.checkBrowseMode(); }))
      .method("DisableControls", 0, [](DataSetObject&, VariantList&) { return Variant(); })
      .method("EnableControls", 0, [](DataSetObject&, VariantList&) { return Variant(); })
      .method("UndoLastChange", 0, 1, [](DataSetObject& d, VariantList& a) {
        // Without an argument the call behaves as if True had been passed. The test for an empty
        // list must come first, as a[0] doesn't exist then.
        return guarded([&] { return Variant(d.cds->undoLastChange(a.empty() || a[0].toBool())); });
      })
      .method("MoveBy", 1, [](DataSetObject& d, VariantList& a) {
        // No data set has 2^30 records: a longer move ends at the first or the last one all the same.
        int64_t by = std::clamp<int64_t>(a[0].toInt64(), -(int64_t{1} << 30), int64_t{1} << 30);
        // The clamp above makes this narrowing lossless: a request of 5000000000 arrives as
        // 1073741824, which fits an int, instead of being cut to an unrelated distance.
        return guarded([&] { return Variant(d.cds->moveBy(static_cast<int>(by))); });
      })
      .method("FieldByName", 1, [](DataSetObject& d, VariantList& a) {
        // The field object gets an owning pointer to this dataset object, so it remains usable
        // after the script has released the dataset.
        return guarded([&] { return fieldValue(self(d), d.cds->fieldByName(textOf(a[0])).index()); });
      })
      .method("FindField", 1, [](DataSetObject& d, VariantList& a) {
        dataset::Field* f = d.cds->findField(textOf(a[0]));
        // An unknown name gives an empty object reference instead of an error, so a script can
        // test the result before using it.
        return f ? fieldValue(self(d), f->index()) : Variant(com::DispatchPtr());
      })
      .method("Locate", 2, 3, [](DataSetObject& d, VariantList& a) {
        dataset::LocateOptions o;
        // The bits are those of loCaseInsensitive (1) and loPartialKey (2) in addDbUnit and must
        // change together with them. [loPartialKey] gives 2, which sets partialKey alone; omitted
        // options give 0, which sets neither.
        int bits = a.size() > 2 ? optionBits(a[2]) : 0;
        o.caseInsensitive = bits & 1;
        o.partialKey = bits & 2;
        return guarded([&] { return Variant(d.cds->locate(textOf(a[0]), a[1], o)); });
      })
      .method("Lookup", 3, [](DataSetObject& d, VariantList& a) {
        return guarded([&] { return d.cds->lookup(textOf(a[0]), a[1], textOf(a[2])); });
      })
      .method("AppendRecord", 1, [](DataSetObject& d, VariantList& a) {
        // A value that is no array is taken as a row with one field, so AppendRecord(5) and
        // AppendRecord([5]) do the same.
        dataset::Row row = a[0].isArray() ? a[0].arr().items : dataset::Row{a[0]};
        guarded([&] { d.cds->appendRecord(row); });
        return Variant();
      })
      .method("SaveToFile", 1, 2, [](DataSetObject& d, VariantList& a) {
        guarded([&] { d.cds->saveToFile(textOf(a[0])); });
        return Variant();
      })
      .method("LoadFromFile", 1, [](DataSetObject& d, VariantList& a) {
        guarded([&] { d.cds->loadFromFile(textOf(a[0])); });
        return Variant();
      })
      .method("CloneCursor", 1, 3, [](DataSetObject& d, VariantList& a) {
        // Resolved outside guarded, as a wrong argument is an EInvalidCast and no dataset failure.
        // The local pointer also keeps the source alive during the call.
        DataSetPtr src = dataSetOf(a[0]);
        // Flags that are left out count as False.
        bool reset = a.size() > 1 && a[1].toBool();
        bool keep = a.size() > 2 && a[2].toBool();
        guarded([&] { d.cds->cloneCursor(*src->cds, reset, keep); });
        return Variant();
      })
      .method("IsEmpty", 0, [](DataSetObject& d, VariantList&) { return guarded([&] { return Variant(d.cds->isEmpty()); }); })
      .property("Data", prop([](ClientDataSet& c) { return c.active() || c.fieldCount() ? c.data() : Variant::null(); }),
                [](DataSetObject& d, const Variant& v) { guarded([&] { d.cds->setData(v); }); })
      .property("Delta", prop([](ClientDataSet& c) { return c.delta(); }))
      .property("Active", prop([](ClientDataSet& c) { return Variant(c.active()); }),
                [](DataSetObject& d, const Variant& v) { guarded([&] { d.cds->setActive(v.toBool()); }); })
      .property("Eof", prop([](ClientDataSet& c) { return Variant(c.eof()); }))
      .property("Bof", prop([](ClientDataSet& c) { return Variant(c.bof()); }))
      .property("RecordCount", prop([](ClientDataSet& c) { return Variant(c.active() ? c.recordCount() : 0); }))
      .property("RecNo", prop([](ClientDataSet& c) { return Variant(c.recNo()); }),
                [](DataSetObject& d, const Variant& v) { guarded([&] { d.cds->setRecNo(v.toInt32()); }); })
      .property("FieldCount", prop([](ClientDataSet& c) { return Variant(c.fieldCount()); }))
      .property("ChangeCount", prop([](ClientDataSet& c) { return Variant(c.changeCount()); }))
      .property("Modified", prop([](ClientDataSet& c) { return Variant(c.modified()); }))
      .property("State", prop([](ClientDataSet& c) { return Variant(static_cast<int32_t>(c.state())); }))
      .property("Filter", prop([](ClientDataSet& c) { return Variant(c.filter()); }),
                [](DataSetObject& d, const Variant& v) { guarded([&] { d.cds->setFilter(textOf(v)); }); })
      .property("Filtered", prop([](ClientDataSet& c) { return Variant(c.filtered()); }),
                [](DataSetObject& d, const Variant& v) { guarded([&] { d.cds->setFiltered(v.toBool()); }); })
      .property("IndexFieldNames", prop([](ClientDataSet& c) { return Variant(c.indexFieldNames()); }),
                [](DataSetObject& d, const Variant& v) { guarded([&] { d.cds->setIndexFieldNames(textOf(v)); }); })
      .property("IndexName", prop([](ClientDataSet& c) { return Variant(c.indexName()); }),
                [](DataSetObject& d, const Variant& v) { guarded([&] { d.cds->setIndexName(textOf(v)); }); })
      .property("LogChanges", prop([](ClientDataSet& c) { return Variant(c.logChanges()); }),
                [](DataSetObject& d, const Variant& v) { guarded([&] { d.cds->setLogChanges(v.toBool()); }); })
      .property("ReadOnly", prop([](ClientDataSet& c) { return Variant(c.readOnly()); }),
                [](DataSetObject& d, const Variant& v) { d.cds->setReadOnly(v.toBool()); })
      .property("Bookmark", prop([](ClientDataSet& c) { return Variant(static_cast<int64_t>(c.bookmark())); }),
                [](DataSetObject& d, const Variant& v) {
                  // Scripts receive a bookmark as an Int64, and this cast undoes the one in the
                  // getter. The number has meaning only for the dataset layer, so scripts should
                  // hand it back unchanged.
                  guarded([&] { d.cds->gotoBookmark(static_cast<dataset::Bookmark>(v.toInt64())); });
                })
      .property("Fields", [](DataSetObject& d) {
        // Each read creates a new view object; it holds nothing but the dataset, so older and
        // newer ones show the same fields.
        return Variant(com::DispatchPtr(std::make_shared<FieldsObject>(classes().fields, self(d))));
      })
      .property("FieldDefs", [](DataSetObject& d) {
        return Variant(com::DispatchPtr(std::make_shared<FieldDefsObject>(classes().fieldDefs, self(d))));
      })
      .indexed("FieldValues", 1,
               [](DataSetObject& d, VariantList& i) { return guarded([&] { return d.cds->fieldByName(textOf(i[0])).value(); }); },
               [](DataSetObject& d, VariantList& i, const Variant& v) {
                 // As FieldValues is the default property, a script can write ds['Name'] := x.
                 // Lookup and assignment share one guarded call, so a DatabaseError from either
                 // looks the same to the script.
                 guarded([&] { d.cds->fieldByName(textOf(i[0])).setValue(v); });
               })
      .defaultProperty("FieldValues");
}

}  // namespace

void addDbUnit(Library& lib) {
  // The constants carry the numeric values of the enum, so they can be compared with DataType and
  // passed to TFieldDefs.Add, which casts them back.
  for (int t = 0; t < dataset::kFieldTypeCount; ++t)
    lib.addConstant(dataset::fieldTypeName(static_cast<FieldType>(t)), Variant(int32_t{t}));
  // The position in this array is the constant's value. The State property returns the dataset's
  // state enum as a number, so the order here has to follow that enum.
  const char* states[] = {"dsInactive", "dsBrowse", "dsEdit", "dsInsert"};
  for (int i = 0; i < 4; ++i) lib.addConstant(states[i], Variant(int32_t{i}));
  // These two values are the bits that Locate tests; a set of both arrives there as 3.
  lib.addConstant("loCaseInsensitive", Variant(int32_t{1}));
  lib.addConstant("loPartialKey", Variant(int32_t{2}));
  // The order of these two calls is free: the lambdas read classes() when a script calls them, so
  // it is enough that both have run by then.
  addFieldClasses(lib);
  addDataSetClass(lib);
}

// db must already have been through addDbUnit, because TDataSet is looked up there as the base
// class. TClientDataSet adds no more than its constructor; the methods and properties are those
// registered for TDataSet.
void addDbClientUnit(Library& lib, const Library& db) {
  const ClassInfo* base = db.findClass("TDataSet");
  ClassInfo& cds = lib.addClass("TClientDataSet", base);
  // The lambda below copies this pointer and uses it long after the function has returned;
  // capturing the local reference by reference would leave it dangling.
  const ClassInfo* cls = &cds;
  classes().clientDataSet = cls;
  cds.addClassMethod({"Create", 0, 1, 0, [cls](VariantList&) {
                        return Variant(com::DispatchPtr(std::make_shared<DataSetObject>(cls)));
                      }});
}

// Gives scripts access to a dataset that the host has already created. The value refers to it
// without owning it, so cds must outlive the Variant and whatever scripts derive from it.
Variant ClientDataSetReference(dataset::ClientDataSet& cds) {
  // Has to come before the next line: until the units are registered, classes().clientDataSet is
  // null and the object would have no class.
  standardLibraries();  // registers the classes
  return Variant(com::DispatchPtr(std::make_shared<DataSetObject>(classes().clientDataSet, cds)));
}

}  // namespace fis::pascal
