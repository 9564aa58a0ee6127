/*
 * Two dialogs that prepare an account book for use. WizardForm leads through licence, start date
 * and administrator pages kept in one stacked widget; nothing is handed to SetUpBook until
 * complete() has gathered the fields of the last two pages. KeepSetUpForm shows what an existing
 * book already holds and passes just a password to KeepBookSetUp. Both share one window frame,
 * report a refusal in a message box and stay open, and set their success flag before accept(), so
 * callers can tell a finished form from one that was closed.
 */
#include "shell/forms/wizardform.h"

#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>

#include "base/program/setup.h"
#include "common/ui_services.h"
#include "std/imagebutton.h"
#include "std/titlepanel.h"

namespace orvo::forms {

namespace {

// Indexed by page number, so the order has to match the addWidget() calls in the WizardForm
// constructor, and a new page needs an entry here.
const char* const kPageTitles[] = {"许可协议", "启用时间", "创建管理员"};

const char* const kLicense =
    "一、本软件供持有合法授权的单位在其内部记账、进销存与财务管理中使用。\n\n"
    "二、使用者应妥善保管管理员及各操作员的密码。账簿数据以账簿密钥加密保存，"
    "密码遗失后加密数据将无法恢复。\n\n"
    "三、账簿的启用日期一经设定不能更改，启用日期之前的单据不能录入。\n\n"
    "四、使用者应定期备份账簿数据。因未备份、误操作、设备故障或不可抗力造成的数据损失，"
    "软件提供方不承担责任。\n\n"
    "五、不得对本软件进行反向工程、反编译或反汇编，不得出租、转让本软件的使用授权。\n\n"
    "六、点击“接受”即表示您已阅读并同意以上条款。";

// The three pictures are found from the stem: btn_w loads btn_w.png, btn_w_a.png and
// btn_w_avctrr.png. The object name is what the tests look the button up by.
ui::ImageButton* pictureButton(QWidget* parent, const char* name, const QString& stem, const QString& text,
                               int x, int y, int w, int h) {
    auto* button = new ui::ImageButton(parent);
    button->setObjectName(name);
    button->setGeometry(x, y, w, h);
    button->setPictures(BaseForm::LoadPicture(stem + ".png"), BaseForm::LoadPicture(stem + "_a.png"),
                        BaseForm::LoadPicture(stem + "_avctrr.png"));
    button->setFallbackText(text);
    return button;
}

// Returns the label so that a caller can name or show it; the parent owns it.
QLabel* label(QWidget* parent, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name, int x, int y, bool secret) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(x, y, 200, 26);
    if (secret) e->setEchoMode(QLineEdit::Password);
    return e;
}

// The frame the wizard and the confirmation share: caption "账簿导航", the
// background, a close picture only; answers the title label of the strip.
QLabel* frameSetupForm(BaseForm& form) {
    form.setWindowTitle(QStringLiteral("账簿导航"));
    // The fixed coordinates used by both forms are laid out for this size.
    form.setFixedSize(566, 321);
    form.setTitleHeight(42);
    form.setTitleDoubleClickEnabled(false);
    form.setFormBackground(BaseForm::LoadPicture("bj.png"));
    form.minButton()->hide();
    form.maxButton()->hide();
    const QPixmap x = BaseForm::LoadPicture("x.png");
    form.closeButton()->setFixedSize(44, 42);
    form.closeButton()->setPictures(x, x, x);

    // The label is still empty here. Whoever sets the text has to call adjustSize() afterwards, or
    // the title may be cut off.
    auto* title = new QLabel(form.titlePanel());
    title->setObjectName("lbl_Title");
    QFont titleFont(QStringLiteral("宋体"));
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->move(16, 10);
    return title;
}

}  // namespace

