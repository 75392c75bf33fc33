// .xlsx into sheet models through liborcus with an import factory of our own; comments and
// wrap flags come from the zip parts directly.
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

#include <QDate>
#include <cmath>
#include <map>

#include "Workbook.h"
#include "ZipParts.h"

namespace fis::office {

namespace os = orcus::spreadsheet;
namespace oi = orcus::spreadsheet::iface;
using sheet::CellFormat;
using sheet::HAlign;
using sheet::SheetModel;
using sheet::VAlign;

namespace {

// Alpha is dropped and the colour comes out opaque: a=0, r=255, g=0, b=0 still gives a valid solid
// red. isValid() can then serve as the test for whether a colour was given at all.
QColor argb(os::color_elem_t a, os::color_elem_t r, os::color_elem_t g, os::color_elem_t b) {
  Q_UNUSED(a);
  return QColor(r, g, b);
}

// The defaults stand for "not given": a size of 0 and an invalid colour.
struct Font {
  QString name;
  double size = 0;
  bool bold = false, italic = false, underline = false;
  QColor color;
};

// font, fill and border are positions in the vectors of Styles, while numberFormat is a format id,
// the key of Styles::numberFormats. A default Xf therefore points at the first font, which
// readXlsx uses to learn the workbook's plain font and size.
struct Xf {
  size_t font = 0, fill = 0, border = 0, numberFormat = 0;
  HAlign h = HAlign::General;
  VAlign v = VAlign::Bottom;
};

// Each kind of style is collected in a pending member by its set_ calls; the commit_ call stores
// it, resets the pending member and returns the index by which later calls refer to it. An entry
// has to be stored even when it shows nothing, or the indexes after it would point at the wrong
// style. Setters with empty bodies drop what CellFormat is not given.
class Styles : public oi::import_styles {
 public:
  std::vector<Font> fonts;
  std::vector<QColor> fills;
  std::vector<sheet::Borders> borders;
  std::map<size_t, QString> numberFormats;  // by format id
  std::vector<Xf> xfs;

  void set_font_count(size_t) override {}
  void set_font_bold(bool b) override { font_.bold = b; }
  void set_font_italic(bool b) override { font_.italic = b; }
  void set_font_name(std::string_view s) override { font_.name = QString::fromUtf8(s.data(), s.size()); }
  void set_font_size(double p) override { font_.size = p; }
  void set_font_underline(os::underline_t e) override { font_.underline = e != os::underline_t::none; }
  void set_font_underline_width(os::underline_width_t) override {}
  void set_font_underline_mode(os::underline_mode_t) override {}
  // This call can only switch the underline on; a type of none leaves what set_font_underline
  // stored.
  void set_font_underline_type(os::underline_type_t t) override {
    if (t != os::underline_type_t::none) font_.underline = true;
  }
  void set_font_underline_color(os::color_elem_t, os::color_elem_t, os::color_elem_t, os::color_elem_t) override {}
  void set_font_color(os::color_elem_t a, os::color_elem_t r, os::color_elem_t g, os::color_elem_t b) override {
    font_.color = argb(a, r, g, b);
  }
  void set_strikethrough_style(os::strikethrough_style_t) override {}
  void set_strikethrough_type(os::strikethrough_type_t) override {}
  void set_strikethrough_width(os::strikethrough_width_t) override {}
  void set_strikethrough_text(os::strikethrough_text_t) override {}
  // Without the reset, bold or a colour would leak into the next font when no setter is called for
  // it there. The returned position is what set_xf_font receives, and it also indexes
  // underlineOfFont of the zip extras.
  size_t commit_font() override {
    fonts.push_back(font_);
    font_ = {};
    return fonts.size() - 1;
  }

