/*
 * Lays out and draws the DuPont tree from two constant tables, one of nodes with their positions
 * and one of links with their operator signs. The constructor makes a caption label and a value
 * label for each node, and setValues later fills the value labels. On screen paintEvent draws
 * boxes and connectors beneath those labels. For a page the caller runs paintDiagram with texts,
 * which takes the numbers from the same value labels, so they must be filled first.
 */
#include "DupontDiagram.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

#include "DupontFigures.h"

namespace fis::analysis {

namespace {
constexpr int kLeafStep = 44;  // a column of parts, one under the other
// Top edges of the six levels, 90 apart; a box is 40 high, which leaves 50 for the connectors. The
// last entry is the base of the part columns, which start 30 higher, at 430.
constexpr int kLevel[] = {10, 100, 190, 280, 370, 460};
}  // namespace

// Built once, on the first call: 19 nodes a to s placed by hand, then 26 parts placed under their
// parents, 45 in all. Pointers into the table stay valid because it does not change afterwards.
const std::vector<DupontNode>& DupontNodes() {
  static const std::vector<DupontNode> nodes = [] {
    std::vector<DupontNode> n = {
        {"a", "净资产收益率", 505, kLevel[0]},
        {"b", "总资产净利率", 290, kLevel[1]}, {"c", "股东权益比率", 780, kLevel[1]},
        {"d", "总收入净利率", 170, kLevel[2]}, {"e", "总资产周转率", 430, kLevel[2]},
        {"f", "1", 690, kLevel[2]},            {"g", "资产负债率", 880, kLevel[2]},
        {"h", "净利润", 122, kLevel[3]},       {"i", "总收入", 250, kLevel[3]},
        {"j", "总收入", 370, kLevel[3]},       {"k", "总资产", 490, kLevel[3]},
        {"m", "负债", 820, kLevel[3]},         {"l", "总资产", 940, kLevel[3]},
        {"n", "总收入", 62, kLevel[4]},        {"o", "总费用", 182, kLevel[4]},
        {"p", "流动资产", 430, kLevel[4]},     {"q", "长期资产", 550, kLevel[4]},
        {"r", "流动负债", 760, kLevel[4]},     {"s", "长期负债", 880, kLevel[4]},
    };
    const struct {
      const char* parent;
      std::vector<const char*> captions;
    } columns[] = {
        {"n", {"主营业务收入", "其它业务利润", "投资收益", "补贴收入", "营业外收入", "当前年度损益调整"}},
        {"o", {"主营业务成本", "主营业务税金及附加", "期间费用", "营业外支出", "所得税", "少数股东权益"}},
        {"p", {"货币资金", "应收预付款", "存货", "短期投资", "其它流动资产"}},
        {"q", {"长期投资", "固定资产", "无形资产", "其它长期投资"}},
        {"r", {"短期借款", "应付预收", "其它流动负债"}},
        {"s", {"长期借款", "其他长期负债"}},
    };
    static std::vector<std::string> names;  // the fields n1 .. s2, kept for the nodes' pointers
    // The nodes keep c_str() pointers into these strings. A reallocation would move the strings,
    // and short ones hold their characters inside the object, so the pointers would dangle. 26
    // names are added; raise the reserve before the columns outgrow 32.
    names.reserve(32);
    for (const auto& col : columns) {
      int x = 0;
      // The x is copied out before parts are appended, since push_back may move the nodes of n.
      for (const auto& p : n)
        if (std::string(p.field) == col.parent) x = p.x;
      for (size_t i = 0; i < col.captions.size(); ++i) {
        names.push_back(std::string(col.parent) + std::to_string(i + 1));
        // Part i sits at 430 + 44 * i: n1 at 430, n3 at 518 and n6 at 650. The bottom of n6 is
        // then 690, just inside the widget's height of 700.
        n.push_back({names.back().c_str(), col.captions[i], x, kLevel[5] + static_cast<int>(i) * kLeafStep - 30});
      }
    }
    return n;
  }();
  return nodes;
}

// The order of the parts matters to paintDiagram: with a sign, the first is the left end and the
// last the right end; in a column, the last is the lowest. That is why g lists m before l. Every
// field named here must also be in DupontNodes, because the parts are looked up and used without a
// null check.
const std::vector<DupontLink>& DupontLinks() {
  static const std::vector<DupontLink> links = {
      {"a", "÷", {"b", "c"}}, {"b", "×", {"d", "e"}}, {"c", "－", {"f", "g"}}, {"d", "÷", {"h", "i"}},
      {"e", "÷", {"j", "k"}}, {"g", "÷", {"m", "l"}}, {"h", "－", {"n", "o"}}, {"k", "+", {"p", "q"}},
      {"m", "+", {"r", "s"}},
      {"n", "", {"n1", "n2", "n3", "n4", "n5", "n6"}}, {"o", "", {"o1", "o2", "o3", "o4", "o5", "o6"}},
      {"p", "", {"p1", "p2", "p3", "p4", "p5"}},       {"q", "", {"q1", "q2", "q3", "q4"}},
      {"r", "", {"r1", "r2", "r3"}},                   {"s", "", {"s1", "s2"}},
  };
  return links;
}

TDupontDiagram::TDupontDiagram(QWidget* parent) : QWidget(parent) {
  setObjectName("DupontDiagram");
  // Node positions are absolute pixels, so the widget does not resize with its surroundings.
  setFixedSize(kWidth, kHeight);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  for (const auto& n : DupontNodes()) {
    auto* caption = new QLabel(QString::fromUtf8(n.caption), this);
    caption->setObjectName(QString("Caption_") + n.field);
    caption->setAlignment(Qt::AlignCenter);
    // A long caption gets a smaller font rather than being cut.
    QFont f = caption->font();
    // Half a point is taken off at a time until the text fits into 92 pixels or the size is down
    // to 6 points. A font sized in pixels reports a point size of -1 and is left as it is.
    while (QFontMetrics(f).horizontalAdvance(caption->text()) > kNodeWidth - 4 && f.pointSizeF() > 6)
      f.setPointSizeF(f.pointSizeF() - 0.5);
    caption->setFont(f);
    caption->setGeometry(n.x - kNodeWidth / 2, n.y + 1, kNodeWidth, kNodeHeight / 2 - 1);
    auto* value = new QLabel(this);
    value->setObjectName(n.field);
    value->setAlignment(Qt::AlignCenter);
    value->setStyleSheet("color: #000080;");
    value->setGeometry(n.x - kNodeWidth / 2, n.y + kNodeHeight / 2, kNodeWidth, kNodeHeight / 2 - 1);
    // The widget owns the label as its parent; the map only finds it again by field.
    labels_[n.field] = value;
  }
}

const DupontNode* TDupontDiagram::node(const std::string& field) const {
  for (const auto& n : DupontNodes())
    if (field == n.field) return &n;
  return nullptr;
}

QLabel* TDupontDiagram::valueLabel(const std::string& field) const {
  const auto it = labels_.find(field);
  return it == labels_.end() ? nullptr : it->second;
}

// Goes through the labels and not through the values, so a field that is absent from the map loses
// its old text, and a key without a label is ignored.
void TDupontDiagram::setValues(const std::map<std::string, double>& values) {
  for (auto& [field, label] : labels_) {
    const auto it = values.find(field);
    label->setText(it == values.end() ? QString() : QString::fromStdString(DupontLabelText(field, it->second)));
  }
}

void TDupontDiagram::clearValues() { setValues({}); }

void TDupontDiagram::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The child labels paint the captions and values themselves; drawing the texts here too would
  // double them.
  paintDiagram(p, false);
}