WizardForm::WizardForm(QWidget* parent) : BaseForm(parent) {
    // Has to run first: the page area below is computed from the size set there, and showPage()
    // writes to the title label.
    lblTitle_ = frameSetupForm(*this);

    barLit_ = LoadPicture("mima_01.png");
    barUnlit_ = LoadPicture("mima_02.png");

    pages_ = new QStackedWidget(this);
    pages_->setObjectName("pgc1");
    // Leaves the title strip and a 5 pixel border free, so the pages get 556 by 274 of the 566 by
    // 321 window.
    pages_->setGeometry(5, 42, width() - 10, height() - 42 - 5);
    // The order fixes the page numbers. kPageTitles depends on it, and so does complete(), which
    // takes page 2 for the administrator page.
    pages_->addWidget(licensePage());
    pages_->addWidget(startDatePage());
    pages_->addWidget(adminPage());
    showPage(0);
    // textChanged reports changes only, so the bars and the word for the still empty password have
    // to be drawn once by hand.
    rateStrength();
}

QWidget* WizardForm::licensePage() {
    // Created without a parent; the stacked widget takes ownership when the constructor adds the
    // page.
    auto* page = new QWidget;
    page->setObjectName("ts1");
    auto* heading = new QLabel(QStringLiteral("ORVO 账簿软件使用许可协议"), page);
    heading->setAlignment(Qt::AlignCenter);
    heading->setGeometry(0, 6, 556, 22);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    auto* memo = new QPlainTextEdit(QString::fromUtf8(kLicense), page);
    memo->setObjectName("mmo_License");
    memo->setReadOnly(true);
    memo->setStyleSheet("background: white");
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setGeometry(10, 32, 536, 190);
    auto* accept = pictureButton(page, "img_Accept", "btn_t", QStringLiteral("接受"), 236, 234, 84, 32);
    connect(accept, &ui::ImageButton::clicked, this, &WizardForm::nextPage);
    return page;
}

QWidget* WizardForm::startDatePage() {
    auto* page = new QWidget;
    page->setObjectName("ts2");
    auto* note = new QLabel(QStringLiteral("请选择账簿的启用时间。启用时间一经选定不能更改，"
                                           "启用时间之前的单据将不能录入。"),
                            page);
    note->setWordWrap(true);
    note->setGeometry(40, 30, 476, 44);
    label(page, QStringLiteral("启用时间："), 120, 104);
    startDate_ = new QDateEdit(QDate::currentDate(), page);
    startDate_->setObjectName("dtp_qysj");
    startDate_->setDisplayFormat("yyyy-MM-dd");
    startDate_->setCalendarPopup(true);
    startDate_->setGeometry(200, 98, 160, 28);
    auto* prior = pictureButton(page, "img_prio", "btn_s", QStringLiteral("上一步"), 180, 234, 84, 32);
    auto* next = pictureButton(page, "img_next", "btn_x", QStringLiteral("下一步"), 292, 234, 84, 32);
    connect(prior, &ui::ImageButton::clicked, this, &WizardForm::previousPage);
    connect(next, &ui::ImageButton::clicked, this, &WizardForm::nextPage);
    return page;
}

QWidget* WizardForm::adminPage() {
    auto* page = new QWidget;
    page->setObjectName("ts3");
    label(page, QStringLiteral("用户名："), 120, 20);
    label(page, QStringLiteral("密    码："), 120, 56);
    label(page, QStringLiteral("确认密码："), 120, 92);
    label(page, QStringLiteral("密码强度："), 120, 128);
    userName_ = edit(page, "edt_username", 200, 14, false);
    userName_->setText("admin");
    password_ = edit(page, "edt_password", 200, 50, true);
    retyped_ = edit(page, "edt_retypepassword", 200, 86, true);
    for (int i = 0; i < 3; ++i) {
        bars_[i] = new QLabel(page);
        bars_[i]->setObjectName(QStringLiteral("img%1").arg(i + 1));
        // The bars start at x = 200, 224 and 248, each 20 wide with a gap of 4, which leaves room
        // for the word at 276.
        bars_[i]->setGeometry(200 + i * 24, 131, 20, 10);
        bars_[i]->setScaledContents(true);
    }
    strength_ = new QLabel(page);
    strength_->setObjectName("lbl_qd");
    strength_->setGeometry(276, 126, 40, 20);
    auto* hint = new QLabel(QStringLiteral("密码长度6-50位，必须使用英文字母（区分大小写）、数字、\n"
                                           "特殊字符组成。 密码强度为高才能保存"),
                            page);
    hint->setObjectName("lbl10");
    hint->setGeometry(120, 150, 420, 36);
    hint->hide();
    // Decided while the form is constructed. If the book gains an administrator later, complete()
    // adds the field after SetUpBook refuses.
    if (AdministratorIsSetUp()) addCurrentPasswordField(page);
    auto* prior = pictureButton(page, "img_prio2", "btn_s", QStringLiteral("上一步"), 180, 234, 84, 32);
    auto* done = pictureButton(page, "img_Complete", "btn_w", QStringLiteral("完成"), 292, 234, 84, 32);
    connect(prior, &ui::ImageButton::clicked, this, &WizardForm::previousPage);
    connect(done, &ui::ImageButton::clicked, this, &WizardForm::complete);
    connect(password_, &QLineEdit::textChanged, this, &WizardForm::rateStrength);
    return page;
}

