/*
 * Collects a name, a password and, once asked for, a captcha answer, hands them to Login and lets
 * the outcome decide what follows: the form closes as accepted, or shows a message and in most
 * cases puts the focus on the field to correct. The login button and Return in an edit lead to the
 * same slot. The captcha row is built hidden and, once shown, stays for the life of the form; from
 * then on each request carries the drawn text next to the typed answer.
 */
#include "shell/forms/loginform.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include "base/program/login.h"
#include "std/imagebutton.h"
#include "std/titlepanel.h"

namespace orvo::forms {

namespace {

// A label that answers clicks (the captcha image and its refresh line).
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release must fall inside the label, so a press dragged off it does nothing. An empty
        // onClick is skipped, since calling it would throw.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) onClick();
    }
};

// Sizes the label to the text it is given here. One created with an empty text must be resized by
// the caller before a later message can show, as lblInfo_ is.
QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->move(x, y);
    l->adjustSize();
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(x, y, w, h);
    return e;
}

}  // namespace

LoginForm::LoginForm(QWidget* parent) : BaseForm(parent) {
    setWindowTitle(QStringLiteral("ORVO登录"));
    setFixedSize(509, 300);
    setTitleDoubleClickEnabled(false);
    setFormBackground(LoadPicture("login_box_backg.png"));
    // Without the picture, a band over the fields in place of its header.
    setPlainBandHeight(100);

    // No title strip on this form; its close button stays at the top right.
    titlePanel()->hide();
    // setParent hides the button, so the explicit show below is needed. The size is already fixed,
    // which puts the left edge at 509 - 25 = 484.
    closeButton()->setParent(this);
    closeButton()->setGeometry(width() - 25, 0, 25, 25);
    closeButton()->show();

    label(this, "lbl1", QStringLiteral("用户名："), 68, 126);
    label(this, "lbl2", QStringLiteral("密    码："), 68, 174);
    edtUser_ = edit(this, "edtUser", 138, 118, 231, 28);
    edtPwd_ = edit(this, "edtPwd", 138, 167, 231, 28);
    edtPwd_->setEchoMode(QLineEdit::Password);
    lblVerify_ = label(this, "lbl_veryfy", QStringLiteral("验证码："), 68, 221);
    edtVerify_ = edit(this, "edt_VerifyText", 138, 211, 121, 28);

    auto* image = new ClickLabel(this);
    image->setObjectName("img_Verify");
    image->setGeometry(264, 206, 105, 40);
    image->onClick = [this] { refreshCaptcha(); };
    imgVerify_ = image;
    auto* fresh = new ClickLabel(QStringLiteral("点击重新获取"), this);
    fresh->setObjectName("lbl_freshverify");
    fresh->setStyleSheet("color: red");
    fresh->move(374, 221);
    fresh->adjustSize();
    fresh->setCursor(Qt::PointingHandCursor);
    fresh->onClick = [this] { refreshCaptcha(); };
    lblFresh_ = fresh;

    lblInfo_ = label(this, "lblinfo", QString(), 264, 257);
    lblInfo_->setStyleSheet("color: red");
    lblInfo_->resize(220, 20);

    auto* loginButton = new ui::ImageButton(this);
    loginButton->setObjectName("img_LoginBtn");
    loginButton->setGeometry(138, 252, 56, 26);
    loginButton->setPictures(LoadPicture("login_btn.png"), LoadPicture("login_btn_hover.png"));
    loginButton->setFallbackText(QStringLiteral("登录"));
    auto* cancelButton = new ui::ImageButton(this);
    cancelButton->setObjectName("img_CancelBtn");
    cancelButton->setGeometry(202, 252, 56, 26);
    cancelButton->setPictures(LoadPicture("login_qxbtn.png"), LoadPicture("login_qxbtn_hover.png"));
    cancelButton->setFallbackText(QStringLiteral("取消"));

    // The four widgets of the captcha row are hidden together here, and showCaptcha brings the
    // same four back.
    for (QWidget* w : {static_cast<QWidget*>(lblVerify_), static_cast<QWidget*>(edtVerify_),
                       static_cast<QWidget*>(imgVerify_), static_cast<QWidget*>(lblFresh_)})
        w->hide();

    for (QLineEdit* e : {edtUser_, edtPwd_, edtVerify_}) {
        // login only moves the focus and selects text, which changes no text, so the message it
        // sets stays until the user edits a field.
        connect(e, &QLineEdit::textChanged, this, [this] { lblInfo_->clear(); });
        connect(e, &QLineEdit::returnPressed, this, &LoginForm::login);
    }
    connect(loginButton, &ui::ImageButton::clicked, this, &LoginForm::login);
    connect(cancelButton, &ui::ImageButton::clicked, this, &QDialog::reject);

    // Too many failed attempts are remembered across restarts: the captcha
    // is asked for from the first attempt on.
    if (LoginCaptchaRequired()) showCaptcha();
}