  void set_fill_count(size_t) override {}
  void set_fill_pattern_type(os::fill_pattern_t fp) override { pattern_ = fp; }
  void set_fill_fg_color(os::color_elem_t a, os::color_elem_t r, os::color_elem_t g, os::color_elem_t b) override {
    fg_ = argb(a, r, g, b);
  }
  void set_fill_bg_color(os::color_elem_t a, os::color_elem_t r, os::color_elem_t g, os::color_elem_t b) override {
    bg_ = argb(a, r, g, b);
  }
  // In a solid fill the foreground colour is the one that covers the cell, so it comes first; for
  // other patterns the background colour is preferred as the single colour kept. With no pattern
  // the colour stays invalid, but the entry is still pushed so that positions hold.
  size_t commit_fill() override {
    QColor c;
    if (pattern_ == os::fill_pattern_t::solid) c = fg_.isValid() ? fg_ : bg_;
    else if (pattern_ != os::fill_pattern_t::none) c = bg_.isValid() ? bg_ : fg_;
    fills.push_back(c);
    pattern_ = os::fill_pattern_t::none;
    fg_ = bg_ = QColor();
    return fills.size() - 1;
  }

  void set_border_count(size_t) override {}
  // Line styles shrink to on or off, so thin and dashed borders both become true. Directions other
  // than the four sides, such as diagonals, are ignored.
  void set_border_style(os::border_direction_t dir, os::border_style_t style) override {
    const bool on = style != os::border_style_t::none && style != os::border_style_t::unknown;
    switch (dir) {
      case os::border_direction_t::left: border_.left = on; break;
      case os::border_direction_t::right: border_.right = on; break;
      case os::border_direction_t::top: border_.top = on; break;
      case os::border_direction_t::bottom: border_.bottom = on; break;
      default: break;
    }
  }
  void set_border_color(os::border_direction_t, os::color_elem_t, os::color_elem_t, os::color_elem_t,
                        os::color_elem_t) override {}
  void set_border_width(os::border_direction_t, double, orcus::length_unit_t) override {}
  size_t commit_border() override {
    borders.push_back(border_);
    border_ = {};
    return borders.size() - 1;
  }

  void set_cell_hidden(bool) override {}
  void set_cell_locked(bool) override {}
  void set_cell_print_content(bool) override {}
  void set_cell_formula_hidden(bool) override {}
  // Protection is not kept; the running count 0, 1, 2 still gives the caller a distinct index for
  // each commit.
  size_t commit_cell_protection() override { return protections_++; }

  void set_number_format_count(size_t) override {}
  void set_number_format_identifier(size_t id) override { formatId_ = id; }
  void set_number_format_code(std::string_view s) override { formatCode_ = QString::fromUtf8(s.data(), s.size()); }
  // The id is returned, not a position, because set_xf_number_format refers to formats by id. A
  // repeated id replaces the earlier code.
  size_t commit_number_format() override {
    numberFormats[formatId_] = formatCode_;
    formatCode_.clear();
    return formatId_;
  }

  void set_cell_xf_count(size_t) override {}
  void set_cell_style_xf_count(size_t) override {}
  void set_dxf_count(size_t) override {}
  // xf_ is shared by cell formats, style formats and differential formats, so each of their
  // commits must leave it empty for the next.
  void set_xf_font(size_t i) override { xf_.font = i; }
  void set_xf_fill(size_t i) override { xf_.fill = i; }
  void set_xf_border(size_t i) override { xf_.border = i; }
  void set_xf_protection(size_t) override {}
  void set_xf_number_format(size_t i) override { xf_.numberFormat = i; }
  void set_xf_style_xf(size_t) override {}
  void set_xf_apply_alignment(bool) override {}
  // Alignments the model is not given, such as justified, fall back to General.
  void set_xf_horizontal_alignment(os::hor_alignment_t a) override {
    switch (a) {
      case os::hor_alignment_t::left: xf_.h = HAlign::Left; break;
      case os::hor_alignment_t::center: xf_.h = HAlign::Center; break;
      case os::hor_alignment_t::right: xf_.h = HAlign::Right; break;
      default: xf_.h = HAlign::General; break;
    }
  }
  void set_xf_vertical_alignment(os::ver_alignment_t a) override {
    switch (a) {
      case os::ver_alignment_t::top: xf_.v = VAlign::Top; break;
      case os::ver_alignment_t::middle: xf_.v = VAlign::Center; break;
      default: xf_.v = VAlign::Bottom; break;
    }
  }
  // The position returned here is the xf number that Sheet::set_format gets for a cell. wrapOfXf
  // of the zip extras is read with the same number, so equal formats must not be merged.
  size_t commit_cell_xf() override {
    xfs.push_back(xf_);
    xf_ = {};
    return xfs.size() - 1;
  }
  // Style formats are counted but not stored. Clearing xf_ still matters: a centred style would
  // otherwise hand its alignment to the next cell format that sets none.
  size_t commit_cell_style_xf() override {
    xf_ = {};
    return styleXfs_++;
  }
  // Differential formats must stay out of xfs, whose positions belong to the cell formats.
  size_t commit_dxf() override {
    xf_ = {};
    return dxfs_++;
  }

