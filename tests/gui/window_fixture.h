// The main window of the window tests, in its own temporary application folder: a manual
// clock, scripted message boxes and file dialogs, a prompt that ticks every few
// milliseconds, a tray that is not there, counted quits, beeps and sounds, and an open-URL
// function that records what the window would hand to the desktop (nothing is ever opened
// for real). A test fixture adds its own services in Arrange.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/services/app_services.h"
#include "support/manual_clock.h"
#include "support/scripted_file_dialog_service.h"
#include "support/scripted_message_service.h"
#include "ui/frm_main.h"

namespace tessivar::ui {

class WindowFixture : public ::testing::Test {
protected:
    std::string Folder() const { return QFile::encodeName(dir_.path()).toStdString(); }
    QString LogFolder() const { return dir_.filePath(QStringLiteral("Log")); }
    std::string LogFile(const QString& name) const {
        return QFile::encodeName(LogFolder() + QLatin1Char('/') + name).toStdString();
    }

    // Builds and starts the window; unless the fixture keeps it hidden (showOnStart_), it
    // is shown, so that clicks reach its lists.
    FrmMain& Start() {
        app::AppServices services;
        services.AppFolder = Folder();
        services.clock = &clock_;
        services.messages = &messages_;
        services.fileDialogs = &fileDialogs_;
        services.trayAvailable = [] { return false; };
        services.promptTick = std::chrono::milliseconds(2);
        services.quit = [this] { ++quits_; };
        services.beep = [this] { ++beeps_; };
        services.playSound = [this] { ++sounds_; };
        services.settingsFile = settingsFile_;
        services.openUrl = [this](const QUrl& url) {
            opened_.push_back(url);
            return true;
        };
        Arrange(services);
        window_.reset();
        window_ = std::make_unique<FrmMain>(std::move(services));
        BeforeStartUp(*window_);
        window_->StartUp();
        if (showOnStart_) {
            window_->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        }
        return *window_;
    }
    // The window goes before the fixture's own services and doubles, which it may use
    // until it is gone.
    void TearDown() override { window_.reset(); }

    // A fixture's own services, on top of the shared ones.
    virtual void Arrange(app::AppServices& /*services*/) {}
    // What a fixture does to the built window before it starts.
    virtual void BeforeStartUp(FrmMain& /*window*/) {}

    template <typename T>
    T* Find(const QString& name) const {
        T* found = window_->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QTreeWidget* List(const char* name) const {
        return Find<QTreeWidget>(QString::fromLatin1(name));
    }

    // A left click on a row, with modifiers (Ctrl adds a row to the selection).
    static void ClickRow(QTreeWidget* list, int row, Qt::KeyboardModifiers modifiers = {}) {
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    static void DoubleClickRow(QTreeWidget* list, int row) {
        DoubleClick(list, list->visualItemRect(list->topLevelItem(row)).center());
    }
    // A double click as the system delivers it: press, release, double click, release
    // (QTest's double click alone is neither preceded by a click nor released).
    static void DoubleClick(QAbstractItemView* view, QPoint at) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    }
    // The right click's menu request at a point of the list's view.
    static void RightClick(QAbstractItemView* view, QPoint at = QPoint(5, 5)) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
    }

    QTemporaryDir dir_;
    ManualClock clock_{*DateTime::FromCivil(2024, 3, 6, 10, 0, 0)};
    app::ScriptedMessageService messages_;
    app::ScriptedFileDialogService fileDialogs_;
    std::vector<QUrl> opened_;
    int quits_ = 0;
    int beeps_ = 0;
    int sounds_ = 0;
    // The settings store; empty: one that keeps nothing.
    QString settingsFile_;
    bool showOnStart_ = true;
    std::unique_ptr<FrmMain> window_;
};

}  // namespace tessivar::ui
