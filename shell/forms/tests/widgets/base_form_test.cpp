// The borderless base form: title strip buttons, maximise and restore within
// the available screen, dragging, pictures and the captcha drawing; the
// data-upgrade run with its progress window and closing messages; and the
// window of a book brought forward.
#include "form_support.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QWindow>

#include <filesystem>
#include <fstream>

#include "base/program/dataupgrade.h"
#include "common/appdir.h"
#include "shell/forms/baseform.h"
#include "shell/forms/bookprogressform.h"
#include "shell/forms/dataupdateform.h"
#include "shell/forms/forms.h"
#include "std/titlepanel.h"

using namespace orvo;
using namespace orvo::forms;
using namespace orvo::forms_test;
namespace fs = std::filesystem;

namespace {

class BaseFormTest : public FormTest {
protected:
    // Sends one mouse event straight to the widget. The global position is worked out from where
    // the widget is at that moment, so it follows a form that has moved. buttons is the state
    // after the event, which is why a release passes NoButton; a move names no button as its
    // cause.
    static void sendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        const QPointF global = target->mapToGlobal(QPointF(local));
        QMouseEvent event(type, QPointF(local), global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
};

TEST_F(BaseFormTest, DoubleClickOnTheTitleMaximisesWithinTheAvailableAreaAndRestores) {
    BaseForm form;
    open(form);
    // An odd size and place, so that the restore can be told from a default geometry.
    form.setGeometry(100, 120, 444, 277);
    const QRect normal = form.geometry();
    QTest::mouseDClick(form.titlePanel(), Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_TRUE(form.isFormMaximised());
    EXPECT_EQ(form.geometry(), form.screen()->availableGeometry());
    QTest::mouseDClick(form.titlePanel(), Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_FALSE(form.isFormMaximised());
    EXPECT_EQ(form.geometry(), normal);

    // The button goes through the same two states as the double click and must restore the same
    // geometry.
    click(form.maxButton());
    EXPECT_TRUE(form.isFormMaximised());
    click(form.maxButton());
    EXPECT_EQ(form.geometry(), normal);
}

TEST_F(BaseFormTest, TitleStripDragsANormalFormOnly) {
    BaseForm form;
    open(form);
    form.move(50, 60);
    const QPoint start = form.pos();
    sendMouse(form.titlePanel(), QEvent::MouseButtonPress, QPoint(40, 10), Qt::LeftButton);
    sendMouse(form.titlePanel(), QEvent::MouseMove, QPoint(70, 30), Qt::LeftButton);
    sendMouse(form.titlePanel(), QEvent::MouseButtonRelease, QPoint(70, 30), Qt::NoButton);
    // The pointer went from (40, 10) to (70, 30), so the form must have moved by (30, 20).
    EXPECT_EQ(form.pos(), start + QPoint(30, 20));

    // Maximises the form; the same kind of drag, now by (50, 40), must leave its geometry as it
    // was.
    form.ChangeWindowStat();
    const QRect maximised = form.geometry();
    sendMouse(form.titlePanel(), QEvent::MouseButtonPress, QPoint(40, 10), Qt::LeftButton);
    sendMouse(form.titlePanel(), QEvent::MouseMove, QPoint(90, 50), Qt::LeftButton);
    sendMouse(form.titlePanel(), QEvent::MouseButtonRelease, QPoint(90, 50), Qt::NoButton);
    EXPECT_EQ(form.geometry(), maximised) << "a maximised form stays put";
}

TEST_F(BaseFormTest, CloseAndMinimiseButtons) {
    BaseForm form;
    open(form);
    click(form.minButton());
    EXPECT_TRUE(form.isMinimized());
    // ChangeWindowStat switches between maximised and normal, but must do nothing while the form
    // is minimised.
    form.ChangeWindowStat();
    EXPECT_FALSE(form.isFormMaximised()) << "a minimised form is left alone";
    // The form has to be back on the screen before its close button is clicked.
    form.showNormal();
    click(form.closeButton());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(BaseFormTest, MissingPicturesLeavePlainButtonsPresentOnesAreShown) {
    {
        // This form lives in its own block, before any picture is written, so it shows the plain
        // look. The second form is made after the files exist.
        BaseForm form;
        open(form);
        EXPECT_TRUE(form.closeButton()->currentPicture().isNull());
        EXPECT_FALSE(form.closeButton()->fallbackText().isEmpty());
        EXPECT_TRUE(form.formBackground().isNull());
        // A plain band along the top in place of the picture, the form's
        // own colour below it.
        form.setWindowTitle(QStringLiteral("账簿导航"));
        // Two pixels near the left edge are enough: (2, 2) lies inside the band, and the other 20
        // pixels below the band's end.
        const QImage shot = form.grab().toImage();
        EXPECT_EQ(shot.pixelColor(2, 2), BaseForm::plainBandColour());
        EXPECT_NE(shot.pixelColor(2, form.plainBandHeight() + 20), BaseForm::plainBandColour());
    }
    fs::create_directories(ProgramDir() / "img");
    // Writes a picture of a single colour, so that one pixel tells which picture a button shows.
    auto save = [](const char* name, QColor colour) {
        QPixmap p(25, 25);
        p.fill(colour);
        ASSERT_TRUE(p.save(QString::fromStdString((ProgramDir() / "img" / name).string()), "PNG"));
    };
    save("Close_MouseLeave.png", Qt::red);
    save("Close_MouseOn.png", Qt::blue);
    // The file exists but cannot be decoded, which must count the same as a missing one.
    std::ofstream(ProgramDir() / "img" / "appMax.png") << "not a picture";

    BaseForm form;
    open(form);
    auto* close = form.closeButton();
    ASSERT_FALSE(close->currentPicture().isNull());
    EXPECT_EQ(close->currentPicture().toImage().pixelColor(5, 5), QColor(Qt::red));
    // The enter and leave events are sent by hand, so the test does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), close->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(close, &enter);
    EXPECT_EQ(close->currentPicture().toImage().pixelColor(5, 5), QColor(Qt::blue));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(close, &leave);
    EXPECT_EQ(close->currentPicture().toImage().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_TRUE(form.maxButton()->currentPicture().isNull()) << "an unreadable picture is no picture";

    QLabel image;
    // A failed load is reported by the return value; the successful one below puts the 25 by 25
    // picture into the label.
    EXPECT_FALSE(BaseForm::LoadPicFromFile(&image, "/no/such/picture.png"));
    EXPECT_TRUE(BaseForm::LoadPicFromFile(&image,
                                          QString::fromStdString((ProgramDir() / "img" / "Close_MouseOn.png").string())));
    EXPECT_EQ(image.pixmap().size(), QSize(25, 25));
}

TEST_F(BaseFormTest, TitlePanelPaintsThroughItsHandler) {
    ui::TitlePanel panel;
    panel.resize(200, 25);
    int painted = 0;
    QRect area;
    // The handler notes the area it was given and fills it, so the checks below can tell both that
    // it ran and that its drawing reached the panel.
    QObject::connect(&panel, &ui::TitlePanel::painted, [&](QPainter& canvas, const QRect& rect) {
        ++painted;
        area = rect;
        canvas.fillRect(rect, Qt::green);
    });
    const QImage shot = panel.grab().toImage();
    // At least once, not exactly once, since Qt may paint a widget more often than the test asks.
    EXPECT_GE(painted, 1);
    // Without a bevel the handler gets the whole panel.
    EXPECT_EQ(area, panel.rect());
    EXPECT_EQ(shot.pixelColor(100, 12), QColor(Qt::green));

    // A bevel gives the panel a frame, which takes room from the contents, so the two rectangles
    // must differ.
    panel.setBevelOuter(ui::TitlePanel::Bevel::Lowered);
    EXPECT_NE(panel.frameStyle(), int(QFrame::NoFrame));
    EXPECT_NE(panel.contentsRect(), panel.rect());
}

TEST_F(BaseFormTest, CaptchaDrawing) {
    QLabel image;
    const QString text = MakeCap(4, &image);
    ASSERT_EQ(text.size(), 4);
    for (QChar c : text) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    EXPECT_EQ(image.pixmap().size(), QSize(120, 50));
    // Something was drawn: not every pixel is the transparent white.
    const QImage picture = image.pixmap().toImage();
    // Counts the pixels that are not fully transparent. Of 120 x 50 = 6000, more than 20 must be
    // drawn and fewer than 3000, so there is drawing on a mostly clear ground.
    int opaque = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) opaque += qAlpha(picture.pixel(x, y)) > 0;
    EXPECT_GT(opaque, 20);
    EXPECT_LT(opaque, 120 * 50 / 2);
}

TEST_F(BaseFormTest, ProgressWindow) {
    DataUpdateForm form;
    auto* bar = child<QProgressBar>(&form, "pb_progress");
    // The range the form starts with, before the first report sets the real total.
    EXPECT_EQ(bar->maximum(), 2);
    form.setProgress(1, 5);
    EXPECT_EQ(bar->maximum(), 5);
    EXPECT_EQ(bar->value(), 1);
    // The form is not shown here, so isVisible would be false in any case. isVisibleTo answers
    // whether the button would appear along with the form.
    EXPECT_FALSE(form.closeButton()->isVisibleTo(&form));
}

// The window of a book brought forward at start-up: open from the first
// report to Finished, the stage's text over a bar at the stage's share.
TEST_F(BaseFormTest, BookProgressWindowShowsTheBackupsBytesThenEachStep) {
    // ShowBookProgress keeps its window to itself, so the test looks for it among the
    // application's top-level widgets. Null means that none is open.
    const auto window = [] {
        BookProgressForm* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<BookProgressForm*>(w); form && form->isVisible()) found = form;
        return found;
    };
    ASSERT_EQ(window(), nullptr);
    using Stage = BookProgress::Stage;
    // 300 MB in bytes, counting 1 MB as 2^20 bytes, as the texts do.
    const std::uint64_t size = 300ull << 20;
    struct Case {
        BookProgress report;
        const char* text;
        int bar;  // of 1000
    };
    // The bar is the share in thousandths. For bytes, 75 of 300 MB gives 250 and 30 of 300 gives
    // 100. For steps, those begun before this one count: step 1 of 4 gives 0, and step 3 of 4
    // gives 2/4, or 500.
    const std::vector<Case> cases = {
        {{Stage::Copy, 75ull << 20, size, {}}, "升级前备份账簿：已复制 75.0 MB / 300.0 MB", 250},
        {{Stage::Copy, size, size, {}}, "升级前备份账簿：已复制 300.0 MB / 300.0 MB", 1000},
        {{Stage::Compress, 30ull << 20, size, {}}, "升级前备份账簿：已压缩 30.0 MB / 300.0 MB", 100},
        {{Stage::Step, 1, 4, "0021-first.sql"}, "升级账簿：第 1/4 步 0021-first.sql", 0},
        {{Stage::Step, 3, 4, "0023-third.sql"}, "升级账簿：第 3/4 步 0023-third.sql", 500},
    };
    // The cases run in order on one window, which the first report opens and the later ones reuse;
    // the bar must also go back when a new stage begins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ShowBookProgress(c.report);
        BookProgressForm* form = window();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(child<QLabel>(form, "lbl_stage")->text().toStdString(), c.text);
        EXPECT_EQ(child<QProgressBar>(form, "pb_progress")->value(), c.bar);
        EXPECT_FALSE(form->closeButton()->isVisibleTo(form)) << "the work cannot be stopped halfway";
    }
    // This report is needed to end the test as well: without it the window would stay open into
    // the tests that follow.
    ShowBookProgress({Stage::Finished, 0, 0, {}});
    EXPECT_EQ(window(), nullptr);
}

// The window's texts are shown whole, whichever the work: its heading and
// a step whose file name is longer than the window was first made for. The
// window widens for them, and does not narrow again while the bytes of a
// copy count up.
TEST_F(BaseFormTest, BookProgressWindowShowsItsHeadingAndLongStepNamesWhole) {
    using Stage = BookProgress::Stage;
    using Work = BookProgress::Work;
    BookProgressForm form;
    form.show();
    // Inside the window, each run of text without a space on one line, and
    // the label as tall as its lines.
    const auto shownWhole = [&form](const char* name) -> ::testing::AssertionResult {
        // Brings the labels' geometry up to date at once, without waiting for the event loop.
        form.layout()->activate();
        auto* label = form.findChild<QLabel*>(name);
        if (!label) return ::testing::AssertionFailure() << "no label " << name;
        if (!form.rect().contains(label->geometry()))
            return ::testing::AssertionFailure() << name << " reaches out of the window";
        // Text wraps at spaces, so a run without one needs the label's full width; a wider one
        // would be cut.
        for (const QString& word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (label->fontMetrics().horizontalAdvance(word) > label->contentsRect().width())
                return ::testing::AssertionFailure() << "cut: " << word.toStdString();
        // heightForWidth is the height the wrapped text needs at the label's present width; a
        // lower label would hide its last lines.
        if (label->height() < label->heightForWidth(label->width()))
            return ::testing::AssertionFailure() << name << " has lines cut";
        return ::testing::AssertionSuccess();
    };
    // Has no space in it, so wrapping cannot help and the window has to widen.
    const std::string longStep = "0042-rebuild-the-sales-and-profit-totals-per-day-product-and-salesman.sql";
    struct Case {
        BookProgress report;
        const char* heading;
        const char* title;
    };
    // A long text comes first and shorter ones follow, so a window that shrank to fit its text
    // would fail the width check. Both kinds of work appear, as the heading and the title depend
    // on it.
    const std::vector<Case> cases = {
        {{Stage::Step, 12, 40, longStep, Work::Upgrade}, "正在把账簿升级到本程序的数据版本，请稍候，不要关闭程序...",
         "账簿升级"},
        {{Stage::Unpack, 1ull << 30, 3ull << 30, {}, Work::Restore}, "正在恢复数据，请稍候，不要关闭程序...", "数据恢复"},
        {{Stage::Step, 3, 40, longStep, Work::Restore}, "正在恢复数据，请稍候，不要关闭程序...", "数据恢复"},
        {{Stage::Copy, 1ull << 20, 3ull << 30, {}, Work::Restore}, "正在恢复数据，请稍候，不要关闭程序...", "数据恢复"},
    };
    // The width after the previous case; one form is used for all of them, so it may stay equal or
    // grow.
    int width = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(BookProgressText(c.report));
        form.showProgress(c.report);
        EXPECT_EQ(child<QLabel>(&form, "lbl_heading")->text().toStdString(), c.heading);
        EXPECT_EQ(form.windowTitle().toStdString(), c.title);
        EXPECT_EQ(child<QLabel>(&form, "lbl_stage")->text().toStdString(), BookProgressText(c.report));
        EXPECT_TRUE(shownWhole("lbl_heading"));
        EXPECT_TRUE(shownWhole("lbl_stage"));
        EXPECT_GE(form.width(), width) << "the window does not narrow";
        width = form.width();
    }
    // A check has no measure: the bar moves to and fro.
    form.showProgress({Stage::Check, 0, 0, {}, Work::Restore});
    // With the minimum at 0 as well, a maximum of 0 is how Qt is told to show a busy bar.
    EXPECT_EQ(child<QProgressBar>(&form, "pb_progress")->maximum(), 0);
    EXPECT_TRUE(shownWhole("lbl_stage"));
}

TEST_F(BaseFormTest, DataUpgradeRunShowsItsMessages) {
    const fs::path good = book.dir() / "good.json";
    // One statement and one function entry; the entry's a2 is read back from the book at the end
    // of the test.
    std::ofstream(good) << R"j({"sqls": ["CREATE TABLE t95 (a TEXT)"], "functions": [{"a2": "K1"}]})j";
    const fs::path bad = book.dir() / "bad.json";
    std::ofstream(bad) << "not json";
    struct Case {
        fs::path file;
        bool ok;
        std::vector<std::string> messages;
        std::vector<std::string> captions;
    };
    // A file that cannot be used gives two messages, the warning about the file and then the
    // closing one. A good file gives the closing one alone.
    const std::vector<Case> cases = {
        {good, true, {kUpgradeDone}, {"提示"}},
        {bad, false, {kUpgradeFileUnreadable, kUpgradeFailed}, {"警告", "提示"}},
        {book.dir() / "missing.json", false, {kUpgradeFileMissing, kUpgradeFailed}, {"警告", "提示"}},
    };
    for (const auto& c : cases) {
        // Messages add up in the stub, so they are cleared to leave those of this case.
        ui->messages.clear();
        EXPECT_EQ(RunDataUpgrade(c.file.string()), c.ok) << c.file;
        std::vector<std::string> texts, captions;
        for (const auto& m : ui->messages) {
            texts.push_back(m.text);
            captions.push_back(m.caption);
        }
        EXPECT_EQ(texts, c.messages) << c.file;
        EXPECT_EQ(captions, c.captions) << c.file;
        // RunDataUpgrade owns its progress window and destroys it before the messages, so none may
        // be left, whether or not a report had opened one.
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<DataUpdateForm*>(w), nullptr) << "the progress window is gone";
    }
    // Read after all the cases: the good file's entry reached the book, and the two failed runs
    // after it left it in place.
    EXPECT_EQ(value("SELECT a2 FROM t01a14"), "K1");
}

}  // namespace
