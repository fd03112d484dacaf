// The style of the program's windows: the platform's own, with the dotted
// focus rectangle of the Windows look on every control that takes the focus
// by keyboard (push buttons, radio buttons around their label, tool buttons,
// page tabs), drawn whether the focus came by keyboard or not, so that a
// keyboard user always sees where Space will go. Line edits keep their own
// cue (the caret and the highlighted frame).
#ifndef VASTOR_APP_FOCUS_STYLE_H_
#define VASTOR_APP_FOCUS_STYLE_H_

#include <QColor>
#include <QProxyStyle>
#include <QRect>

class QPainter;

namespace app {

// Inset of a push button's focus rectangle from the button's edges.
inline constexpr int kButtonFocusInset = 4;
// The same of a tool button, smaller than most push buttons.
inline constexpr int kToolFocusInset = 3;

class FocusStyle final : public QProxyStyle {
 public:
  // Over the platform's default style.
  FocusStyle();

  // Push buttons, radio buttons and tool buttons get the rectangle after the
  // base style has drawn them: some base styles never ask for one there.
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  QRect subElementRect(SubElement element, const QStyleOption* option,
                       const QWidget* widget = nullptr) const override;
};

// Every other pixel of the outline of rect (the first at its top left
// corner), in colour: the 1-pixel dotted rectangle.
void DrawDottedRect(QPainter& painter, const QRect& rect, const QColor& colour);

}  // namespace app

#endif  // VASTOR_APP_FOCUS_STYLE_H_
