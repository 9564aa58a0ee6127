// Pages come from the html folder of the program folder and from nowhere
// else: no "..", no symbolic link leading out, no directory listing.
#include <gtest/gtest.h>

#include <QUrl>

#include <filesystem>
#include <fstream>
#include <random>

#include "shell/bridge.h"

using namespace orvo::shell;
namespace fs = std::filesystem;

namespace {

// Checks which files the page lookup and the scheme handler hand out, against a small tree on the
// real disk. SetUp builds that tree anew for each test: pages under html, a book and a page beside
// it, and links leading both ways. The tests then ask for paths through resolve, or send whole
// requests to a PageSchemeHandler and compare the kind of the reply. ContentTypeFor needs no
// files, so its test stands outside the fixture.
class PageFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // Two random numbers in the name keep test processes running at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("orvo-pages-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir / "html" / "views");
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "outside");
        write(dir / "html" / "views" / "p00.html", "<p>start</p>");
        write(dir / "html" / "a b.js", "var x;");
        write(dir / "html" / "中文.css", "p{}");
        write(dir / "data" / "erpdb.mdb", "secret");
        write(dir / "outside" / "page.html", "outside");
        fs::create_symlink(dir / "data" / "erpdb.mdb", dir / "html" / "db.html");
        // A link's relative target counts from the link's own folder: html/views/../../outside is
        // dir/outside, so the page behind it exists and must still be refused.
        fs::create_symlink("../../outside", dir / "html" / "views" / "out");
        fs::create_symlink("p00.html", dir / "html" / "views" / "start.html");
        // A real file at a bridge address shows that the refusal comes from the path, not from a
        // missing file.
        fs::create_directories(dir / "html" / ".bridge");
        write(dir / "html" / ".bridge" / "201", "not a call");
    }
    void TearDown() override { fs::remove_all(dir); }
    static void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
    std::optional<fs::path> resolve(const QString& path) { return ResolvePagePath(dir / "html", path); }

    fs::path dir;
};

TEST_F(PageFilesTest, FilesBelowTheHtmlFolderAreFound) {
    // Results have their links resolved, and the temporary folder may itself lie behind one, so
    // the expected paths need canonical too.
    const auto html = fs::canonical(dir / "html");
    EXPECT_EQ(resolve("/views/p00.html"), html / "views" / "p00.html");
    EXPECT_EQ(resolve("//views//p00.html"), html / "views" / "p00.html");
    EXPECT_EQ(resolve("/./views/./p00.html"), html / "views" / "p00.html");
    EXPECT_EQ(resolve("/a b.js"), html / "a b.js");
    EXPECT_EQ(resolve(QStringLiteral("/中文.css")), html / "中文.css");
    EXPECT_EQ(resolve("/views/start.html"), html / "views" / "p00.html") << "a link that stays inside";
}

TEST_F(PageFilesTest, NothingOutsideTheHtmlFolderIsFound) {
    // Besides the ways out, this covers folders, the empty path, a missing file, and a file used
    // as if it were a folder.
    for (const QString path : {"/../data/erpdb.mdb", "/views/../../data/erpdb.mdb", "/views/../p00.html", "/..",
                               "/db.html", "/views/out/page.html", "/views", "/", "", "/missing.html",
                               "/views/p00.html/x"})
        EXPECT_EQ(resolve(path), std::nullopt) << path.toStdString();
    // File functions of the system stop at a zero character and would open p00.html, so such a
    // path has to be refused beforehand.
    EXPECT_EQ(resolve(QStringLiteral("/views/p00.html") + QChar(0)), std::nullopt);
    EXPECT_EQ(ResolvePagePath(dir / "nothing", "/views/p00.html"), std::nullopt);
}

TEST_F(PageFilesTest, TheHandlerServesPagesToTheProgramAndOurPagesOnly) {
    PageSchemeHandler handler(dir / "html");
    auto page = handler.serve({"GET", QUrl("orvo://app/views/p00.html"), QUrl()});
    ASSERT_EQ(page.kind, SchemeResponse::Kind::Reply);
    EXPECT_EQ(page.contentType, "text/html;charset=utf-8");
    EXPECT_EQ(page.file, fs::canonical(dir / "html" / "views" / "p00.html"));
    page = handler.serve({"GET", QUrl("orvo://app/views/p00.html"), QUrl("orvo://app")});
    EXPECT_EQ(page.kind, SchemeResponse::Kind::Reply);
    page = handler.serve({"GET", QUrl("orvo://app/%E4%B8%AD%E6%96%87.css"), QUrl("orvo://app")});
    EXPECT_EQ(page.kind, SchemeResponse::Kind::Reply) << "names are decoded";

    EXPECT_EQ(handler.serve({"GET", QUrl("orvo://app/views/p00.html"), QUrl("http://example.com")}).kind,
              SchemeResponse::Kind::Denied);
    EXPECT_EQ(handler.serve({"POST", QUrl("orvo://app/views/p00.html"), QUrl("orvo://app")}).kind,
              SchemeResponse::Kind::Invalid);
    EXPECT_EQ(handler.serve({"GET", QUrl("orvo://app/db.html"), QUrl()}).kind, SchemeResponse::Kind::NotFound);
    // %2E%2E decodes to "..", so the check for leaving the folder must hold for the decoded path.
    EXPECT_EQ(handler.serve({"GET", QUrl("orvo://app/%2E%2E/data/erpdb.mdb"), QUrl()}).kind,
              SchemeResponse::Kind::NotFound);
    EXPECT_EQ(handler.serve({"GET", QUrl("orvo://other/views/p00.html"), QUrl()}).kind,
              SchemeResponse::Kind::NotFound);
    const auto bridge = handler.serve({"GET", QUrl("orvo://app/.bridge/201"), QUrl()});
    EXPECT_EQ(bridge.kind, SchemeResponse::Kind::Denied) << "the bridge path is never a file";
    EXPECT_TRUE(bridge.file.empty());
}

// Letter case of the extension does not matter, and an unknown or absent one falls back to plain
// bytes.
TEST(PageContentTypes, FollowTheExtensionWithUtf8Text) {
    EXPECT_EQ(ContentTypeFor("a/p00.html"), "text/html;charset=utf-8");
    EXPECT_EQ(ContentTypeFor("P00.HTM"), "text/html;charset=utf-8");
    EXPECT_EQ(ContentTypeFor("x.js"), "text/javascript;charset=utf-8");
    EXPECT_EQ(ContentTypeFor("x.css"), "text/css;charset=utf-8");
    EXPECT_EQ(ContentTypeFor("x.json"), "application/json;charset=utf-8");
    EXPECT_EQ(ContentTypeFor("x.PNG"), "image/png");
    EXPECT_EQ(ContentTypeFor("x.jpeg"), "image/jpeg");
    EXPECT_EQ(ContentTypeFor("x.svg"), "image/svg+xml");
    EXPECT_EQ(ContentTypeFor("x.mdb"), "application/octet-stream");
    EXPECT_EQ(ContentTypeFor("noext"), "application/octet-stream");
}

}  // namespace
