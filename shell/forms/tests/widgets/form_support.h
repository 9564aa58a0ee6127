// Helpers of the widget tests: a fresh book, a recorder of message boxes and
// the typing and clicking a user does.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "base/module/orvo_global.h"
#include "base/program/login.h"
#include "base/program/setup.h"
#include "common/ui_services.h"
#include "data/datamodule.h"
#include "std/imagebutton.h"
#include "testkit/fresh_book.h"

namespace orvo::forms_test {

struct Message {
    std::string text, caption;
    UiServices::Icon icon;
};

class RecordingUi : public UiServices {
public:
    std::optional<std::string> ChooseSaveFile(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void ShowMessage(const std::string& text, const std::string& caption, Icon icon) override {
        messages.push_back({text, caption, icon});
    }
    bool Confirm(const std::string&, const std::string&) override { return false; }
    std::vector<Message> messages;
};

class FormTest : public ::testing::Test {
protected:
    FormTest() : ui(std::make_shared<RecordingUi>()) { SetUiServices(ui); }
    ~FormTest() override {
        Logout();
        SetUiServices(nullptr);
    }

    TORVO_BaseDataModule& db() { return *ORVO_BaseDB; }
    std::string value(const std::string& sql, const SqlParams& params = {}) {
        DataSet q;
        if (db().ExeSQL(q, sql, params) <= 0) return {};
        return q.field(0).asString();
    }

    template <class W>
    static W* child(QWidget* form, const char* name) {
        auto* w = form->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << "no child " << name;
        return w;
    }
    // Replaces an edit's text the way a user does: select all, type.
    static void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }
    static void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Shows a form and makes it the active window, as a user sees it.
    static void open(QWidget& form) {
        form.show();
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    testkit::FreshBook book;
    std::shared_ptr<RecordingUi> ui;
};

}  // namespace orvo::forms_test
