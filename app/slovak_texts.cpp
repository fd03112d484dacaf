#include "app/slovak_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>

namespace app {
namespace {

struct ButtonText {
  QMessageBox::StandardButton button;
  const char* slovak;
  // The English texts Qt's platform themes give the button.
  const char* english[2];
};

constexpr ButtonText kButtons[] = {
    {QMessageBox::Ok, "OK", {"OK", "&OK"}},
    {QMessageBox::Cancel, "Zrušiť", {"Cancel", "&Cancel"}},
    {QMessageBox::Yes, "&Áno", {"&Yes", nullptr}},
    {QMessageBox::No, "&Nie", {"&No", nullptr}},
    {QMessageBox::Close, "Zavrieť", {"Close", "&Close"}},
    {QMessageBox::Open, "Otvoriť", {"Open", nullptr}},
    {QMessageBox::Save, "Uložiť", {"Save", "&Save"}},
    {QMessageBox::Apply, "Použiť", {"Apply", nullptr}},
    {QMessageBox::Help, "Pomocník", {"Help", nullptr}},
};

// Answers the platform themes' texts of the standard buttons, which Qt's
// Slovak translation lacks; every other text is left to that translation.
class ButtonTranslator final : public QTranslator {
 public:
  using QTranslator::QTranslator;
  QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                    int /*n*/) const override {
    if (context == nullptr || source == nullptr) return {};
    if (std::strcmp(context, "QPlatformTheme") != 0 && std::strcmp(context, "QGnomeTheme") != 0) {
      return {};
    }
    for (const ButtonText& entry : kButtons) {
      for (const char* english : entry.english) {
        if (english != nullptr && std::strcmp(english, source) == 0) {
          return QString::fromUtf8(entry.slovak);
        }
      }
    }
    return {};
  }
  bool isEmpty() const override { return false; }
};

}  // namespace

QString SlovakButtonText(QMessageBox::StandardButton button) {
  for (const ButtonText& entry : kButtons) {
    if (entry.button == button) return QString::fromUtf8(entry.slovak);
  }
  return {};
}

bool InstallSlovakTexts() {
  const QLocale slovak(QLocale::Slovak, QLocale::Slovakia);
  QLocale::setDefault(slovak);
  // Owned by the application object, which outlives every window.
  auto* qt_texts = new QTranslator(QCoreApplication::instance());
  const bool loaded =
      qt_texts->load(slovak, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  if (loaded) QCoreApplication::installTranslator(qt_texts);
  // Installed last, so asked first.
  QCoreApplication::installTranslator(new ButtonTranslator(QCoreApplication::instance()));
  return loaded;
}

}  // namespace app
