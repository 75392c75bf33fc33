/*
 * Runs Firebird backup and restore through a service manager attachment that lives for one call.
 * Backup and restore build a Service, start one action with its parameter block, then poll with
 * queries until the engine has nothing more to say; leaving the function detaches. Polling is part
 * of the work, since errors of the running action reach the caller through it. The local-file
 * variants name stdin or stdout as the backup file and move the bytes inside the queries. Only the
 * login is kept between calls.
 */
#include "FirebirdServices.h"

#include <firebird/Interface.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "FirebirdEnv.h"

namespace fis::dbx {

namespace fb = Firebird;

namespace {

constexpr const char* kServiceManager = "service_mgr";
constexpr const char* kDefaultUser = "SYSDBA";
constexpr const char* kStdin = "stdin";
constexpr const char* kStdout = "stdout";
constexpr size_t kReplyBuffer = 65000;
constexpr size_t kSendChunk = 32000;

// The root is prepared inside the one-time initialiser, ahead of the first libfbclient call,
// because the library looks at FIREBIRD when it starts. Later calls return the same pointer.
fb::IMaster* master() {
  static fb::IMaster* m = [] {
    prepareFirebirdRoot();
    return fb::fb_get_master_interface();
  }();
  return m;
}

// Owns one status vector and lends it to API calls: the overloaded & gives the wrapper that turns
// an engine error into an FbException. raw has to stay declared before w, which is built from it.
struct Status {
  fb::IStatus* raw = master()->getStatus();
  fb::ThrowStatusWrapper w{raw};
  ~Status() { raw->dispose(); }
  fb::ThrowStatusWrapper* operator&() { return &w; }
};

std::string statusText(fb::IStatus* status) {
  char buf[2048];
  master()->getUtilInterface()->formatStatus(buf, sizeof buf, status);
  return buf;
}

// Little-endian unsigned integers of the service replies.
uint32_t readInt(const unsigned char* p, unsigned len) {
  // Walks from the highest byte down: the two bytes 2C 01 give 1, then 1 * 256 + 44 = 300. len may
  // be at most 4, and the caller must know that so many bytes are there.
  uint32_t v = 0;
  for (unsigned i = len; i-- > 0;) v = (v << 8) | p[i];
  return v;
}

// One attachment to the service manager, with the running service's answers.
class Service {
 public:
  Service(const std::string& host, const std::string& user, const std::string& password) {
    // With host db1/3051 the target is db1/3051:service_mgr; without a host the bare name selects
    // the embedded engine.
    const std::string target = host.empty() ? std::string(kServiceManager) : host + ":" + kServiceManager;
    Status st;
    fb::IXpbBuilder* spb = nullptr;
    try {
      spb = master()->getUtilInterface()->getXpbBuilder(&st, fb::IXpbBuilder::SPB_ATTACH, nullptr, 0);
      spb->insertString(&st, isc_spb_user_name, user.empty() ? kDefaultUser : user.c_str());
      if (!password.empty()) spb->insertString(&st, isc_spb_password, password.c_str());
      spb->insertTag(&st, isc_spb_utf8_filename);  // file names are UTF-8 like every other text
      fb::IProvider* prov = master()->getDispatcher();
      try {
        svc_ = prov->attachServiceManager(&st, target.c_str(), spb->getBufferLength(&st), spb->getBuffer(&st));
      } catch (...) {
        prov->release();
        throw;
      }
      prov->release();
      spb->dispose();
    } catch (const fb::FbException& e) {
      if (spb) spb->dispose();
      throw DbError(target + ": " + statusText(e.getStatus()));
    }
  }
  ~Service() {
    if (!svc_) return;
    Status st;
    try {
      // A successful detach also gives up the interface; only when it fails is the reference
      // dropped by hand. The error is swallowed because a destructor must not throw.
      svc_->detach(&st);
    } catch (const fb::FbException&) {
      svc_->release();
    }
  }
  Service(const Service&) = delete;