void WizardForm::addCurrentPasswordField(QWidget* page) {
    // The book already has an administrator holding its key: only the
    // current administrator may set it up again.
    if (currentPassword_) return;
    // A child added to a page that is already on screen stays hidden until it is shown. That is
    // the case when complete() adds the field, hence the explicit show() for both widgets.
    label(page, QStringLiteral("当前管理员密码："), 84, 164)->show();
    currentPassword_ = edit(page, "edt_currentpassword", 200, 158, true);
    currentPassword_->show();
}

int WizardForm::currentPage() const { return pages_->currentIndex(); }

// The title is taken from the index the stack reports, not from the argument: QStackedWidget
// ignores an index out of range, and the title then still fits the visible page.
void WizardForm::showPage(int index) {
    pages_->setCurrentIndex(index);
    lblTitle_->setText(QString::fromUtf8(kPageTitles[pages_->currentIndex()]));
    lblTitle_->adjustSize();
}

// Clamped at the last page: from page 2 of 3 the result is min(3, 2) = 2.
void WizardForm::nextPage() { showPage(std::min(pages_->currentIndex() + 1, pages_->count() - 1)); }

// Clamped at the first page: from page 0 the result is max(-1, 0) = 0.
void WizardForm::previousPage() { showPage(std::max(pages_->currentIndex() - 1, 0)); }

void WizardForm::rateStrength() {
    const auto rating = RatePassword(password_->text().toStdString());
    // The numeric value of the rating is the number of lit bars. Low lights one, Medium two and
    // High three, so renumbering the enum would change the display.
    const int lit = static_cast<int>(rating);
    for (int i = 0; i < 3; ++i) {
        const bool on = i < lit;
        const QPixmap& picture = on ? barLit_ : barUnlit_;
        // Without a picture file the bar becomes a plain coloured box. Each branch undoes the
        // other's work, clearing the pixmap here and the style sheet below, so that no remnant
        // shows through.
        if (picture.isNull()) {
            bars_[i]->clear();
            bars_[i]->setStyleSheet(on ? "background: #e58a00" : "background: #d8d8d8");
        } else {
            bars_[i]->setStyleSheet({});
            bars_[i]->setPixmap(picture);
        }
        // Records the state independently of how the bar is drawn, so it can be read with or
        // without picture files.
        bars_[i]->setProperty("lit", on);
    }
    switch (rating) {
        case PasswordStrength::Low:
            strength_->setText(QStringLiteral("低"));
            strength_->setStyleSheet("color: black");
            break;
        case PasswordStrength::Medium:
            strength_->setText(QStringLiteral("中"));
            strength_->setStyleSheet("color: green");
            break;
        case PasswordStrength::High:
            strength_->setText(QStringLiteral("高"));
            strength_->setStyleSheet("color: red");
            break;
    }
}

// The focus is moved after ShowMessage() returns, so the user can go on typing in the field
// concerned. A null focus leaves it where it is.
void WizardForm::error(const QString& message, QWidget* focus) {
    Ui().ShowMessage(message.toStdString(), "错误", UiServices::Icon::Error);
    if (focus) focus->setFocus();
}

