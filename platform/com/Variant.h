// Variant: the value type that crosses every server boundary, travels in data packets and
// over the remote wire, and holds script values. Texts are UTF-8 in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fis::com {

class Dispatch;
using DispatchPtr = std::shared_ptr<Dispatch>;

enum class VarKind : uint8_t {
  Empty = 0,   // unassigned
  Null = 1,
  Bool = 2,
  Int32 = 3,
  Int64 = 4,
  Double = 5,
  Currency = 6,  // fixed point, 4 decimals
  Date = 7,      // OLE day number: days since 1899-12-30, time as the fraction
  String = 8,
  Bytes = 9,
  Array = 10,
  Dispatch = 11,
};

// Name of a kind as the Delphi run-time names it in conversion errors ("Null", "OleStr", ...).
const char* varKindName(VarKind k);

// A failed conversion or a wrong kind ("Could not convert variant of type (Null) into type (Integer)").
class VariantError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Currency: a 64-bit integer scaled by 10000, as OLE Automation keeps it.
struct Currency {
  int64_t scaled = 0;
  static Currency fromDouble(double d);
  double toDouble() const { return static_cast<double>(scaled) / 10000.0; }
  bool operator==(const Currency&) const = default;
};

// OLE date: day number with the time of day as the fraction.
struct DateTime {
  double days = 0;
  bool operator==(const DateTime&) const = default;
};

using Bytes = std::vector<uint8_t>;

class Variant;

// A one-dimensional Variant array with explicit bounds, like VarArrayCreate([low, high], varVariant).
// The system's convention: a counted array of n items has bounds 0..n and items in slots 0..n-1.
struct VarArray {
  int32_t low = 0;
  std::vector<Variant> items;  // items.size() == high - low + 1
  // Every array that is made keeps low-1..INT32_MAX for its high bound (Variant::array, arrayOf).
  int32_t high() const;
};

class Variant {
 public:
  Variant() = default;                       // Empty
  Variant(std::nullptr_t) = delete;          // ambiguous: use Variant::null()
  Variant(bool b) : v_(b) {}
  Variant(int32_t i) : v_(i) {}
  Variant(int64_t i) : v_(i) {}
  Variant(long long i) : v_(static_cast<int64_t>(i)) {}
  Variant(double d) : v_(d) {}
  Variant(Currency c) : v_(c) {}
  Variant(DateTime d) : v_(d) {}
  Variant(std::string s) : v_(std::move(s)) {}
  Variant(std::string_view s) : v_(std::string(s)) {}
  Variant(const char* s) : v_(std::string(s)) {}
  Variant(Bytes b) : v_(std::move(b)) {}
  Variant(DispatchPtr d);

  static Variant null();
  static Variant empty() { return Variant(); }
  static Variant fromDate(double oleDays) { return Variant(DateTime{oleDays}); }
  // VarArrayCreate([low, high]): every item Empty. high may be low-1 for an empty array.
  static Variant array(int32_t low, int32_t high);
  static Variant arrayOf(std::vector<Variant> items, int32_t low = 0);  // VarArrayOf
  // The system's counted array: bounds 0..n, items 0..n-1 filled from `items`, slot n Empty.
  static Variant counted(std::vector<Variant> items);

  VarKind kind() const { return static_cast<VarKind>(v_.index()); }
  bool isEmpty() const { return kind() == VarKind::Empty; }
  bool isNull() const { return kind() == VarKind::Null; }
  bool isEmptyOrNull() const { return isEmpty() || isNull(); }
  bool isArray() const { return kind() == VarKind::Array; }
  bool isString() const { return kind() == VarKind::String; }
  bool isNumeric() const;  // Bool excluded; Int32, Int64, Double, Currency
  bool isDispatch() const { return kind() == VarKind::Dispatch; }

  // Conversions as Delphi's variant rules do them. Empty gives 0, "" or false; Null raises,
  // except where noted. Text to number accepts what StrToFloat / StrToInt accept.
  std::string toString() const;  // Null raises
  std::string toStringOr(std::string_view nullText = "") const;  // VarToStr: Null and Empty give nullText
  int32_t toInt32() const;
  int64_t toInt64() const;
  double toDouble() const;
  bool toBool() const;
  Currency toCurrency() const;
  DateTime toDate() const;
  const Bytes& asBytes() const;         // kind must be Bytes
  Bytes toBytes() const;                // Bytes as is; an array of byte values; else raises
  DispatchPtr toDispatch() const;       // Empty gives nullptr; other non-objects raise

  // Typed access without conversion; raise VariantError on the wrong kind.
  const std::string& str() const;
  const VarArray& arr() const;
  VarArray& arrMut();  // copy-on-write: an array shared with other Variants is cloned first

  // Array helpers (raise VariantError when not an array or index out of bounds).
  int32_t lowBound() const;
  int32_t highBound() const;
  const Variant& at(int32_t index) const;  // by bound-relative index
  Variant& atMut(int32_t index);
  // Items of a counted array: the high bound is the count.
  int32_t countedSize() const { return highBound(); }

  // Structural equality (same kind and value; arrays item by item; objects by identity).
  bool operator==(const Variant& o) const;
  bool operator!=(const Variant& o) const { return !(*this == o); }

  // A short readable form for logs and tools: strings as is, Null as "Null", arrays as [a, b].
  std::string debugString() const;

 private:
  struct NullTag {
    bool operator==(const NullTag&) const { return true; }
  };
  using Storage = std::variant<std::monostate, NullTag, bool, int32_t, int64_t, double, Currency,
                               DateTime, std::string, Bytes, std::shared_ptr<VarArray>, DispatchPtr>;
  Storage v_;
  friend class VariantCodec;
};

inline int32_t VarArray::high() const {
  return static_cast<int32_t>(static_cast<int64_t>(low) + static_cast<int64_t>(items.size()) - 1);
}

using VariantList = std::vector<Variant>;

// Text and number conversions with Delphi's results, shared by Variant and the script run-time.
std::string formatFloatGeneral(double d, int precision = 15);  // FloatToStr
bool parseFloat(std::string_view text, double& out);           // StrToFloat rules; false if not a number
bool parseInt64(std::string_view text, int64_t& out);          // StrToInt rules, with $hex
// OLE dates. Text forms: "yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss", "hh:nn:ss".
double encodeDate(int year, int month, int day);  // raises VariantError on an invalid date
bool tryEncodeDate(int year, int month, int day, double& out);
void decodeDate(double oleDays, int& year, int& month, int& day);
double encodeTime(int hour, int minute, int second, int msec);
void decodeTime(double oleDays, int& hour, int& minute, int& second, int& msec);
std::string dateTimeToString(double oleDays);
bool parseDateTime(std::string_view text, double& out);

}  // namespace fis::com