  // Starts an action; `fill` adds its items to the start block.
  template <class Fill>
  void start(unsigned char action, Fill fill) {
    Status st;
    fb::IXpbBuilder* spb = nullptr;
    try {
      spb = master()->getUtilInterface()->getXpbBuilder(&st, fb::IXpbBuilder::SPB_START, nullptr, 0);
      spb->insertTag(&st, action);
      fill(&st, spb);
      svc_->start(&st, spb->getBufferLength(&st), spb->getBuffer(&st));
      spb->dispose();
    } catch (const fb::FbException& e) {
      if (spb) spb->dispose();
      throw DbError(statusText(e.getStatus()));
    }
  }

  // One query; returns the reply.
  std::vector<unsigned char> query(const std::vector<unsigned char>& send, const std::vector<unsigned char>& receive) {
    std::vector<unsigned char> reply(kReplyBuffer);
    Status st;
    try {
      svc_->query(&st, static_cast<unsigned>(send.size()), send.empty() ? nullptr : send.data(),
                  static_cast<unsigned>(receive.size()), receive.data(), static_cast<unsigned>(reply.size()),
                  reply.data());
    } catch (const fb::FbException& e) {
      throw DbError(statusText(e.getStatus()));
    }
    return reply;
  }

  // Reads the service's lines until it ends; the last error raised by the engine surfaces
  // through the query.
  void drainLines(const FirebirdServices::LineSink& onLine) {
    // Each query brings one line as tag, two-byte length and text. A different tag or a length of
    // 0 ends the loop. Detaching without this loop would leave the action's outcome unread.
    for (;;) {
      const auto reply = query({}, {isc_info_svc_line});
      const unsigned char* p = reply.data();
      if (*p != isc_info_svc_line) break;
      const unsigned len = readInt(p + 1, 2);
      if (len == 0) break;
      if (onLine) onLine(std::string(reinterpret_cast<const char*>(p + 3), len));
    }
  }

