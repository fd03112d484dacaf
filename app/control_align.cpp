/*
 * Groups the marked descendants of a form by parent and gives each such parent one keeper. The
 * keeper lays its children out once at the start and again on each resize of the parent, which it
 * sees as an event filter. It is a child object of that parent, so Qt deletes the two together.
 */
#include "app/control_align.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <map>
#include <vector>

namespace app {
namespace {

constexpr char kAlignProperty[] = "align";

// Watches one parent and lays out its aligned children in creation order:
// top ones stacked downwards, bottom ones upwards, client ones in between.
class AlignKeeper : public QObject {
 public:
  explicit AlignKeeper(QWidget* parent) : QObject(parent), parent_(parent) {
    parent->installEventFilter(this);
  }

  void Add(QWidget* child) { children_.emplace_back(child); }

  void Arrange() {
    QRect rest = parent_->rect();
    // Each edge control takes its height off rest: in a parent 100 high, a top one of 20 and a
    // bottom one of 30 leave rows 20 to 69.
    for (const QPointer<QWidget>& child : children_) {
      if (child == nullptr) continue;
      const QString align = child->property(kAlignProperty).toString();
      const int h = child->height();
      if (align == "alTop") {
        child->setGeometry(rest.left(), rest.top(), rest.width(), h);
        rest.setTop(rest.top() + h);
      } else if (align == "alBottom") {
        child->setGeometry(rest.left(), rest.bottom() + 1 - h, rest.width(), h);
        rest.setBottom(rest.bottom() - h);
      }
    }
    // A second pass, because a client control created before an edge one must still get only what
    // all of them leave.
    for (const QPointer<QWidget>& child : children_) {
      if (child != nullptr && child->property(kAlignProperty).toString() == "alClient") {
        child->setGeometry(rest);
      }
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent_ && event->type() == QEvent::Resize) Arrange();
    return false;
  }

 private:
  QWidget* parent_;
  std::vector<QPointer<QWidget>> children_;
};

}  // namespace

void ApplyAlignment(QWidget* form) {
  std::map<QWidget*, AlignKeeper*> keepers;
  for (QWidget* child : form->findChildren<QWidget*>()) {
    if (!child->property(kAlignProperty).isValid()) continue;
    QWidget* parent = child->parentWidget();
    AlignKeeper*& keeper = keepers[parent];
    if (keeper == nullptr) keeper = new AlignKeeper(parent);
    keeper->Add(child);
  }
  for (const auto& [parent, keeper] : keepers) keeper->Arrange();
}

}  // namespace app
