// The data source of a table: it takes the dataset's events (which hold one handler each) and
// hands them on to any number of listeners, and tells the views bound to it that the data or
// the current row changed. Its Tag is the table's region + index x 100.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "ClientDataSet.h"

namespace fis::app {

class CdsSource : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<void(dataset::ClientDataSet&)>;
  CdsSource(std::shared_ptr<dataset::ClientDataSet> ds, int tag, QObject* parent = nullptr);
  ~CdsSource() override;

  dataset::ClientDataSet& dataSet() const { return *ds_; }
  std::shared_ptr<dataset::ClientDataSet> shared() const { return ds_; }
  int Tag;
  int region() const { return Tag % 100; }
  int index() const { return Tag / 100; }

  // Listeners run in the order they were added; one that raises stops the operation.
  std::vector<Handler> BeforePost, AfterInsert, BeforeCancel;
  // Tells the views to read the dataset again (after a change made around the events).
  void notifyChanged() { emit dataChanged(); }

 signals:
  void dataChanged();  // rows, values or the open state changed
  void scrolled();     // the current row changed
  void stateChanged(); // an edit began or ended

 private:
  std::shared_ptr<dataset::ClientDataSet> ds_;
};

}  // namespace fis::app
