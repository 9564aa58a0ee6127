// The bridge's side of a page call: the dispatch table, who may call, how
// calls and their parts are read, and what each outcome answers.
#include <gtest/gtest.h>

#include <QUrl>

#include <algorithm>
#include <string>

#include "base/module/orvo_global.h"
#include "common/json.h"
#include "data/datamodule.h"
#include "shell/bridge.h"
#include "testkit/fresh_book.h"

using namespace orvo;
using namespace orvo::shell;
using orvo::testkit::FreshBook;

namespace {

using Kind = SchemeResponse::Kind;

// Escapes everything but letters, digits and - . _ ~, so a & or = inside a value cannot be taken
// for a separator: a&b becomes a%26b.
std::string Enc(const std::string& text) {
    return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
}

// The call id goes in unescaped, so tests must pass plain characters. Id 201, call t.2, model
// TNoSuchModule, action GetList and param {} give the query
// c=t.2&m=TNoSuchModule&a=GetList&p=%7B%7D under .bridge/201.
QUrl CallUrl(int dispId, const std::string& callId, const std::string& model, const std::string& action,
             const std::string& param) {
    return QUrl(QString::fromStdString("orvo://app/.bridge/" + std::to_string(dispId) + "?c=" + callId +
                                       "&m=" + Enc(model) + "&a=" + Enc(action) + "&p=" + Enc(param)));
}

// Names match in any letter case but only in full, and an unknown name gives -1. The look-up by id
// is tried on both neighbours, 200 and 203, which must give null.
TEST(BridgeTable, KeepsTheDispatchIdsOfBothMethods) {
    EXPECT_EQ(BridgeDispIdOfName("DoOptions"), 201);
    EXPECT_EQ(BridgeDispIdOfName("DoBusiness"), 202);
    EXPECT_EQ(BridgeDispIdOfName("dooptions"), 201);
    EXPECT_EQ(BridgeDispIdOfName("DOBUSINESS"), 202);
    EXPECT_EQ(BridgeDispIdOfName("DoOption"), -1);
    EXPECT_EQ(BridgeDispIdOfName(""), -1);
    std::size_t count = 0;
    const BridgeMethod* methods = BridgeMethods(&count);
    // Stops the test here on a wrong count, since the next lines index the table.
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(methods[0].name, "DoOptions");
    EXPECT_EQ(methods[1].name, "DoBusiness");
    ASSERT_NE(BridgeMethodById(201), nullptr);
    EXPECT_EQ(BridgeMethodById(202)->name, "DoBusiness");
    EXPECT_EQ(BridgeMethodById(200), nullptr);
    EXPECT_EQ(BridgeMethodById(203), nullptr);
}

// An origin is the scheme and the whole host, with at most a bare slash after it. A port, user,
// longer path or query makes the address something else, and a host that merely begins with app
// does not match.
TEST(BridgeOrigin, OnlyOurOwnOriginCounts) {
    EXPECT_TRUE(IsOwnOrigin(QUrl("orvo://app")));
    EXPECT_TRUE(IsOwnOrigin(QUrl("orvo://app/")));
    for (const char* other : {"", "null", "orvo://other", "http://app", "https://app", "orvo://app:8080",
                              "orvo://user@app", "file:///", "orvo://app/views/p00.html", "orvo://app.evil",
                              "data:text/html,x", "orvo://app?x=1"})
        EXPECT_FALSE(IsOwnOrigin(QUrl(other))) << other;
}

TEST(BridgeParts, JoinInOrderAndAreConsumed) {
    BridgeRequestParts parts;
    EXPECT_TRUE(parts.add("c1", 0, "m=A&a="));
    EXPECT_TRUE(parts.add("c1", 1, "B&p="));
    EXPECT_TRUE(parts.add("c1", 2, "%7B%7D"));
    // 6 + 4 + 6 bytes. The escapes count, and are handed back, as they came: the parts are joined
    // undecoded.
    EXPECT_EQ(parts.pendingBytes(), 16u);
    EXPECT_EQ(parts.take("c1", 3), std::optional<std::string>("m=A&a=B&p=%7B%7D"));
    EXPECT_EQ(parts.pendingBytes(), 0u);
    EXPECT_EQ(parts.pendingCalls(), 0u);
    EXPECT_EQ(parts.take("c1", 3), std::nullopt);
}

TEST(BridgeParts, RefusesGapsWrongCountsAndExcess) {
    BridgeRequestParts parts;
    EXPECT_FALSE(parts.add("c1", 1, "x")) << "a call starts with part 0";
    EXPECT_TRUE(parts.add("c2", 0, "ab"));
    // A gap drops the whole call, not just the late part, so the take below fails although part 0
    // had been accepted.
    EXPECT_FALSE(parts.add("c2", 2, "cd")) << "part 1 is missing";
    EXPECT_EQ(parts.take("c2", 1), std::nullopt) << "the call was dropped";

    EXPECT_TRUE(parts.add("c3", 0, "ab"));
    // A take with the wrong count also discards what was held, as the zero bytes below show.
    EXPECT_EQ(parts.take("c3", 2), std::nullopt) << "one part came, two were announced";
    EXPECT_EQ(parts.pendingBytes(), 0u);

    // Two halves reach the limit without passing it; the next byte is refused and the call's
    // earlier parts go with it.
    const std::string half(kBridgeMaxRequestBytes / 2, 'x');
    EXPECT_TRUE(parts.add("c4", 0, half));
    EXPECT_TRUE(parts.add("c4", 1, half));
    EXPECT_FALSE(parts.add("c4", 2, "y")) << "over the limit of one call";
    EXPECT_EQ(parts.pendingBytes(), 0u);

    EXPECT_TRUE(parts.add("c5", 0, half));
    EXPECT_TRUE(parts.add("c6", 0, half));
    // Here the excess comes from a new call, so only that one is refused; c5 and c6 keep their
    // parts.
    EXPECT_FALSE(parts.add("c7", 0, "y")) << "over the limit of all pending calls";
    EXPECT_EQ(parts.pendingBytes(), 2 * half.size());
}

TEST(BridgeParts, KeepOnlyTheLatestCalls) {
    BridgeRequestParts parts;
    // Six calls of one byte each: when the fifth and sixth arrive, the oldest, c0 and c1, make
    // room, which leaves four calls and four bytes.
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(parts.add("c" + std::to_string(i), 0, "x"));
    EXPECT_EQ(parts.pendingCalls(), 4u);
    EXPECT_EQ(parts.pendingBytes(), 4u);
    EXPECT_EQ(parts.take("c0", 1), std::nullopt);
    EXPECT_EQ(parts.take("c1", 1), std::nullopt);
    EXPECT_EQ(parts.take("c5", 1), std::optional<std::string>("x"));
}

class BridgeServeTest : public ::testing::Test {
protected:
    // Runs before each test on a new fixture, so each starts with its own book and the row counts
    // begin at zero.
    void SetUp() override { book.loadPlugins({"Plug_FrameTest"}); }

