// The login form: login name, password, and a captcha once too many
// attempts have failed. The check itself is orvo::Login (base/program/login.h).
#pragma once

#include "shell/forms/baseform.h"

class QLabel;
class QLineEdit;

namespace orvo::forms {

class LoginForm : public BaseForm {
    Q_OBJECT
public:
    explicit LoginForm(QWidget* parent = nullptr);

    // True once an operator logged in (the form then closes).
    bool loggedIn() const { return loggedIn_; }
    bool captchaShown() const { return captchaShown_; }
    // The letters of the captcha drawn now ("" when none is shown).
    QString captchaText() const { return captchaShown_ ? captcha_ : QString(); }

public slots:
    void login();
    void refreshCaptcha();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showCaptcha();
    void setMessage(const QString& text);

    QLineEdit* edtUser_ = nullptr;
    QLineEdit* edtPwd_ = nullptr;
    QLineEdit* edtVerify_ = nullptr;
    QLabel* lblVerify_ = nullptr;
    QLabel* imgVerify_ = nullptr;
    QLabel* lblFresh_ = nullptr;
    QLabel* lblInfo_ = nullptr;
    QString captcha_;
    bool captchaShown_ = false;
    bool loggedIn_ = false;
};

}  // namespace orvo::forms