  void set_cell_style_count(size_t) override {}
  void set_cell_style_name(std::string_view) override {}
  void set_cell_style_xf(size_t) override {}
  void set_cell_style_builtin(size_t) override {}
  void set_cell_style_parent_name(std::string_view) override {}
  size_t commit_cell_style() override { return cellStyles_++; }

  // A code defined in the file wins over the built-in one with the same id; either way the result
  // goes through fromFileNumberFormat.
  QString numberFormatOf(size_t id) const {
    auto it = numberFormats.find(id);
    return fromFileNumberFormat(it != numberFormats.end() ? it->second : builtinNumberFormat(static_cast<int>(id)));
  }

 private:
  Font font_;
  os::fill_pattern_t pattern_ = os::fill_pattern_t::none;
  QColor fg_, bg_;
  sheet::Borders border_;
  size_t formatId_ = 0;
  QString formatCode_;
  Xf xf_;
  size_t protections_ = 0, styleXfs_ = 0, dxfs_ = 0, cellStyles_ = 0;
};

// The position in items is the string id that cells refer to, so the strings have to be in place
// before Sheet::set_string looks them up.
class Strings : public oi::import_shared_strings {
 public:
  std::vector<QString> items;
  // Duplicates are kept, since merging two equal entries would shift the ids of those that follow.
  size_t append(std::string_view s) override {
    items.push_back(QString::fromUtf8(s.data(), s.size()));
    return items.size() - 1;
  }
  // Gives the position of the first equal item and appends only when there is none: with "a" and
  // "b" stored, adding "b" returns 1 and adding "c" returns 2.
  size_t add(std::string_view s) override {
    const QString q = QString::fromUtf8(s.data(), s.size());
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == q) return i;
    return append(s);
  }
  void set_segment_font(size_t) override {}
  void set_segment_bold(bool) override {}
  void set_segment_italic(bool) override {}
  void set_segment_font_name(std::string_view) override {}
  void set_segment_font_size(double) override {}
  void set_segment_font_color(os::color_elem_t, os::color_elem_t, os::color_elem_t, os::color_elem_t) override {}
  // The runs of a rich text are joined into one plain string: "Net " and "total" become "Net
  // total" at commit_segments.
  void append_segment(std::string_view s) override { segments_ += QString::fromUtf8(s.data(), s.size()); }
  size_t commit_segments() override {
    items.push_back(segments_);
    segments_.clear();
    return items.size() - 1;
  }