    // Hands the request to the handler directly, with no browser involved. The defaults are those
    // of a valid call, so a test names only what it makes different.
    SchemeResponse call(const QUrl& url, const char* initiator = "orvo://app", const char* method = "GET") {
        return handler.serve({method, url, QUrl(initiator)});
    }
    static std::string Body(const SchemeResponse& r) { return r.body(); }
    int savedRows() {
        DataSet rows;
        return ORVO_BaseDB->ExeSQL(rows, "SELECT id FROM t01a11 WHERE a1='9'");
    }

    // Must stay above the handler, whose initialiser asks the book for its folder.
    FreshBook book;
    PageSchemeHandler handler{book.dir() / "html"};
};

TEST_F(BridgeServeTest, CallsAnswerTheReplyOrTheFailure) {
    // Holds the characters that separate or escape parts of a URL, quotes and a backslash for the
    // JSON, and an emoji that takes two UTF-16 units, so a slip in any conversion changes the
    // echo.
    const std::string text = "中文 & = % + ? # / \\ \"q\" 😀";
    Json param = Json::object();
    param["text"] = text;
    auto r = call(CallUrl(201, "t.1", "TFrameTest", "DoOthers", param.dump()));
    ASSERT_EQ(r.kind, Kind::Reply);
    EXPECT_EQ(r.contentType, "text/plain;charset=utf-8");
    // The first character tells the outcome, 0 for a reply and 1 for a failure, and the rest is
    // the text. A body of just 0 is therefore a success with an empty text.
    ASSERT_EQ(r.body().substr(0, 1), "0");
    auto reply = Json::parse(Body(r).substr(1));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->S("echo"), text);

