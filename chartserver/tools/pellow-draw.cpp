// pellow-draw INPUT OUT.png: draws the chart a data packet file (or a CSV file of the same
// columns) describes, through the chart object and the clipboard, and saves it as PNG so
// that a person can judge it.
#include <QImage>
#include <QString>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "ClipboardService.h"
#include "CoChart.h"
#include "CsvRows.h"
#include "DataPacket.h"
#include "GuiApplication.h"
#include "Strings.h"

namespace {

// Draws one chart by the route a script takes, ReDraw by name on a chart object, and saves what
// lands on the clipboard. main reads the input file, sends a .csv through parseCsv and
// packetFromCsv, and passes any other file on as packet bytes unchanged. The exit code is 0 for a
// saved picture, 2 for a wrong number of arguments and 1 for every failure reported after that.
const char* const kUsage =
    "usage: pellow-draw PACKET_OR_CSV OUT.png\n"
    "  PACKET_OR_CSV  a data packet file, or a .csv file whose header names the chart columns\n"
    "                 (FChartType, FlabelVisible, FseriesNo, Flabel, FxSeriesContent, fResult,\n"
    "                 Fmark, FmarkType, FxSeriesType, Fxh, Fcxh)\n";

// Binary mode keeps packet bytes from being changed by line-end translation. An empty file gives
// an empty string, not an error.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every column becomes a text field of size 255, the numeric ones such as fResult included.
// parseCsv has already refused rows of another width than the header, so each value lines up with
// its field.
fis::com::Bytes packetFromCsv(const std::string& text) {
  fis::pellow::CsvTable t = fis::pellow::parseCsv(text);
  fis::dataset::DataPacket p;
  for (const auto& n : t.names) p.fields.push_back({.name = n, .type = fis::dataset::FieldType::String, .size = 255});
  for (const auto& r : t.rows) p.rows.emplace_back(r.begin(), r.end());
  return p.encode();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string input = argv[1], output = argv[2];
  try {
    fis::pellow::ensureGuiApplication();
    std::string content = readFile(input);
    // The extension alone decides, in any case: "A.CSV" is read as CSV, and the content is not
    // looked at.
    fis::com::Bytes packet = fis::text::lowerAscii(input).ends_with(".csv")
                                 ? packetFromCsv(content)
                                 : fis::com::Bytes(content.begin(), content.end());
    // Without this, a picture already on the clipboard could be saved as the result of this run.
    fis::pellow::ClipboardService::clear();
    fis::com::DispatchPtr chart = fis::pellow::createCoChart();
    // ReDraw answers through its second argument, so the list is kept in a variable and read after
    // the call: 1 means drawn.
    fis::com::VariantList args{fis::com::Variant(packet), fis::com::Variant(int32_t{0})};
    chart->invoke("ReDraw", args);
    if (args[1].toInt32() != 1) {
      std::fprintf(stderr, "pellow-draw: %s: not a chart kind that is drawn (FChartType of the first row)\n",
                   input.c_str());
      return 1;
    }
    QImage picture = fis::pellow::ClipboardService::image();
    if (picture.isNull() || !picture.save(QString::fromStdString(output), "PNG")) {
      std::fprintf(stderr, "pellow-draw: cannot write %s\n", output.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pellow-draw: %s\n", e.what());
    return 1;
  }
  return 0;
}
