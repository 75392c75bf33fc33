/*
 * Fills the dataset's event slots with handlers that run the listener lists and then emit the Qt
 * signals the views are bound to.
 */
#include "CdsSource.h"

namespace fis::app {

CdsSource::CdsSource(std::shared_ptr<dataset::ClientDataSet> ds, int tag, QObject* parent)
    : QObject(parent), Tag(tag), ds_(std::move(ds)) {
  dataset::DataSetEvents& ev = ds_->events();
  auto run = [](std::vector<Handler>& list, dataset::ClientDataSet& d) {
    for (Handler& h : list) h(d);
  };
  ev.beforePost = [this, run](dataset::ClientDataSet& d) { run(BeforePost, d); };
  // The listeners fill the new row before stateChanged goes out, so the views read the filled
  // values.
  ev.onNewRecord = [this, run](dataset::ClientDataSet& d) {
    run(AfterInsert, d);
    emit stateChanged();
  };
  ev.beforeCancel = [this, run](dataset::ClientDataSet& d) { run(BeforeCancel, d); };
  ev.afterPost = [this](dataset::ClientDataSet&) {
    emit dataChanged();
    emit stateChanged();
  };
  ev.afterCancel = [this](dataset::ClientDataSet&) {
    emit dataChanged();
    emit stateChanged();
  };
  ev.afterDelete = [this](dataset::ClientDataSet&) { emit dataChanged(); };
  ev.afterOpen = [this](dataset::ClientDataSet&) { emit dataChanged(); };
  ev.afterClose = [this](dataset::ClientDataSet&) { emit dataChanged(); };
  ev.afterScroll = [this](dataset::ClientDataSet&) { emit scrolled(); };
}

// The handlers capture this, and the shared dataset can outlive the source, so they are removed
// here.
CdsSource::~CdsSource() { ds_->events() = {}; }

}  // namespace fis::app
