// fiscana-fuzz-seeds SOURCE_DIR: writes the binary seed files of the fuzz targets with the
// project's own writers (codec, packets, dataset files, frames, engine files, ini files, the
// class registry) into each target's seeds/ folder. Run it again after a format changes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ClientDataSet.h"
#include "DataPacket.h"
#include "DeltaPacket.h"
#include "IniFile.h"
#include "ServerObjects.h"
#include "VariantCodec.h"
#include "Wire.h"
#include "crypto/AlgorithmRegistry.h"
#include "storage/DatabaseCreator.h"
#include "table/SmartDatabase.h"
#include "table/SmartTable.h"

namespace fs = std::filesystem;
using namespace fis;
using com::Variant;
using dataset::FieldType;

namespace {

// The folder that put() writes under. main sets it before each group of seeds, so a generator
// called with the wrong root puts its files in another module's folder.
fs::path root;

// Writes root/target/seeds/name, making the folders when needed and replacing a seed of the same
// name, so the program can be run again over its own output.
void put(const std::string& target, const std::string& name, const com::Bytes& b) {
  fs::path dir = root / target / "seeds";
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
void putText(const std::string& target, const std::string& name, const std::string& s) {
  put(target, name, com::Bytes(s.begin(), s.end()));
}

// The sample table for the packet, dataset and frame seeds. Values are matched to fields by
// position, so a new field needs a value in both rows here and in the appendRecord call of
// packetSeeds. The first row fills every column; the second leaves all but the first two null.
dataset::DataPacket accounts() {
  dataset::DataPacket p;
  p.fields = {{.name = "FID", .type = FieldType::Integer, .inKey = true},
              {.name = "FName", .type = FieldType::String, .size = 40},
              {.name = "FAmount", .type = FieldType::Float},
              {.name = "FMoney", .type = FieldType::Currency},
              {.name = "FDay", .type = FieldType::DateTime},
              {.name = "FNote", .type = FieldType::Memo},
              {.name = "FPic", .type = FieldType::Blob}};
  p.rows.push_back({Variant(1), Variant("库存现金"), Variant(10.5), Variant(com::Currency{120000}),
                    Variant::fromDate(45291.5), Variant("note"), Variant(com::Bytes{1, 2, 3})});
  p.rows.push_back({Variant(2), Variant("bank"), Variant::null(), Variant::null(), Variant::null(), Variant::null(),
                    Variant::null()});
  return p;
}

void variantSeeds() {
  // One value of each kind, ending with an array nested in an array. Files are named by position,
  // value0 to value10, so inserting a value in the middle shifts the later names; add new ones at
  // the end.
  const Variant values[] = {
      Variant(), Variant::null(), Variant(true), Variant(int32_t{-5}), Variant(int64_t{1} << 40), Variant(2.5),
      Variant(com::Currency{12345}), Variant::fromDate(45000.5), Variant("资产"), Variant(com::Bytes{0, 255}),
      Variant::counted({Variant(1), Variant("two"), Variant::arrayOf({Variant(3)}, 5)}),
  };
  int i = 0;
  for (const Variant& v : values) put("variant_codec", "value" + std::to_string(i++), com::VariantCodec::encode(v));
}

void packetSeeds() {
  dataset::DataPacket p = accounts();
  put("data_packet", "rows", p.encode());
  dataset::DataPacket empty;
  // Fields without rows, to cover a packet that stops after its field list.
  empty.fields = p.fields;
  put("data_packet", "no-rows", empty.encode());

  // Leaves one change of each kind in the log: row 1 is edited, row 3 appended and row 2 deleted.
  dataset::ClientDataSet ds;
  ds.loadFromPacket(accounts());
  ds.first();
  ds.edit();
  ds.fieldByName("FName").setValue(Variant("renamed"));
  ds.post();
  ds.appendRecord({Variant(3), Variant("new"), Variant(1.0), Variant(), Variant(), Variant(), Variant()});
  // last() stands on the new row 3 and prior() steps back to row 2, which is the one deleted.
  ds.last();
  ds.prior();
  ds.deleteRecord();
  put("data_packet", "with-changes", ds.toPacket().encode());
  put("delta_packet", "changes", dataset::DeltaPacket::fromVariant(ds.delta()).encode());
  std::ostringstream file;
  ds.saveToStream(file);
  putText("dataset_file", "with-changes.cds", file.str());
  // Must come after the seeds with changes are written, because merging folds the log into the
  // data. The same dataset then gives the plain file.
  ds.mergeChangeLog();
  std::ostringstream plain;
  ds.saveToStream(plain);
  putText("dataset_file", "plain.cds", plain.str());
}

// Puts a 32-bit length before the payload. The length does not count itself, so a payload of 10
// bytes makes a frame of 14.
com::Bytes frame(const com::Bytes& payload) {
  com::Bytes out;
  com::ByteWriter w(out);
  w.u32(static_cast<uint32_t>(payload.size()));
  w.raw(payload.data(), payload.size());
  return out;
}

void frameSeeds() {
  using remote::Request;
  // Builds a complete framed request; the session stays empty unless a caller passes one.
  auto req = [](std::string method, com::VariantList args, std::string session = "") {
    Request r;
    r.method = std::move(method);
    r.args = std::move(args);
    r.session = std::move(session);
    return frame(remote::encodeRequest(r));
  };
  const com::Bytes login = req("UserLogin", {Variant("TOKEN"), Variant::counted({Variant("ADMIN"), Variant("pw")}), Variant()});
  put("wire_frame", "login", login);
  put("wire_frame", "config", req("GetDBConfig", {Variant("/x/")}));
  // Puts the login frame and another frame back to back in one seed, so that the second call
  // follows a login in the same input.
  auto then = [&](const com::Bytes& next) {
    com::Bytes b = login;
    b.insert(b.end(), next.begin(), next.end());
    return b;
  };
  // A real delta from deleting the first sample row, so AlterMultiData gets a well-formed change
  // to work on.
  const Variant delta = dataset::DeltaPacket::fromVariant([] {
    dataset::ClientDataSet ds;
    ds.loadFromPacket(accounts());
    ds.first();
    ds.deleteRecord();
    return ds.delta();
  }()).toVariant();
  put("wire_frame", "login-alter", then(req("AlterMultiData", {Variant("TOKEN"),
      Variant::counted({Variant::arrayOf({delta, Variant("T_ITEM"), Variant("FID"), Variant("")})})})));
  put("wire_frame", "login-multisql", then(req("ExecMultiSQL", {Variant("TOKEN"),
      Variant::counted({Variant("delete from T_ITEM"), Variant("insert into T_ITEM (FID) values (1)")})})));
  put("wire_frame", "login-trans", then(req("SetManualTrans", {Variant("TOKEN"), Variant(0)})));
  put("wire_frame", "login-data", then(req("GetDataBySQL", {Variant("TOKEN"), Variant("select * from T_ITEM"), Variant(-1)})));
  put("wire_frame", "srvtime", req("GetSrvTime", {Variant(""), Variant(-1)}));
  // The seeds above are requests; this one covers the reply form, with a whole table as its
  // result.
  remote::Reply rep;
  rep.result = accounts().toVariant();
  rep.args = {Variant("TOKEN")};
  put("wire_frame", "reply", frame(remote::encodeReply(rep)));
}

void engineSeeds() {
  // The algorithms must be registered before the encrypted pass names a codec and a cipher.
  engine::registerStandardAlgorithms(true);
  const std::string schema =
      "table People\n  field FID autoinc\n  field FName string 20\n  field FState integer\n"
      "  field FAmount float\n  field FDay date\n  field FNote memo\n  index byName FName caseinsensitive\n";
  // The process id keeps two runs at the same time out of each other's files.
  fs::path tmp = fs::temp_directory_path() / ("fiscana-seeds-" + std::to_string(::getpid()));
  fs::create_directories(tmp);
  // The same table is written twice, once with the default options and once compressed and
  // encrypted, so both file forms get a seed.
  for (bool encrypted : {false, true}) {
    engine::CreateOptions opt;
    if (encrypted) {
      opt.compression = engine::kZipName;
      opt.encryption = engine::kGostName;
      opt.password = FISCANA_CATALOGUE_PASSWORD;
    }
    const std::string path = (tmp / (encrypted ? "enc.dat" : "plain.dat")).string();
    engine::createDatabaseFile(path, engine::parseSchemaText(schema), opt);
    {
      engine::TSmartDatabase db;
      // Each pass uses its own database name, and the table below finds its database through that
      // name.
      db.setDatabaseName(encrypted ? "SeedEnc" : "SeedPlain");
      db.setFileName(path);
      db.setKeepConnection(true);
      if (encrypted) db.setPassword(FISCANA_CATALOGUE_PASSWORD);
      db.open();
      engine::TSmartTable t;
      t.setDatabaseName(db.databaseName());
      t.setTableName("People");
      t.open();
      for (int i = 0; i < 3; ++i) {
        t.append();
        t.fieldByName("FName").setValue(Variant("name " + std::to_string(i)));
        t.fieldByName("FState").setValue(Variant(i));
        t.fieldByName("FAmount").setValue(Variant(i * 1.5));
        // The memo lengths are 0, 40 and 80, so an empty memo is among them. FID is left to the
        // autoinc field and FDay stays unset.
        t.fieldByName("FNote").setValue(Variant(std::string(40 * i, 'n')));
        t.post();
      }
      // The table is closed before the database it belongs to.
      t.close();
      db.close();
    }
    // The database and table objects went out of scope above, so the file is read back only after
    // both are closed.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    putText("engine_file", encrypted ? "encrypted.dat" : "plain.dat", bytes);
  }
  fs::remove_all(tmp);
}

void iniSeeds() {
  text::IniFile ini;
  ini.writeString("Client", "User", "ADMIN");
  ini.writeString("Client", "Host", "127.0.0.1");
  ini.writeInteger("Client", "ConPort", 211);
  ini.writeInteger("Client", "Remote", 1);
  // A section and key outside ASCII, so the seed also covers names with multi-byte characters.
  ini.writeString("帐套", "名称", "演示账套");
  ini.writeBool("Other", "Flag", true);
  putText("ini_file", "client.ini", ini.toText());
}

void registrySeeds() {
  fs::path tmp = fs::temp_directory_path() / ("fiscana-seeds-reg-" + std::to_string(::getpid()));
  fs::create_directories(tmp);
  const std::string reg = (tmp / "classes.reg").string();
  ::setenv("FISCANA_REGISTRY", reg.c_str(), 1);
  // FISCANA_REGISTRY points at the temporary file by now. It has to be set before the first add,
  // or the entries would not land in the file read back below.
  com::ClassRegistry::add("Hallex.coDspCore", "/opt/fiscana/bin/Hallex.so");
  com::ClassRegistry::add("Sandrel.CntCore", "/opt/fiscana/bin/Sandrel.so");
  com::ClassRegistry::add("Pellow.CoChart", "/opt/fiscana/bin/Pellow.so");
  std::ifstream in(reg, std::ios::binary);
  putText("class_registry", "classes.reg", std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  fs::remove_all(tmp);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fiscana-fuzz-seeds SOURCE_DIR\n");
    return 2;
  }
  const fs::path src = argv[1];
  try {
    // Each root serves the generators up to the next assignment: both of these write below
    // platform/com/fuzz, and packetSeeds alone fills three target folders below its own.
    root = src / "platform/com/fuzz";
    variantSeeds();
    registrySeeds();
    root = src / "platform/dataset/fuzz";
    packetSeeds();
    root = src / "remote/fuzz";
    frameSeeds();
    root = src / "engine/fuzz";
    engineSeeds();
    root = src / "platform/text/fuzz";
    iniSeeds();
  } catch (const std::exception& e) {
    // The first failure ends the run. Seeds written before it stay on disk, so the folders may
    // then hold a mix of new and old files.
    std::fprintf(stderr, "fiscana-fuzz-seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
