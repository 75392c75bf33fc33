// The DuPont diagram: fixed captions with value labels named after their fields, operator signs
// between the nodes that make up a node, and connector lines between the levels.
#pragma once

#include <QWidget>
#include <map>
#include <string>
#include <vector>

class QLabel;
class QPainter;

namespace fis::analysis {

struct DupontNode {
  const char* field;
  const char* caption;
  int x, y;  // centre of the node's top edge
};
struct DupontLink {
  const char* parent;
  const char* sign;  // between the parts; "" for a column of parts added up
  std::vector<const char*> parts;
};
const std::vector<DupontNode>& DupontNodes();
const std::vector<DupontLink>& DupontLinks();

class TDupontDiagram : public QWidget {
 public:
  explicit TDupontDiagram(QWidget* parent = nullptr);
  // Every label shows its field's value (DupontLabelText); fields without a value are cleared.
  void setValues(const std::map<std::string, double>& values);
  void clearValues();
  QLabel* valueLabel(const std::string& field) const;

  // The boxes, lines and signs; with `texts` also the captions and values (a page or a picture
  // drawn without the labels).
  void paintDiagram(QPainter& p, bool texts) const;

  static constexpr int kNodeWidth = 96, kNodeHeight = 40, kWidth = 1010, kHeight = 700;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  const DupontNode* node(const std::string& field) const;
  std::map<std::string, QLabel*> labels_;
};

}  // namespace fis::analysis