 private:
  QString segments_;
};

// Holds what the import reports for one sheet until parsing ends, because SheetModel takes its
// size at construction and the size is known only after all cells, formats and spans have been
// seen. Cell keys are {row, column}.
struct SheetContent {
  QString name;
  std::map<std::pair<int, int>, QString> texts;  // 1-based
  // The values are positions in Styles::xfs and are not checked here; readXlsx skips those out of
  // range.
  std::map<std::pair<int, int>, size_t> xfs;
  // Sizes in pixels, keyed by the 1-based column or row.
  std::map<int, int> widths, heights;
  // An entry may hold false, so finding a key does not yet mean hidden.
  std::map<int, bool> hiddenRows, hiddenColumns;
  std::vector<sheet::Span> spans;
};

// One object serves the formula cells of a sheet in turn: set_position starts a cell, the setters
// fill it and commit stores its text.
class Formula : public oi::import_formula {
 public:
  explicit Formula(SheetContent& s) : s_(s) {}
  void set_position(os::row_t row, os::col_t col) override {
    // The import counts from 0 and SheetContent from 1. The clearing is needed because the object
    // is reused: a formula without a cached result would otherwise show that of the cell before.
    row_ = row + 1, col_ = col + 1;
    formula_.clear(), result_.clear();
    hasResult_ = false;
  }
  void set_formula(os::formula_grammar_t, std::string_view f) override {
    formula_ = QString::fromUtf8(f.data(), f.size());
  }
  void set_shared_formula_index(size_t) override {}
  void set_result_string(std::string_view v) override {
    result_ = QString::fromUtf8(v.data(), v.size());
    hasResult_ = true;
  }
  void set_result_value(double v) override {
    result_ = numberText(v);
    hasResult_ = true;
  }
  void set_result_bool(bool v) override {
    result_ = v ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    hasResult_ = true;
  }
  // An empty result still counts as a result, so the cell shows nothing instead of its formula.
  void set_result_empty() override {
    result_.clear();
    hasResult_ = true;
  }
  // With the formula "A1+B1" and the result "ok" the cell gets "ok" and the formula is dropped;
  // with no result it gets "=A1+B1".
  void commit() override {
    // The cached result; a formula never calculated keeps its text.
    s_.texts[{row_, col_}] = hasResult_ ? result_ : (formula_.isEmpty() ? QString() : u'=' + formula_);
  }

 private:
  SheetContent& s_;
  int row_ = 0, col_ = 0;
  QString formula_, result_;
  bool hasResult_ = false;
};

// Converts to whole pixels at 96 to the inch. A column 10 digits wide gives 70, a row of 15 points
// gives 15 * 96 / 72 = 20, and 300 twips give 300 / 15 = 20.
int pixelsOf(double v, orcus::length_unit_t unit, bool width) {
  switch (unit) {
    case orcus::length_unit_t::xlsx_column_digit: return static_cast<int>(std::lround(v * 7));
    case orcus::length_unit_t::point: return static_cast<int>(std::lround(v * 96.0 / 72.0));
    case orcus::length_unit_t::pixel: return static_cast<int>(std::lround(v));
    case orcus::length_unit_t::twip: return static_cast<int>(std::lround(v / 15.0));
    case orcus::length_unit_t::inch: return static_cast<int>(std::lround(v * 96.0));
    case orcus::length_unit_t::centimeter: return static_cast<int>(std::lround(v * 96.0 / 2.54));
    case orcus::length_unit_t::millimeter: return static_cast<int>(std::lround(v * 96.0 / 25.4));
    // An unlisted unit is read as digits for a width and as points for a height, so 10 gives 70 or
    // 13.
    default: return width ? static_cast<int>(std::lround(v * 7)) : static_cast<int>(std::lround(v * 4.0 / 3.0));
  }
}

class Properties : public oi::import_sheet_properties {
 public:
  explicit Properties(SheetContent& s) : s_(s) {}
  void set_column_width(os::col_t col, double w, orcus::length_unit_t unit) override {
    s_.widths[col + 1] = pixelsOf(w, unit, true);
  }
  void set_column_hidden(os::col_t col, bool hidden) override { s_.hiddenColumns[col + 1] = hidden; }
  void set_row_height(os::row_t row, double h, orcus::length_unit_t unit) override {
    s_.heights[row + 1] = pixelsOf(h, unit, false);
  }
  void set_row_hidden(os::row_t row, bool hidden) override { s_.hiddenRows[row + 1] = hidden; }
  // Both ends of the range are included and count from 0, hence the added ones. B2:D3 arrives as
  // rows 1 to 2 and columns 1 to 3 and is stored as row 2, column 2, 2 rows, 3 columns.
  void set_merge_cell_range(const os::range_t& r) override {
    s_.spans.push_back({r.first.row + 1, r.first.column + 1, r.last.row - r.first.row + 1,
                        r.last.column - r.first.column + 1});
  }

