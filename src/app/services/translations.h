// Qt's own texts (the buttons of message boxes and so on) in Traditional Chinese.
#pragma once

class QCoreApplication;

namespace tessivar::app {

// Loads qtbase_zh_TW.qm from Qt's translation folder into a translator owned by the
// application and installs it. False when the file cannot be loaded.
bool InstallQtTranslations(QCoreApplication& application);

}  // namespace tessivar::app
