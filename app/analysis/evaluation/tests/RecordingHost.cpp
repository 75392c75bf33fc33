/*
 * Stands in for a script engine: calls are taken through invoke, noted as runs, and answered from
 * a queue filled beforehand by answer and fail. One mutex guards both the runs and the queue, so a
 * test can read results while a worker still runs scripts. IndicatorPacket builds matching sample
 * input.
 */
#include "RecordingHost.h"

#include "ClientDataSet.h"
#include "com/OleError.h"
#include "text/Strings.h"

namespace fis::analysis::testing {

using com::Variant;

void RecordingHost::answer(const Variant& v) {
  std::lock_guard<std::mutex> l(m_);
  queue_.push_back({std::nullopt, v});
}

void RecordingHost::fail(const std::string& message) {
  std::lock_guard<std::mutex> l(m_);
  // A set first element marks the entry as an error; answer leaves it nullopt.
  queue_.push_back({message, Variant()});
}

Variant RecordingHost::invoke(std::string_view method, com::VariantList& args) {
  if (!text::sameText(std::string(method), "ExecScript"))
    throw com::OleError(com::DISP_E_UNKNOWNNAME_, "Unknown name: " + std::string(method));
  // Runs before the lock is taken, so the callback may itself call answer, fail or runs without
  // deadlocking on the mutex.
  if (onRun) onRun();
  std::lock_guard<std::mutex> l(m_);
  Run r;
  r.script = args.at(2).toStringOr();
  const Variant& p = args.at(3);
  r.params = p.isArray() && p.highBound() >= 1 ? p.at(1) : Variant();
  // Recorded before the queue is consulted, so a run that raises still shows up in runs().
  runs_.push_back(r);
  if (queue_.empty()) return Variant();
  auto next = queue_.front();
  queue_.pop_front();
  if (next.first) throw com::OleError(com::E_UNEXPECTED_, *next.first);
  // The script's result travels back through the fifth argument; with an empty queue that argument
  // stays untouched.
  args.at(4) = next.second;
  return Variant();
}

bool RecordingHost::hasMethod(std::string_view name) const { return text::sameText(std::string(name), "ExecScript"); }

std::vector<RecordingHost::Run> RecordingHost::runs() const {
  std::lock_guard<std::mutex> l(m_);
  return runs_;
}

Variant RecordingHost::item(size_t n, int i) const {
  std::lock_guard<std::mutex> l(m_);
  return runs_.at(n).params.at(i);
}

Variant IndicatorPacket(const std::vector<std::string>& typeNames) {
  using dataset::FieldType;
  dataset::ClientDataSet ds;
  ds.fieldDefs() = {{.name = "Fxh", .type = FieldType::Integer},
                    {.name = "FtypeName", .type = FieldType::String, .size = 10},
                    {.name = "FitemName", .type = FieldType::String, .size = 40},
                    {.name = "FindexName", .type = FieldType::String, .size = 40},
                    {.name = "Fpower", .type = FieldType::Float},
                    {.name = "Fvalue", .type = FieldType::Float},
                    {.name = "Fresult", .type = FieldType::Float}};
  ds.createDataSet();
  int n = 0;
  for (const std::string& t : typeNames) {
    ds.append();
    ds.fieldByName("Fxh").setAsString(std::to_string(++n));
    if (!t.empty()) ds.fieldByName("FtypeName").setAsString(t);
    ds.fieldByName("FitemName").setAsString("偿债能力");
    ds.fieldByName("FindexName").setAsString("指标" + std::to_string(n));
    ds.fieldByName("Fpower").setAsString("25");
    ds.fieldByName("Fvalue").setAsString("40");
    ds.fieldByName("Fresult").setAsString("23");
    ds.post();
  }
  // Folds the appended rows into the base data, so the packet does not present them as pending
  // inserts.
  ds.mergeChangeLog();
  return ds.data();
}

}  // namespace fis::analysis::testing
