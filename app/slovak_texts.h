// The program speaks Slovak whatever the host's locale: Qt's own texts come
// from its Slovak translation, and the standard buttons of every box and
// dialog read as on the Slovak Windows machines the users know ("OK",
// "Zrušiť", "Áno", "Nie"). Qt's translation leaves the standard buttons in
// English, and words Yes otherwise.
#ifndef VASTOR_APP_SLOVAK_TEXTS_H_
#define VASTOR_APP_SLOVAK_TEXTS_H_

#include <QMessageBox>
#include <QString>

namespace app {

// The Slovak text, with its accelerator, of a standard button; empty for a
// button the program does not word.
QString SlovakButtonText(QMessageBox::StandardButton button);

// Makes Slovak the default locale, installs Qt's Slovak translation and,
// over it, the standard buttons' texts. Returns false when Qt's translation
// is not found (the buttons are Slovak still). Call once, after the
// application object exists.
bool InstallSlovakTexts();

}  // namespace app

#endif  // VASTOR_APP_SLOVAK_TEXTS_H_