void LoginForm::setMessage(const QString& text) { lblInfo_->setText(text); }

// Replaces the picture and the expected text together, so captcha_ matches what the user sees. The
// typed answer is left as it is.
void LoginForm::refreshCaptcha() { captcha_ = MakeCap(4, imgVerify_); }

// May be called again while the row is visible: the widgets are shown once, but a new captcha is
// drawn at each call.
void LoginForm::showCaptcha() {
    if (!captchaShown_) {
        for (QWidget* w : {static_cast<QWidget*>(lblVerify_), static_cast<QWidget*>(edtVerify_),
                           static_cast<QWidget*>(imgVerify_), static_cast<QWidget*>(lblFresh_)})
            w->show();
        captchaShown_ = true;
    }
    refreshCaptcha();
}

void LoginForm::login() {
    LoginRequest request;
    request.loginName = edtUser_->text().toStdString();
    request.password = edtPwd_->text().toStdString();
    // Until the captcha row is shown, both captcha fields of the request keep their defaults.
    if (captchaShown_) {
        request.captchaText = captcha_.toStdString();
        request.captchaAnswer = edtVerify_->text().toStdString();
    }
    const LoginResult result = Login(request);
    const QString message = QString::fromStdString(result.message);
    switch (result.outcome) {
        case LoginOutcome::LoggedIn:
            loggedIn_ = true;
            accept();
            return;
        case LoginOutcome::MissingName:
            setMessage(message);
            edtUser_->setFocus();
            edtUser_->selectAll();
            return;
        case LoginOutcome::MissingPassword:
            setMessage(message);
            edtPwd_->setFocus();
            edtPwd_->selectAll();
            return;
        case LoginOutcome::CaptchaRequired:
            showCaptcha();
            setMessage(message);
            edtVerify_->setFocus();
            return;
        case LoginOutcome::MissingCaptcha:
            setMessage(message);
            edtVerify_->setFocus();
            return;
        // A wrong answer gets a new picture, and the old answer is selected so that typing
        // replaces it.
        case LoginOutcome::WrongCaptcha:
            refreshCaptcha();
            setMessage(message);
            edtVerify_->setFocus();
            edtVerify_->selectAll();
            return;
        case LoginOutcome::MachineRefused:
            setMessage(message);
            return;
        case LoginOutcome::Refused:
            // This failure may be the one that makes the captcha required, so the row can appear
            // here; if it is already there, its picture changes.
            if (result.captchaRequired) showCaptcha();
            setMessage(message);
            edtPwd_->setFocus();
            edtPwd_->selectAll();
            return;
    }
}

void LoginForm::showEvent(QShowEvent* event) {
    BaseForm::showEvent(event);
    raise();
    activateWindow();
    // Deferred to the event loop, so the focus is set after the showing is dealt with. The edit is
    // the timer's context: if it is destroyed first, the call is dropped.
    QTimer::singleShot(0, edtUser_, [this] { edtUser_->setFocus(); });
}

void LoginForm::changeEvent(QEvent* event) {
    BaseForm::changeEvent(event);
    // The event comes on losing activation too, hence the isActiveWindow test. A user who comes
    // back while in the password or captcha field stays there.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !edtPwd_->hasFocus() &&
        !edtVerify_->hasFocus())
        edtUser_->setFocus();
}

}  // namespace orvo::forms
