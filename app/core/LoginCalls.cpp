// The login wrappers of the data-access client: token, account-set list, remote connector,
// user login, company-group scope, end of session.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "DataClient.h"
#include "TextRoutines.h"
#include "DBToken.h"
#include "UserInfo.h"
#include "AppTexts.h"

namespace fis::app {

namespace detail {
double serverDate(const std::string& tok);
bool callLogin(const Variant& request, Variant& reply);
bool callConfig(Variant& list);
bool callSetRemote(int mode);
Variant callRows(const std::string& sql);
}  // namespace detail

namespace {

// Anything but an array counts as empty, so a length test made with this also protects the item()
// reads that follow it.
int itemCount(const Variant& v) { return v.isArray() ? static_cast<int>(v.arr().items.size()) : 0; }
// Counts from the array's own lower bound: when that is 1, item 0 is read at index 1.
const Variant& item(const Variant& v, int i) { return v.at(v.lowBound() + i); }

void createLocalWhenMissing() {
  if (!session().DataObj) CreateDataObj(false, progid::kLocalData);
}

}  // namespace

// In remote mode nothing is created here, so the session must already hold its data object when
// this is called.
void MakeDBToken(int index) {
  if (!UserInfo.IsRemote) createLocalWhenMissing();
  Session& s = session();
  VariantList args{Variant(""), Variant(static_cast<int32_t>(-1))};
  // Errors here are not handled: the caller sees them as they are.
  const double day = s.DataObj->invoke("GetSrvTime", args).toDouble();
  // The floor drops the fraction: 45000.75 gives 45000, so readings with the same whole part put
  // the same number into the token.
  UserInfo.DBToken = dsp::makeDBToken(static_cast<long long>(std::floor(day)), index, dsp::tokenKey());
}

Variant GetDBConfig() {
  if (UserInfo.IsRemote)
    ConnectRemote(1);
  else
    createLocalWhenMissing();
  // Starts as Null, which is what the caller gets when callConfig puts nothing into it.
  Variant list = Variant::null();
  detail::callConfig(list);
  return list;
}

// The session holds the new connector before callSetRemote runs. When that call throws, the old
// object is already replaced, so a caller that may need it back has to keep it, as
// TFrmCommsSet::accepted does.
void ConnectRemote(int mode) {
  DispatchPtr connector;
  CreateServerObject(connector, progid::kRemoteData, true);
  session().DataObj = connector;
  detail::callSetRemote(mode);
}

// Works on a connector of its own, so the session's object stays as it is whatever the outcome.
// Only a failing SetRemote gives false; an exception from creating the connector passes to the
// caller.
bool TestRemote(const std::string& host, int port, int kind) {
  DispatchPtr connector;
  CreateServerObject(connector, progid::kRemoteData, true);
  bool ok = false;
  try {
    connector->call("SetRemote", {Variant(0), Variant(static_cast<int32_t>(port)), Variant(static_cast<int32_t>(kind)),
                                  Variant(host)});
    ok = true;
  } catch (const std::exception&) {
  }
  // Sent even after a failed SetRemote; an error here does not change the answer already found.
  try {
    connector->call("DesRemote", {Variant(UserInfo.RemoteSID), Variant(static_cast<int32_t>(kind))});
  } catch (const std::exception&) {
  }
  return ok;
}

bool UserLogin() {
  Variant request = Variant::array(0, 5);
  request.arrMut().items[0] = Variant(UserInfo.UserCode);
  request.arrMut().items[1] = Variant(UserInfo.UserPass);
  request.arrMut().items[3] = Variant(UserInfo.LoginExtra);
  Variant reply;
  if (!detail::callLogin(request, reply)) return false;
  bool ok = false;
  // Items 0 to 4 are read below, so a shorter reply counts as a refused login.
  if (itemCount(reply) > 4) {
    UserInfo.UserID = item(reply, 1).isEmptyOrNull() ? 0 : item(reply, 1).toInt32();
    UserInfo.UserCode = item(reply, 2).toStringOr();
    UserInfo.UserName = item(reply, 3).toStringOr();
    UserInfo.CorpID = item(reply, 4).isEmptyOrNull() ? 0 : item(reply, 4).toInt32();
    ok = !item(reply, 0).isEmptyOrNull() && item(reply, 0).toInt32() == 1;
  }
  if (!ok) return false;
  UserInfo.LoginTime = detail::serverDate("");
  // The group scope is emptied first, so that nothing of an earlier login remains when the reply
  // has no item 7 or its group is 0.
  UserInfo.CorpGroupID = 0;
  UserInfo.GroupIDList.clear();
  UserInfo.GroupNameList.clear();
  UserInfo.GroupNumberList.clear();
  if (itemCount(reply) > 7) {
    const Variant& g = item(reply, 7);
    UserInfo.CorpGroupID = g.isEmptyOrNull() ? 0 : g.toInt32();
    if (UserInfo.CorpGroupID != 0) {
      const Variant rows = LoadCorpGroupTree(UserInfo.CorpGroupID);
      // The rows come as id, name, number. Ids are joined bare, names and numbers are quoted.
      UserInfo.GroupIDList = JoinVarColumn(rows, ",", 0);
      if (VarHasValue(rows)) {
        UserInfo.GroupNameList = QuoteList(JoinVarColumn(rows, ",", 1), ",");
        UserInfo.GroupNumberList = QuoteList(JoinVarColumn(rows, ",", 2), ",");
      }
    }
  }
  return true;
}

void CloseSession() {
  Session& s = session();
  // The remote end is told while the object still exists; an error from it must not keep the
  // session from being cleared below.
  if (UserInfo.IsRemote && s.DataObj) {
    try {
      s.DataObj->call("DesRemote", {Variant(UserInfo.RemoteSID), Variant(static_cast<int32_t>(UserInfo.ConType))});
    } catch (const std::exception&) {
    }
  }
  s.DataObj.reset();
  s.ScriptObj.reset();
  s.ReconnectCount = 0;
}

Variant LoadCorpGroupTree(int groupId) {
  if (groupId == 0) groupId = UserInfo.CorpGroupID;
  struct Node {
    int id, parent;
    Variant number, name;
  };
  std::vector<Node> nodes;
  const Variant rows = detail::callRows(texts::kCorpGroupSql);
  if (rows.isArray()) {
    const int n = rows.countedSize();
    for (int i = 0; i < n; ++i) {
      const Variant& r = item(rows, i);
      // Four columns are read from each row, so shorter rows are left out.
      if (itemCount(r) < 4) continue;
      auto num = [](const Variant& v) { return v.isEmptyOrNull() ? 0 : v.toInt32(); };
      nodes.push_back({num(item(r, 0)), num(item(r, 1)), item(r, 2), item(r, 3)});
    }
  }
  const Node* root = nullptr;
  for (const auto& n : nodes)
    if (n.id == groupId) root = &n;
  if (!root) return Variant();
  // A copy, because erasing from the vector below moves its elements and would leave the pointer
  // on another row.
  const Node rootCopy = *root;
  std::vector<Variant> out;
  // Walk from the last node to the first; a child is taken out and its own children are
  // collected at once (depth first). Ids already visited are skipped, so a cycle in the
  // table cannot loop.
  std::vector<int> visiting{rootCopy.id};
  // With rows 1 (root), 2 and 3 under 1, and 4 under 2, the result is 3, 2, 4 and then 1.
  std::function<void(int)> collect = [&](int parent) {
    for (int i = static_cast<int>(nodes.size()) - 1; i >= 0; --i) {
      if (i >= static_cast<int>(nodes.size())) continue;
      if (nodes[static_cast<size_t>(i)].parent != parent) continue;
      const Node n = nodes[static_cast<size_t>(i)];
      if (n.id == rootCopy.id || std::find(visiting.begin(), visiting.end(), n.id) != visiting.end()) continue;
      nodes.erase(nodes.begin() + i);
      out.push_back(Variant::arrayOf({Variant(static_cast<int32_t>(n.id)), n.name, n.number}));
      visiting.push_back(n.id);
      collect(n.id);
      // The recursion may have removed further rows, so the index is brought back within the
      // shortened list before the loop steps down.
      i = std::min(i, static_cast<int>(nodes.size()));
    }
  };
  collect(rootCopy.id);
  // The root goes last, and a group without children still gives one row.
  out.push_back(Variant::arrayOf({Variant(static_cast<int32_t>(rootCopy.id)), rootCopy.name, rootCopy.number}));
  return Variant::counted(std::move(out));
}

}  // namespace fis::app