 private:
  SheetContent& s_;
};

// props_ and formula_ refer to the content of this same object, so a Sheet must stay at one
// address; Factory keeps it behind a unique_ptr. The string table it refers to has to outlive it.
class Sheet : public oi::import_sheet {
 public:
  Sheet(const Strings& strings, QString name) : strings_(strings), props_(content), formula_(content) {
    content.name = std::move(name);
  }
  SheetContent content;

  oi::import_sheet_properties* get_sheet_properties() override { return &props_; }
  oi::import_formula* get_formula() override { return &formula_; }
  void set_auto(os::row_t row, os::col_t col, std::string_view s) override {
    content.texts[{row + 1, col + 1}] = QString::fromUtf8(s.data(), s.size());
  }
  // The id is resolved at once; one past the strings read so far gives an empty text.
  void set_string(os::row_t row, os::col_t col, os::string_id_t i) override {
    content.texts[{row + 1, col + 1}] = i < strings_.items.size() ? strings_.items[i] : QString();
  }
  void set_value(os::row_t row, os::col_t col, double v) override { content.texts[{row + 1, col + 1}] = numberText(v); }
  void set_bool(os::row_t row, os::col_t col, bool v) override {
    content.texts[{row + 1, col + 1}] = v ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  }
  // The time is added only when some part of it is not zero, and seconds lose their fraction:
  // 2024, 3, 5, 9, 7, 30.6 gives "2024-03-05 09:07:30", while midnight leaves "2024-03-05".
  void set_date_time(os::row_t row, os::col_t col, int y, int m, int d, int h, int mi, double s) override {
    QString t = QDate(y, m, d).toString(QStringLiteral("yyyy-MM-dd"));
    if (h || mi || s) t += QStringLiteral(" %1:%2:%3").arg(h, 2, 10, QChar('0')).arg(mi, 2, 10, QChar('0'))
                               .arg(static_cast<int>(s), 2, 10, QChar('0'));
    content.texts[{row + 1, col + 1}] = t;
  }
  void set_format(os::row_t row, os::col_t col, size_t xf) override { content.xfs[{row + 1, col + 1}] = xf; }
  void set_format(os::row_t r0, os::col_t c0, os::row_t r1, os::col_t c1, size_t xf) override {
    // Each formatted cell costs a map entry. A block of 1000 by 1000 still passes, but a single
    // whole column of 1048576 rows is dropped.
    if (static_cast<long>(r1 - r0 + 1) * (c1 - c0 + 1) > 1000000) return;  // whole-sheet styles
    for (os::row_t r = r0; r <= r1; ++r)
      for (os::col_t c = c0; c <= c1; ++c) set_format(r, c, xf);
  }
  // size counts the cells below the source: row 0 with size 2 fills the 1-based rows 2 and 3.
  // Texts are copied, formats are not. The iterator stays usable in the loop because inserting
  // into a std::map does not invalidate it.
  void fill_down_cells(os::row_t row, os::col_t col, os::row_t size) override {
    const auto it = content.texts.find({row + 1, col + 1});
    for (os::row_t r = 1; r <= size; ++r)
      content.texts[{row + 1 + r, col + 1}] = it == content.texts.end() ? QString() : it->second;
  }
  // The row and column limits of the xlsx format.
  os::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

 private:
  const Strings& strings_;
  Properties props_;
  Formula formula_;
};

class Settings : public oi::import_global_settings {
 public:
  void set_origin_date(int, int, int) override {}
  void set_default_formula_grammar(os::formula_grammar_t g) override { grammar_ = g; }
  os::formula_grammar_t get_default_formula_grammar() const override { return grammar_; }
  void set_character_set(orcus::character_set_t) override {}