    r = call(CallUrl(201, "t.2", "TNoSuchModule", "GetList", "{}"));
    EXPECT_EQ(Body(r), "0") << "an unregistered model answers the empty text";

    r = call(CallUrl(201, "t.3", "TFrameTest", "NoSuchAction", "{}"));
    // A failed action is still a Reply; the other kinds are for requests that are not run at all.
    ASSERT_EQ(r.kind, Kind::Reply);
    EXPECT_EQ(r.body().substr(0, 1), "1");
    EXPECT_NE(Body(r).find("NoSuchAction"), std::string::npos) << Body(r);

    r = call(CallUrl(202, "t.4", "TFrameTest", "Add", "{}"));
    EXPECT_EQ(r.body().substr(0, 1), "1") << "a module class is no business class";
    r = call(CallUrl(202, "t.5", "TNoSuchModule", "Add", "{}"));
    EXPECT_EQ(Body(r), "0");

    r = call(QUrl("orvo://app/.bridge/201?c=t.6"));
    EXPECT_EQ(Body(r), "0") << "missing arguments read as empty texts";
}

TEST_F(BridgeServeTest, CallsFromOtherOriginsAreRefusedUnrun) {
    const auto url = CallUrl(201, "t.1", "TFrameTest", "Add", R"({"Records":[{"a2":"k","a3":"v"}]})");
    for (const char* other : {"", "null", "http://example.com", "orvo://other", "orvo://app:1"}) {
        auto r = call(url, other);
        EXPECT_EQ(r.kind, Kind::Denied) << other;
        EXPECT_TRUE(r.body().empty());
    }
    // An empty body alone would not show that Add was left unrun; the row count does. The same URL
    // is then sent from our own origin and saves one row, so the origin made the difference.
    EXPECT_EQ(savedRows(), 0);
    const auto r = call(url);
    ASSERT_EQ(r.body().substr(0, 1), "0");
    EXPECT_EQ(Json::parse(Body(r).substr(1))->I("ReturnCode"), 0);
    EXPECT_EQ(savedRows(), 1);
}

TEST_F(BridgeServeTest, MalformedCallsAreRefused) {
    EXPECT_EQ(call(CallUrl(201, "t.1", "TFrameTest", "DoOthers", "{}"), "orvo://app", "POST").kind, Kind::Invalid);
    EXPECT_EQ(call(CallUrl(203, "t.1", "TFrameTest", "DoOthers", "{}")).kind, Kind::NotFound);
    // The path takes the number of a method, not its name.
    EXPECT_EQ(call(QUrl("orvo://app/.bridge/DoOptions?c=t&m=TFrameTest")).kind, Kind::NotFound);
    EXPECT_EQ(call(QUrl("orvo://app/.bridge/201?m=TFrameTest&a=DoOthers")).kind, Kind::Invalid) << "no call id";
    EXPECT_EQ(call(QUrl("orvo://app/.bridge/201?c=t&m=A&m=B")).kind, Kind::Invalid) << "a field twice";
    EXPECT_EQ(call(QUrl("orvo://app/.bridge/201?c=t&m")).kind, Kind::Invalid);
    // The id is judged after decoding: %26 stands for &, which a call id may not contain.
    EXPECT_EQ(call(QUrl("orvo://app/.bridge/201?c=a%26b&m=TFrameTest")).kind, Kind::Invalid);
    EXPECT_EQ(call(QUrl("orvo://other/.bridge/201?c=t&m=TFrameTest")).kind, Kind::NotFound);
    // The data must be the last field, because a part carries raw & and = of its own; an index
    // placed after it is not accepted.
    EXPECT_EQ(call(QUrl("orvo://app/.bridge/part?c=t&d=x&i=0")).kind, Kind::Invalid);
    EXPECT_EQ(call(QUrl("orvo://app/.bridge/part?c=t&i=x&d=x")).kind, Kind::Invalid);
}

