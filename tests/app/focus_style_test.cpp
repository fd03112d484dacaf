// The focus cue: a control with the focus differs from one without by a
// dotted rectangle inside it, whether the focus came by keyboard or not.
#include "app/focus_style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <vector>

namespace app_test {
namespace {

QImage Grab(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The pixels in which two grabs of one control differ.
std::vector<QPoint> Differences(const QImage& a, const QImage& b) {
  std::vector<QPoint> points;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) points.emplace_back(x, y);
    }
  }
  return points;
}

QRect Bounds(const std::vector<QPoint>& points) {
  QRect bounds;
  for (const QPoint& p : points) bounds |= QRect(p, QSize(1, 1));
  return bounds;
}

struct Control {
  const char* name;
  std::function<QWidget*(QWidget*)> make;
  // Where the rectangle must lie, in the control's coordinates.
  std::function<QRect(QWidget&)> area;
  bool exact;  // the rectangle is the whole area
};

TEST(FocusStyleTest, FocusedControlShowsADottedRectangleInsideIt) {
  const Control kControls[] = {
      {"push button",
       [](QWidget* parent) {
         auto* button = new QPushButton("Spustiť", parent);
         button->setFixedSize(75, 25);
         return button;
       },
       // Exactly inset from the button's edges.
       [](QWidget& w) {
         return w.rect().adjusted(app::kButtonFocusInset, app::kButtonFocusInset,
                                  -app::kButtonFocusInset, -app::kButtonFocusInset);
       },
       true},
      {"radio button", [](QWidget* parent) { return new QRadioButton("Na harddisk", parent); },
       // Around the label: right of the round indicator.
       [](QWidget& w) {
         QStyleOptionButton option;
         option.initFrom(&w);
         const QRect indicator =
             w.style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, &w);
         return QRect(QPoint(indicator.right() + 1, 0), w.rect().bottomRight());
       },
       false},
      {"tool button",
       [](QWidget* parent) {
         auto* button = new QToolButton(parent);
         button->setText("...");
         button->setFixedSize(25, 21);
         return button;
       },
       [](QWidget& w) {
         return w.rect().adjusted(app::kToolFocusInset, app::kToolFocusInset, -app::kToolFocusInset,
                                  -app::kToolFocusInset);
       },
       true},
  };
  for (const Control& c : kControls) {
    SCOPED_TRACE(c.name);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QWidget* control = c.make(&window);
    control->setFocusPolicy(Qt::StrongFocus);
    // Takes the focus away from the control.
    auto* other = new QPushButton("Iný", &window);
    layout->addWidget(control);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    other->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_FALSE(control->hasFocus());
    const QImage without = Grab(*control);
    // Not by keyboard: the cue shows all the same.
    control->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(control->hasFocus());
    const QImage with = Grab(*control);

    const std::vector<QPoint> differ = Differences(without, with);
    ASSERT_FALSE(differ.empty());
    const QRect bounds = Bounds(differ);
    ASSERT_GE(bounds.width(), 3);
    ASSERT_GE(bounds.height(), 3);
    EXPECT_TRUE(c.area(*control).contains(bounds))
        << bounds.x() << "," << bounds.y() << " " << bounds.width() << "x" << bounds.height();
    if (c.exact) {
      EXPECT_EQ(bounds, c.area(*control));
    }
    // Only the outline changed, and on it every other pixel: a 1-pixel
    // dotted rectangle.
    for (const QPoint& p : differ) {
      const bool on_outline = p.x() == bounds.left() || p.x() == bounds.right() ||
                              p.y() == bounds.top() || p.y() == bounds.bottom();
      ASSERT_TRUE(on_outline) << p.x() << "," << p.y();
      EXPECT_EQ((p.x() - bounds.left() + p.y() - bounds.top()) % 2, 0) << p.x() << "," << p.y();
    }
    // Every dot of the top and left edge is there.
    for (int x = bounds.left(); x <= bounds.right(); x += 2) {
      EXPECT_NE(without.pixel(x, bounds.top()), with.pixel(x, bounds.top())) << x;
    }
    for (int y = bounds.top(); y <= bounds.bottom(); y += 2) {
      EXPECT_NE(without.pixel(bounds.left(), y), with.pixel(bounds.left(), y)) << y;
    }
  }
}

TEST(FocusStyleTest, DottedRectangleIsEveryOtherPixelOfTheOutline) {
  QImage image(12, 8, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  app::DrawDottedRect(painter, QRect(2, 1, 7, 5), Qt::black);
  painter.end();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const bool outline =
          x >= 2 && x <= 8 && y >= 1 && y <= 5 && (x == 2 || x == 8 || y == 1 || y == 5);
      const bool dot = outline && (x - 2 + y - 1) % 2 == 0;
      EXPECT_EQ(image.pixel(x, y) == QColor(Qt::black).rgb(), dot) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace app_test