 private:
  os::formula_grammar_t grammar_ = os::formula_grammar_t::xlsx;
};

// Cell addresses as merges and comments name them ("B2", "$A$1", "A1:D1").
class Resolver : public oi::import_reference_resolver {
 public:
  // A sheet prefix is cut off and the sheet number is given as 0, so "Sheet1!B2" and "B2" both
  // become {0, 1, 1}. parseCellName counts from 1, the import from 0.
  os::src_address_t resolve_address(std::string_view a) override {
    int row = 0, col = 0;
    const QString text = QString::fromUtf8(a.data(), a.size());
    if (!SheetModel::parseCellName(text.section(u'!', -1), row, col))
      throw std::runtime_error("bad cell address: " + text.toStdString());
    return {0, row - 1, col - 1};
  }
  os::src_range_t resolve_range(std::string_view r) override {
    const QString text = QString::fromUtf8(r.data(), r.size()).section(u'!', -1);
    const QStringList parts = text.split(u':');
    // A text without a colon serves as both ends, so "B2" is the range B2:B2. The byte arrays have
    // names because the string_views below only point into them.
    const QByteArray first = parts[0].toUtf8(), last = parts.value(1, parts[0]).toUtf8();
    return {resolve_address(std::string_view(first.constData(), first.size())),
            resolve_address(std::string_view(last.constData(), last.size()))};
  }
};

// Owns what the import fills and hands out plain pointers to it, so it must outlive the reader.
// strings is declared before sheets and so is destroyed after the sheets that refer to it.
class Factory : public oi::import_factory {
 public:
  Strings strings;
  Styles styles;
  Settings settings;
  Resolver resolver;
  std::vector<std::unique_ptr<Sheet>> sheets;

  oi::import_global_settings* get_global_settings() override { return &settings; }
  oi::import_shared_strings* get_shared_strings() override { return &strings; }
  oi::import_styles* get_styles() override { return &styles; }
  oi::import_reference_resolver* get_reference_resolver(os::formula_ref_context_t) override { return &resolver; }
  // The sheet number passed in is not used: position follows the order of the calls, and readXlsx
  // pairs it with the per-sheet lists of the zip extras. The returned pointer survives growth of
  // the vector.
  oi::import_sheet* append_sheet(os::sheet_t, std::string_view name) override {
    sheets.push_back(std::make_unique<Sheet>(strings, QString::fromUtf8(name.data(), name.size())));
    return sheets.back().get();
  }
  oi::import_sheet* get_sheet(std::string_view name) override {
    const QString n = QString::fromUtf8(name.data(), name.size());
    for (auto& s : sheets)
      if (s->content.name == n) return s.get();
    return nullptr;
  }
  oi::import_sheet* get_sheet(os::sheet_t i) override {
    return i >= 0 && i < static_cast<os::sheet_t>(sheets.size()) ? sheets[i].get() : nullptr;
  }
  void finalize() override {}
};

// Gathers the parts an Xf points at; an index past the end leaves that part at its CellFormat
// default. wrap is a parameter because Xf does not carry it.
CellFormat formatOf(const Styles& st, const Xf& xf, bool wrap) {
  CellFormat f;
  if (xf.font < st.fonts.size()) {
    const Font& font = st.fonts[xf.font];
    f.fontName = font.name;
    // Sizes become whole numbers with halves rounded up, so 10.5 gives 11.
    f.fontSize = static_cast<int>(std::lround(font.size));
    f.bold = font.bold, f.italic = font.italic, f.underline = font.underline;
    // Black is what a cell without a colour shows too.
    if (font.color.isValid() && font.color != QColor(Qt::black)) f.fontColor = font.color;
  }
  if (xf.fill < st.fills.size()) f.background = st.fills[xf.fill];
  if (xf.border < st.borders.size()) f.borders = st.borders[xf.border];
  f.numberFormat = st.numberFormatOf(xf.numberFormat);
  f.hAlign = xf.h;
  f.vAlign = xf.v;
  f.wrap = wrap;
  return f;
}

}  // namespace

