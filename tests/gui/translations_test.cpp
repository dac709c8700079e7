/*
 * Checks that installing Qt's translations gives a standard message box Traditional Chinese Yes
 * and No buttons.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "app/services/translations.h"

namespace tessivar::app {
namespace {

TEST(TranslationsTest, MessageBoxButtonsReadInTraditionalChinese) {
    ASSERT_TRUE(InstallQtTranslations(*qApp));
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // The (&Y) and (&N) keep the buttons' Alt keys.
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));
}

}  // namespace
}  // namespace tessivar::app