void WizardForm::complete() {
    // Cleared first, so that a refused attempt leaves the flag false.
    complete_ = false;
    // An empty string means the input is acceptable. Anything else is the message to show, and
    // SetUpBook is not reached.
    const std::string check = CheckSetupPasswords(userName_->text().toStdString(), password_->text().toStdString(),
                                                  retyped_->text().toStdString());
    if (!check.empty()) {
        // Only a missing user name sends the user to the name field; other complaints, such as two
        // passwords that differ, lead to the password field.
        error(QString::fromStdString(check), check == kSetupNoUserName ? static_cast<QWidget*>(userName_)
                                                                       : static_cast<QWidget*>(password_));
        return;
    }
    BookSetup setup;
    setup.loginName = userName_->text().toStdString();
    setup.adminName = setup.loginName;
    setup.password = password_->text().toStdString();
    // Stored as text in a fixed form: 1 March 2024 becomes 2024-03-01, whatever the display format
    // of the date field.
    setup.startDate = startDate_->date().toString("yyyy-MM-dd").toStdString();
    // When the field does not exist, the member keeps its default and SetUpBook decides whether a
    // current password is required.
    if (currentPassword_) setup.currentAdminPassword = currentPassword_->text().toStdString();
    const SetupResult result = SetUpBook(setup);
    if (!result.ok()) {
        QWidget* focus = password_;
        // SetUpBook judges the book as it is now, which may differ from what the constructor saw.
        // The missing field is added then, and an existing one is simply reused.
        if (result.outcome == SetupOutcome::NeedAdminPassword || result.outcome == SetupOutcome::WrongAdminPassword) {
            addCurrentPasswordField(pages_->widget(2));
            // Read after the call above, because the pointer is null until the field exists.
            focus = currentPassword_;
        }
        error(QString::fromStdString(result.message), focus);
        return;
    }
    // Set before accept(), so that code reacting to the closing dialog already sees the wizard as
    // complete.
    complete_ = true;
    accept();
}

KeepSetUpForm::KeepSetUpForm(QWidget* parent) : BaseForm(parent) {
    QLabel* title = frameSetupForm(*this);
    title->setText(QStringLiteral("确认账簿"));
    title->adjustSize();

    // Read once, for display; confirm() does not use this copy but lets KeepBookSetUp judge the
    // book itself.
    const BookSetupStatus book = ReadBookSetupStatus();
    auto* note = new QLabel(QStringLiteral("本程序文件夹中的账簿已经设置过，它的启用日期、账簿密钥和管理员保持不变。"
                                           "请输入管理员密码，确认在这里继续使用它。"),
                            this);
    note->setObjectName("lbl_Note");
    note->setWordWrap(true);
    note->setGeometry(45, 62, 476, 44);
    label(this, QStringLiteral("管理员："), 120, 124);
    // The values from the book get object names so that they can be told apart from the fixed
    // captions beside them.
    label(this, QString::fromStdString(book.adminLogin), 220, 124)->setObjectName("lbl_Admin");
    label(this, QStringLiteral("启用日期："), 120, 156);
    label(this, QString::fromStdString(book.startDate), 220, 156)->setObjectName("lbl_StartDate");
    label(this, QStringLiteral("管理员密码："), 120, 188);
    password_ = edit(this, "edt_password", 220, 182, true);
    auto* done = pictureButton(this, "img_Confirm", "btn_w", QStringLiteral("确定"), 241, 262, 84, 32);
    connect(done, &ui::ImageButton::clicked, this, &KeepSetUpForm::confirm);
    connect(password_, &QLineEdit::returnPressed, this, &KeepSetUpForm::confirm);
}

void KeepSetUpForm::confirm() {
    // The form does no checking of its own, so an empty password is passed on like any other.
    const SetupResult result = KeepBookSetUp(password_->text().toStdString());
    if (!result.ok()) {
        Ui().ShowMessage(result.message, "错误", UiServices::Icon::Error);
        password_->setFocus();
        // With the whole text selected, the next attempt overwrites the refused password.
        password_->selectAll();
        return;
    }
    // Reached only after KeepBookSetUp succeeded; closing the form any other way leaves the flag
    // unset by this method.
    confirmed_ = true;
    accept();
}

}  // namespace orvo::forms