// Works in stages: zip parts, then the import into the factory, then one model per sheet. For each
// sheet a first pass finds the size and a second fills the model, and the options must select the
// same things in both.
Workbook readXlsx(const QByteArray& original, const ReadOptions& options) {
  const ZipExtras extras = readZipExtras(original);  // raises for a damaged or foreign zip
  // Only the import needs the rewritten copy; readZipExtras resolves absolute targets itself.
  const QByteArray bytes = extras.absoluteTargets ? withRelativeTargets(original) : original;
  Factory factory;
  try {
    orcus::orcus_xlsx reader(&factory);
    reader.read_stream(std::string_view(bytes.constData(), bytes.size()));
  } catch (const std::exception& e) {
    throw OfficeError(std::string("Excel文件读不出 (the workbook cannot be read: ") + e.what() + ")");
  }
  // The formats every cell has unless it names another: those of the first font.
  const CellFormat plain = formatOf(factory.styles, Xf{}, false);
  Workbook book;
  for (size_t si = 0; si < factory.sheets.size(); ++si) {
    const SheetContent& c = factory.sheets[si]->content;
    // A sheet without content still becomes a model of one cell.
    int rows = 1, cols = 1;
    auto grow = [&](int r, int col) { rows = std::max(rows, r), cols = std::max(cols, col); };
    // A copy, so that the inline strings can be laid over it; where both have a cell, the one from
    // the zip wins.
    std::map<std::pair<int, int>, QString> texts = c.texts;
    if (si < extras.inlineStrings.size())
      for (const auto& [rc, t] : extras.inlineStrings[si]) texts[rc] = t;
    for (const auto& [rc, t] : texts) grow(rc.first, rc.second);
    if (options.formats)
      for (const auto& [rc, x] : c.xfs) grow(rc.first, rc.second);
    if (options.properties) {
      for (const auto& s : c.spans) grow(s.row + s.rowSpan - 1, s.column + s.columnSpan - 1);
      // Heights and widths can be stated far beyond the used cells, so they grow the sheet only up
      // to 65536 rows and 1024 columns.
      for (const auto& [r, h] : c.heights) grow(std::min(r, 65536), 1);
      for (const auto& [r, h] : c.hiddenRows)
        if (h) grow(r, 1);
      for (const auto& [col, w] : c.widths) grow(1, std::min(col, 1024));
      for (const auto& [col, h] : c.hiddenColumns)
        if (h) grow(1, std::min(col, 1024));
    }
    auto model = std::make_unique<SheetModel>(rows, cols);
    // Recalculation stays off while the texts go in, and the model is handed over with it still
    // off.
    model->setAutoRecalculate(false);
    for (const auto& [rc, t] : texts) model->setText(rc.first, rc.second, t);
    if (options.formats) {
      for (const auto& [rc, x] : c.xfs) {
        if (x >= factory.styles.xfs.size()) continue;
        const bool wrap = x < extras.wrapOfXf.size() && extras.wrapOfXf[x];
        CellFormat f = formatOf(factory.styles, factory.styles.xfs[x], wrap);
        const size_t font = factory.styles.xfs[x].font;
        // The zip can add an underline the import did not report, but does not take one away.
        if (font < extras.underlineOfFont.size() && extras.underlineOfFont[font]) f.underline = true;
        // Fonts and sizes equal to the workbook's default stay the sheet's.
        if (f.fontName == plain.fontName) f.fontName.clear();
        if (f.fontSize == plain.fontSize) f.fontSize = 0;
        model->setFormat(rc.first, rc.second, f);
      }
    }
    if (options.properties) {
      // Widths beyond the size found above are skipped: one for column 2000 grows the sheet to
      // 1024 at most and is applied only if something else reaches column 2000.
      for (const auto& [col, w] : c.widths)
        if (col <= cols) model->setColumnWidth(col, w);
      for (const auto& [r, h] : c.heights)
        if (r <= rows) model->setRowHeight(r, h);
      for (const auto& [r, h] : c.hiddenRows)
        if (h && r <= rows) model->setRowHidden(r, true);
      for (const auto& [col, h] : c.hiddenColumns)
        if (h && col <= cols) model->setColumnHidden(col, true);
      // Spans need no such check, since their last row and column were counted into the size.
      for (const auto& s : c.spans) model->mergeCells(s.row, s.column, s.rowSpan, s.columnSpan);
      if (si < extras.comments.size())
        for (const auto& [rc, t] : extras.comments[si]) model->setComment(rc.first, rc.second, t);
    }
    book.push_back({c.name, std::move(model)});
  }
  if (book.empty()) throw OfficeError("工作簿没有表 (the workbook holds no sheet)");
  return book;
}

}  // namespace fis::office