 private:
  fb::IService* svc_ = nullptr;
};


}  // namespace

FirebirdServices::FirebirdServices(std::string host, std::string user, std::string password)
    : host_(std::move(host)), user_(std::move(user)), password_(std::move(password)) {}

void FirebirdServices::check() const { Service svc(host_, user_, password_); }

void FirebirdServices::backup(const std::string& database, const std::string& backupFile, const LineSink& onLine) const {
  Service svc(host_, user_, password_);
  svc.start(isc_action_svc_backup, [&](fb::ThrowStatusWrapper* st, fb::IXpbBuilder* spb) {
    spb->insertString(st, isc_spb_dbname, database.c_str());
    spb->insertString(st, isc_spb_bkp_file, backupFile.c_str());
    spb->insertTag(st, isc_spb_verbose);
  });
  svc.drainLines(onLine);
}

void FirebirdServices::backupToLocalFile(const std::string& database, const std::string& localFile) const {
  std::ofstream out(localFile, std::ios::binary | std::ios::trunc);
  if (!out) throw DbError("Cannot write " + localFile);
  Service svc(host_, user_, password_);
  // There is no verbose tag here: stdout carries the backup itself, and progress lines would have
  // no place in it.
  svc.start(isc_action_svc_backup, [&](fb::ThrowStatusWrapper* st, fb::IXpbBuilder* spb) {
    spb->insertString(st, isc_spb_dbname, database.c_str());
    spb->insertString(st, isc_spb_bkp_file, kStdout);
  });
  for (;;) {
    const auto reply = svc.query({}, {isc_info_svc_to_eof});
    const unsigned char* p = reply.data();
    const unsigned char* end = p + reply.size();
    // Records that the engine is still working although this reply may have brought no bytes, as
    // on a timeout. Only a reply with neither bytes nor such a mark ends the stream.
    bool more = false;
    size_t got = 0;
    while (p < end && *p != isc_info_end) {
      const unsigned char tag = *p++;
      if (tag == isc_info_svc_to_eof) {
        const unsigned len = readInt(p, 2);
        p += 2;
        out.write(reinterpret_cast<const char*>(p), len);
        p += len;
        got += len;
      } else if (tag == isc_info_truncated || tag == isc_info_data_not_ready || tag == isc_info_svc_timeout) {
        more = true;
      } else {
        break;
      }
    }
    if (!out) throw DbError("Cannot write " + localFile);
    if (got == 0 && !more) break;
  }
  // Buffered bytes are written at the close, so a full disk may show up only now.
  out.close();
  if (!out) throw DbError("Cannot write " + localFile);
}

void FirebirdServices::restore(const std::string& backupFile, const std::string& database, bool replace,
                               const LineSink& onLine) const {
  Service svc(host_, user_, password_);
  svc.start(isc_action_svc_restore, [&](fb::ThrowStatusWrapper* st, fb::IXpbBuilder* spb) {
    spb->insertString(st, isc_spb_bkp_file, backupFile.c_str());
    spb->insertString(st, isc_spb_dbname, database.c_str());
    spb->insertInt(st, isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
    spb->insertTag(st, isc_spb_verbose);
  });
  svc.drainLines(onLine);
}

void FirebirdServices::restoreFromLocalFile(const std::string& localFile, const std::string& database, bool replace,
                                            const LineSink& onLine) const {
  std::ifstream in(localFile, std::ios::binary);
  if (!in) throw DbError("Cannot read " + localFile);
  Service svc(host_, user_, password_);
  svc.start(isc_action_svc_restore, [&](fb::ThrowStatusWrapper* st, fb::IXpbBuilder* spb) {
    spb->insertString(st, isc_spb_bkp_file, kStdin);
    spb->insertString(st, isc_spb_dbname, database.c_str());
    spb->insertInt(st, isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
    spb->insertTag(st, isc_spb_verbose);
  });
  // Holds the block for the next query; the first query goes out empty, just to learn how much the
  // engine wants.
  std::vector<unsigned char> send;
  std::vector<char> chunk;
  for (;;) {
    const auto reply = svc.query(send, {isc_info_svc_stdin, isc_info_svc_line});
    // Cleared as soon as it has been delivered; otherwise a round that only brings lines would
    // send the same block twice.
    send.clear();
    const unsigned char* p = reply.data();
    const unsigned char* end = p + reply.size();
    uint32_t wanted = 0;
    bool output = false;
    while (p < end && *p != isc_info_end) {
      const unsigned char tag = *p++;
      if (tag == isc_info_svc_stdin) {
        wanted = readInt(p, 4);
        p += 4;
      } else if (tag == isc_info_svc_line) {
        const unsigned len = readInt(p, 2);
        p += 2;
        if (len > 0) {
          output = true;
          if (onLine) onLine(std::string(reinterpret_cast<const char*>(p), len));
        }
        p += len;
      } else if (tag == isc_info_truncated || tag == isc_info_data_not_ready || tag == isc_info_svc_timeout) {
        output = true;
      } else {
        break;
      }
    }
    if (wanted > 0) {
      // A request for 50000 bytes is answered with at most 32000, and the engine asks again for
      // more. The cap keeps the length within the two bytes of the header: 32000 is hex 7D00, sent
      // as 00 and then 7D.
      chunk.resize(std::min<size_t>(wanted, kSendChunk));
      in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      const auto n = static_cast<size_t>(in.gcount());
      // At the end of the file n is 0 and the block is just this header with length 0, which tells
      // the engine that the input is over.
      send.push_back(isc_info_svc_line);
      send.push_back(static_cast<unsigned char>(n & 0xff));
      send.push_back(static_cast<unsigned char>((n >> 8) & 0xff));
      send.insert(send.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
      continue;
    }
    if (!output) break;
  }
}

}  // namespace fis::dbx
