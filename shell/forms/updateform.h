// The product update form: page 1 shows the account book's SoftID and the
// update button, page 2 the download progress and the cancel button. The
// run itself is update::RunUpdate; the form supplies the event pump, the
// progress bar, the cancel flag and the messages.
#pragma once

#include <string>

#include "base/program/update.h"
#include "shell/forms/baseform.h"

class QLineEdit;
class QProgressBar;
class QStackedWidget;

namespace orvo::forms {

class UpdateForm : public BaseForm {
    Q_OBJECT
public:
    // Reads SoftID, UpdateHost and UpdatePublicKey from the shared data
    // module (created when there is none). The quit ends this application.
    explicit UpdateForm(QWidget* parent = nullptr);

    // The run's surroundings; tests replace the host, the program folder,
    // the starter and the quit before pressing the button.
    update::Environment& environment() { return env_; }
    void setQuery(update::UpdateQuery query) { query_ = std::move(query); }
    const update::UpdateQuery& query() const { return query_; }

    QStackedWidget* pages() const { return pages_; }
    QProgressBar* progressBar() const { return pb1_; }
    ui::ImageButton* updateButton() const { return update_; }
    ui::ImageButton* cancelButton() const { return cancel_; }
    bool cancelRequested() const { return cancelled_; }
    // The outcome of the last run.
    update::Outcome lastOutcome() const { return outcome_; }

    // The update run (also what the update button does).
    void runUpdate();
    // Stops a running download and closes the form.
    void cancelDownload();

private:
    update::Environment env_;
    update::UpdateQuery query_;
    QStackedWidget* pages_ = nullptr;
    QLineEdit* productId_ = nullptr;
    QProgressBar* pb1_ = nullptr;
    ui::ImageButton* update_ = nullptr;
    ui::ImageButton* cancel_ = nullptr;
    bool cancelled_ = false;
    bool running_ = false;
    update::Outcome outcome_ = update::Outcome::QueryFailed;
};

}  // namespace orvo::forms