// Works in the widget's own pixels, 1010 by 700; a caller with another target size scales the
// painter beforehand, as paintPage does.
void TDupontDiagram::paintDiagram(QPainter& p, bool texts) const {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
  for (const auto& n : DupontNodes()) {
    p.setBrush(QColor(0xF4, 0xF8, 0xFF));
    p.drawRect(n.x - kNodeWidth / 2, n.y, kNodeWidth, kNodeHeight);
    p.drawLine(n.x - kNodeWidth / 2, n.y + kNodeHeight / 2, n.x + kNodeWidth / 2, n.y + kNodeHeight / 2);
    if (!texts) continue;
    p.drawText(QRect(n.x - kNodeWidth / 2, n.y, kNodeWidth, kNodeHeight / 2), Qt::AlignCenter, QString::fromUtf8(n.caption));
    // Keeps the blue pen to the value; the next box and the connectors need the grey one again.
    p.save();
    p.setPen(QColor(0, 0, 0x80));
    p.drawText(QRect(n.x - kNodeWidth / 2, n.y + kNodeHeight / 2, kNodeWidth, kNodeHeight / 2), Qt::AlignCenter,
               labels_.at(n.field)->text());
    p.restore();
  }
  QFont signFont = p.font();
  // A QFont has either a pixel size or a point size, and the other one reads -1. The printed page
  // sets 12 pixels, so its signs get 16.
  if (signFont.pixelSize() > 0) signFont.setPixelSize(signFont.pixelSize() + 4);
  else signFont.setPointSize(signFont.pointSize() + 3);
  signFont.setBold(true);
  for (const auto& l : DupontLinks()) {
    const DupontNode* top = node(l.parent);
    if (!top) continue;
    const int bottom = top->y + kNodeHeight;
    if (*l.sign == 0) {  // a column of parts: a rail on the left of the column
      // The rail runs 4 pixels left of the boxes. For n, centred at 62, the left edge is 14 and
      // the rail is at 10; it goes from the middle of n at 390 down to the middle of n6 at 670.
      const int rail = top->x - kNodeWidth / 2 - 4;
      const DupontNode* last = node(l.parts.back());
      p.drawLine(top->x - kNodeWidth / 2, bottom - kNodeHeight / 2, rail, bottom - kNodeHeight / 2);
      p.drawLine(rail, bottom - kNodeHeight / 2, rail, last->y + kNodeHeight / 2);
      for (const char* part : l.parts) {
        const DupontNode* c = node(part);
        p.drawLine(rail, c->y + kNodeHeight / 2, c->x - kNodeWidth / 2, c->y + kNodeHeight / 2);
      }
      continue;
    }
    const DupontNode* left = node(l.parts.front());
    const DupontNode* right = node(l.parts.back());
    // The crossbar lies halfway between the levels: for a, the bottom is 50 and the parts start at
    // 100, so it is drawn at 75.
    const int mid = (bottom + left->y) / 2;
    p.drawLine(top->x, bottom, top->x, mid);
    p.drawLine(left->x, mid, right->x, mid);
    for (const char* part : l.parts) {
      const DupontNode* c = node(part);
      p.drawLine(c->x, mid, c->x, c->y);
    }
    p.save();
    p.setFont(signFont);
    // The sign stands between the two boxes, level with them. Under h the boxes of n and o end at
    // 110 and begin at 134, which is exactly the 24 pixels of this rectangle.
    const QRect signBox((left->x + right->x) / 2 - 12, left->y + 4, 24, kNodeHeight - 8);
    p.drawText(signBox, Qt::AlignCenter, QString::fromUtf8(l.sign));
    p.restore();
  }
}

}  // namespace fis::analysis
