// The two process-wide registries of algorithms and the managers a database's file object
// uses to select and run them. Names are looked up without regard to case.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "Algorithms.h"

namespace fis::engine {

template <class Algo>
class AlgorithmRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Algo>()>;
  struct Entry {
    std::string name;
    std::type_index cls;
    Factory make;
  };

  // Registering a class that is already listed renames its entry.
  template <class Concrete>
  void add(const std::string& name) {
    std::lock_guard<std::mutex> g(mutex_);
    std::type_index cls(typeid(Concrete));
    for (Entry& e : entries_)
      if (e.cls == cls) {
        e.name = name;
        return;
      }
    entries_.push_back({name, cls, [] { return std::make_unique<Concrete>(); }});
  }
  std::optional<Entry> find(const std::string& name) const;
  void clear() {
    std::lock_guard<std::mutex> g(mutex_);
    entries_.clear();
  }
  std::vector<std::string> names() const {
    std::lock_guard<std::mutex> g(mutex_);
    std::vector<std::string> out;
    for (const Entry& e : entries_) out.push_back(e.name);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

AlgorithmRegistry<TCompressAlgo>& compressionRegistry();
AlgorithmRegistry<TEncryptAlgo>& encryptionRegistry();

// What a deliverable registers at start-up: "Zip" and "5akxtqj" always, "ZLIB" when asked.
void registerStandardAlgorithms(bool withZlib = true);

inline constexpr const char* kZipName = "Zip";
inline constexpr const char* kZlibName = "ZLIB";
inline constexpr const char* kGostName = "5akxtqj";

// Holds the selected algorithm of one file object.
template <class Algo>
class TDataProcessMgr {
 public:
  virtual ~TDataProcessMgr() = default;
  bool selected() const { return algo_ != nullptr; }
  void reset() {
    algo_.reset();
    cls_.reset();
  }
  Algo* algorithm() const { return algo_.get(); }
  // Finds the name (missing: the "module not found" message) and makes an object of the
  // registered class unless one of that class is already held.
  void select(const std::string& name);
  void encodeStream(ByteView src, Bytes& dst) { need().encodeStream(src, dst); }
  void decodeStream(ByteView src, Bytes& dst) { need().decodeStream(src, dst); }

  ProgressEvent onEncodeProgress;
  ProgressEvent onDecodeProgress;

 protected:
  virtual AlgorithmRegistry<Algo>& registry() const = 0;
  virtual const char* notFoundMessage() const = 0;
  Algo& need() const;

 private:
  std::unique_ptr<Algo> algo_;
  std::optional<std::type_index> cls_;
};

class TCompressMgr : public TDataProcessMgr<TCompressAlgo> {
 protected:
  AlgorithmRegistry<TCompressAlgo>& registry() const override { return compressionRegistry(); }
  const char* notFoundMessage() const override;
};

// Every encode and decode ends with done, so each unit starts from the initial vector.
class TEncryptMgr : public TDataProcessMgr<TEncryptAlgo> {
 public:
  void setMode(int mode) { need().setMode(mode); }
  void initKey(const std::string& password) { need().initKey(password); }
  void done() { need().done(); }
  void encodeStream(ByteView src, Bytes& dst);
  void decodeStream(ByteView src, Bytes& dst);
  void encodeBuffer(const uint8_t* src, uint8_t* dst, size_t n);
  void decodeBuffer(const uint8_t* src, uint8_t* dst, size_t n);

 protected:
  AlgorithmRegistry<TEncryptAlgo>& registry() const override { return encryptionRegistry(); }
  const char* notFoundMessage() const override;
};

}  // namespace fis::engine
