// The framework's Align for controls placed by position: a control whose
// dynamic property "align" is "alTop", "alBottom" or "alClient" keeps the
// full width of its parent at the top or bottom edge (its height as given),
// or fills what the others leave, whenever the parent changes size.
#ifndef VASTOR_APP_CONTROL_ALIGN_H_
#define VASTOR_APP_CONTROL_ALIGN_H_

class QWidget;

namespace app {

// Aligns the marked controls among the descendants of form, now and on every
// later resize of their parents.
void ApplyAlignment(QWidget* form);

}  // namespace app

#endif  // VASTOR_APP_CONTROL_ALIGN_H_