TEST_F(BridgeServeTest, LargeCallsTravelInParts) {
    Json lines = Json::array();
    for (int i = 0; i < 1000; ++i) {
        Json line = Json::object();
        line["a2"] = "line-" + std::to_string(i);
        line["a3"] = "第" + std::to_string(i) + "行 阿莫西林胶囊 0.25g*24粒 " + std::string(2100, 'x');
        lines.push_back(line);
    }
    Json doc = Json::object();
    doc["Records"] = lines;
    const std::string payload = "m=TFrameTest&a=Add&p=" + Enc(doc.dump());
    // Ensures at least three parts, so the call has a middle part as well as a first and a last.
    ASSERT_GT(payload.size(), 2 * kBridgePartBytes);

    // Cut as the page's script cuts: never inside an escape.
    std::size_t index = 0;
    for (std::size_t at = 0; at < payload.size(); ++index) {
        std::size_t end = std::min(at + kBridgePartBytes, payload.size());
        const auto pct = payload.rfind('%', end - 1);
        // An escape takes three characters. With a cut at 100, a % at 98 would end at 101, so the
        // cut moves back to 98; a % at 97 ends exactly at 100 and the cut stays.
        if (end < payload.size() && pct != std::string::npos && pct + 3 > end) end = pct;
        // The slice goes in as it is: the values in the payload are already escaped, and a second
        // pass would alter them.
        const auto r = call(QUrl(QString::fromStdString("orvo://app/.bridge/part?c=big&i=" + std::to_string(index) +
                                                        "&d=" + payload.substr(at, end - at))));
        ASSERT_EQ(Body(r), "0") << "part " << index;
        at = end;
    }
    // Parts on their own do not count as a request; the size is recorded once the joined call is
    // served.
    EXPECT_EQ(handler.largestRequest(), 0u);
    // Asking under another id must fail without touching the parts held for big, which the next
    // call still needs.
    const auto wrong = call(QUrl(QString::fromStdString("orvo://app/.bridge/201?c=other&n=" + std::to_string(index))));
    EXPECT_EQ(wrong.body().substr(0, 1), "1") << "no parts for that call";
    const auto r = call(QUrl(QString::fromStdString("orvo://app/.bridge/201?c=big&n=" + std::to_string(index))));
    ASSERT_EQ(r.body().substr(0, 1), "0") << Body(r);
    EXPECT_EQ(Json::parse(Body(r).substr(1))->I("ReturnCode"), 0);
    EXPECT_EQ(savedRows(), 1000);
    // Measured on the joined text in its escaped form.
    EXPECT_EQ(handler.largestRequest(), payload.size());
    const auto again = call(QUrl(QString::fromStdString("orvo://app/.bridge/201?c=big&n=" + std::to_string(index))));
    EXPECT_EQ(again.body().substr(0, 1), "1") << "parts are used once";
    // The repeated call saved nothing a second time.
    EXPECT_EQ(savedRows(), 1000);
}

TEST_F(BridgeServeTest, PartsFromOtherOriginsAreRefused) {
    EXPECT_EQ(call(QUrl("orvo://app/.bridge/part?c=x&i=0&d=m%3DA"), "http://example.com").kind, Kind::Denied);
    // The call comes from our own origin and still finds nothing, so the refused part was not
    // kept.
    EXPECT_EQ(Body(call(QUrl("orvo://app/.bridge/201?c=x&n=1"))).substr(0, 1), "1");
}

}  // namespace
