#include "platform/qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// "qt" is the catalog of Qt's modules (it loads the base module's texts and
// the others it names); the browser's context menus have their own.
constexpr const char* kCatalogs[] = {"qt_zh_CN", "qtwebengine_zh_CN"};

}  // namespace

bool InstallQtTranslations() {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) {
    return false;
  }
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  bool all = true;
  for (const char* catalog : kCatalogs) {
    auto* translator = new QTranslator(application);
    if (translator->load(QLatin1String(catalog), folder) &&
        QCoreApplication::installTranslator(translator)) {
      continue;
    }
    delete translator;
    all = false;
  }
  return all;
}
