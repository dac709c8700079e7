/*
 * Installs Qt's own Traditional Chinese texts. The translator is parented to the application and
 * lives as long as it does.
 */
#include "app/services/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tessivar::app {

bool InstallQtTranslations(QCoreApplication& application) {
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_zh_TW"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // On a failed load nothing is installed, and the translator is deleted at once.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace tessivar::app
