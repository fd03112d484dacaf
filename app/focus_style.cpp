/*
 * Shows the focus as a dotted rectangle on push buttons, radio buttons and tool buttons. The two
 * control methods let the base style paint first, then send PE_FrameFocusRect through proxy() to
 * drawPrimitive, which calls DrawDottedRect in place of the base drawing. Other elements are left
 * to the base style.
 */
#include "app/focus_style.h"

#include <QPainter>
#include <QPolygon>
#include <QStyleOption>

namespace app {

FocusStyle::FocusStyle() : QProxyStyle() {}

void FocusStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
  QProxyStyle::drawControl(element, option, painter, widget);
  SubElement focus_rect;
  switch (element) {
    case CE_PushButton:
      focus_rect = SE_PushButtonFocusRect;
      break;
    case CE_RadioButton:
      focus_rect = SE_RadioButtonFocusRect;
      break;
    default:
      return;
  }
  if (!(option->state & State_HasFocus)) return;
  QStyleOptionFocusRect focus;
  // Takes over the common part of the option, such as state and palette; the rectangle is replaced
  // next.
  focus.QStyleOption::operator=(*option);
  focus.rect = proxy()->subElementRect(focus_rect, option, widget);
  // Drawn a second time where the base style drew it already: the same dots.
  proxy()->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
}

void FocusStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const {
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  if (control != CC_ToolButton || !(option->state & State_HasFocus)) return;
  QStyleOptionFocusRect focus;
  focus.QStyleOption::operator=(*option);
  // The rectangle is worked out here from the whole button, not asked of subElementRect.
  focus.rect =
      option->rect.adjusted(kToolFocusInset, kToolFocusInset, -kToolFocusInset, -kToolFocusInset);
  proxy()->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
}

void FocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
  if (element != PE_FrameFocusRect) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  // The base style may draw nothing here unless the focus came by keyboard.
  DrawDottedRect(*painter, option->rect, option->palette.color(QPalette::WindowText));
}

QRect FocusStyle::subElementRect(SubElement element, const QStyleOption* option,
                                 const QWidget* widget) const {
  if (element == SE_PushButtonFocusRect) {
    return option->rect.adjusted(kButtonFocusInset, kButtonFocusInset, -kButtonFocusInset,
                                 -kButtonFocusInset);
  }
  return QProxyStyle::subElementRect(element, option, widget);
}

// Works from the rectangle's own corner, so drawing it twice hits the same pixels. A 4 by 3
// rectangle at (0, 0) gets dots at (0, 0), (2, 0), (0, 2), (2, 2) and (3, 1).
void DrawDottedRect(QPainter& painter, const QRect& rect, const QColor& colour) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  QPolygon dots;
  const QPoint origin = rect.topLeft();
  // One pixel in two along the outline, counted from the top left corner.
  const auto add = [&](int x, int y) {
    if ((x - origin.x() + y - origin.y()) % 2 == 0) dots << QPoint(x, y);
  };
  for (int x = rect.left(); x <= rect.right(); ++x) {
    add(x, rect.top());
    // In a rectangle one pixel high both rows are the same, and its dots are added once.
    if (rect.bottom() != rect.top()) add(x, rect.bottom());
  }
  // The corners belong to the rows above, so the sides leave them out.
  for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
    add(rect.left(), y);
    if (rect.right() != rect.left()) add(rect.right(), y);
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  // Width 0 makes a cosmetic pen, one device pixel wide whatever the painter's scale.
  painter.setPen(QPen(colour, 0));
  painter.drawPoints(dots);
  painter.restore();
}

}  // namespace app
