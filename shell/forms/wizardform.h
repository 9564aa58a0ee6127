// The first-run set-up wizard: the usage agreement, the start date of the
// book and the administrator. Completing it sets the book up through
// orvo::SetUpBook (base/program/setup.h); on a book whose administrator already
// holds the book's key the administrator page also asks for the current
// administrator password.
//
// In its place, for a book set up elsewhere (copied into this program
// folder), the confirmation form: it names the book's administrator and
// start date and asks for the administrator's password; confirming keeps the
// book's set-up (orvo::KeepBookSetUp) and the login follows.
#pragma once

#include "shell/forms/baseform.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace orvo::ui {
class ImageButton;
}

namespace orvo::forms {

class WizardForm : public BaseForm {
    Q_OBJECT
public:
    explicit WizardForm(QWidget* parent = nullptr);

    // True once the book was set up (the form then closes).
    bool wizardComplete() const { return complete_; }
    int currentPage() const;

public slots:
    void nextPage();
    void previousPage();
    void complete();

private:
    void showPage(int index);
    void rateStrength();
    QWidget* licensePage();
    QWidget* startDatePage();
    QWidget* adminPage();
    void addCurrentPasswordField(QWidget* page);
    void error(const QString& message, QWidget* focus);

    QLabel* lblTitle_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QDateEdit* startDate_ = nullptr;
    QLineEdit* userName_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* retyped_ = nullptr;
    QLineEdit* currentPassword_ = nullptr;  // only on a book already set up
    QLabel* bars_[3] = {};
    QLabel* strength_ = nullptr;
    QPixmap barLit_, barUnlit_;
    bool complete_ = false;
};

class KeepSetUpForm : public BaseForm {
    Q_OBJECT
public:
    explicit KeepSetUpForm(QWidget* parent = nullptr);

    // True once the password was accepted and the marker written (the form
    // then closes).
    bool confirmed() const { return confirmed_; }

public slots:
    void confirm();

private:
    QLineEdit* password_ = nullptr;
    bool confirmed_ = false;
};

}  // namespace orvo::forms
