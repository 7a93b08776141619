// Requests as the backend receives them, answers as callers get them, and the
// saved session, against a real local backend.
#include "support/backend.h"
#include "support/coro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <set>
#include <stdexcept>

using namespace orvanta;
using namespace orvanta::test;
using devserver::DevServer;
using devserver::RecordedRequest;
using devserver::Reply;

namespace {

using namespace std::chrono_literals;

const std::string kJson = "application/json";

} // namespace

// Drives the client against two local servers, primary and fallback, and reads back what they
// recorded. The helpers insist on exactly one request, so one that was repeated or sent to both
// servers fails a test even when its answer is right.
class ApiClientTest : public BackendTest
{
protected:
    // The one request either server received.
    RecordedRequest only() const
    {
        const auto seen = allSentToEither();
        EXPECT_EQ(seen.size(), 1u);
        // EXPECT_EQ does not stop the test, and front() on an empty list is undefined. An empty
        // request lets the checks that follow fail in the normal way.
        return seen.empty() ? RecordedRequest{} : seen.front();
    }

    // The one request this server received: for which base is asked first.
    static RecordedRequest onlyOn(const DevServer& server)
    {
        // Unlike in only(), a request that went to the other server is not seen here, so the count
        // is 0 and the check fails.
        const auto seen = server.requests();
        EXPECT_EQ(seen.size(), 1u);
        return seen.empty() ? RecordedRequest{} : seen.front();
    }

    // Goes through the client's own setters, so the values are saved as well as sent. Tests that
    // call it expect Bearer tok-1 and store 42.
    void signIn()
    {
        run(api->setToken(QStringLiteral("tok-1")));
        run(api->setStoreId(42));
    }
};

TEST_F(ApiClientTest, HeadersOfEachOperation)
{
    // A file request also accepts JSON, because the server may answer it with a message instead of
    // a file. The header is compared as a whole, so the order of the types counts.
    const std::string sheet = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet, "
                              "application/octet-stream, application/pdf, application/json";
    Reply answer = Reply::json(Json{{"data", "ok"}});
    answer.contentType = "application/pdf"; // decodes as JSON and as a file alike
    primary->script("*", "/h", answer);

    using Call = std::function<void(ApiClient&)>;
    struct Case
    {
        const char* name;
        Call call;
        std::string method;
        std::string accept;
        // No value means that the header must be absent, not that it goes unchecked; the same
        // holds for store.
        std::optional<std::string> contentType; // a prefix
        std::optional<std::string> store;       // X-Store-Id when signed in
        std::string body;
    };
    // name stands before n, so comparing the body as text also checks that keys keep their order
    // and that Persian letters are not turned into escapes.
    const std::string sent = R"({"name":"کالا","n":1})";
    const Json body = Json::parse(sent);
    // withStore = false wins over storeIdOverride, so the 7 is not sent there. A post without a
    // body still announces JSON, while get and del have no content type. The multipart boundary is
    // not fixed, so only the text before it is listed.
    const Case cases[] = {
        {"get", [](ApiClient& a) { run(a.get("/h")); }, "GET", kJson, {}, "42", ""},
        {"get without store", [](ApiClient& a) { run(a.get("/h", {.withStore = false})); }, "GET", kJson, {}, {}, ""},
        {"get for another store", [](ApiClient& a) { run(a.get("/h", {.storeIdOverride = 7})); }, "GET", kJson, {},
         "7", ""},
        {"get without store, override ignored",
         [](ApiClient& a) { run(a.get("/h", {.withStore = false, .storeIdOverride = 7})); }, "GET", kJson, {}, {}, ""},
        {"post", [&](ApiClient& a) { run(a.post("/h", body)); }, "POST", kJson, kJson, "42", sent},
        {"post without body", [](ApiClient& a) { run(a.post("/h")); }, "POST", kJson, kJson, "42", ""},
        {"post without store", [&](ApiClient& a) { run(a.post("/h", body, false)); }, "POST", kJson, kJson, {}, sent},
        {"patch", [&](ApiClient& a) { run(a.patch("/h", body)); }, "PATCH", kJson, kJson, "42", sent},
        {"patch without store", [&](ApiClient& a) { run(a.patch("/h", body, false)); }, "PATCH", kJson, kJson, {},
         sent},
        {"put", [&](ApiClient& a) { run(a.put("/h", body)); }, "PUT", kJson, kJson, "42", sent},
        {"del", [](ApiClient& a) { run(a.del("/h")); }, "DELETE", kJson, {}, "42", ""},
        {"postMultipart",
         [](ApiClient& a) { run(a.postMultipart("/h", "file", {.bytes = QByteArray("x")})); }, "POST", kJson,
         "multipart/form-data; boundary=", "42", ""},
        {"postBytes", [&](ApiClient& a) { run(a.postBytes("/h", body)); }, "POST", "application/pdf, application/json",
         kJson, "42", sent},
        {"getBytes", [](ApiClient& a) { run(a.getBytes("/h")); }, "GET", sheet, {}, "42", ""},
    };
    // Headers the transport adds on its own, and those the test server adds.
    const std::set<std::string> transport{"host", "connection", "accept-encoding", "accept-language", "user-agent",
                                          "content-length", "mime-version", "remote_addr", "remote_port", "local_addr",
                                          "local_port"};

    // The signed-in round comes first, so the second one also shows that clear() takes the token
    // and the store out of later requests.
    for (const bool signedIn : {true, false}) {
        if (signedIn)
            signIn();
        else
            run(api->clear());
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (signedIn ? " (signed in)" : " (signed out)"));
            // only() counts what was recorded since this call; without it the second case would
            // find two requests.
            clearSent();
            c.call(*api);
            const RecordedRequest req = only();
            EXPECT_EQ(req.method, c.method);
            EXPECT_EQ(req.header("accept"), c.accept);
            // rfind from position 0 can match only at the very start, so a result of 0 means the
            // expected text is a prefix and a charset or boundary may follow. A missing header
            // becomes an empty string and fails.
            if (c.contentType)
                EXPECT_EQ(req.header("content-type").value_or("").rfind(*c.contentType, 0), 0u)
                    << req.header("content-type").value_or("(none)");
            else
                EXPECT_EQ(req.header("content-type"), std::nullopt);
            EXPECT_EQ(req.header("authorization"), signedIn ? std::optional<std::string>("Bearer tok-1") : std::nullopt);
            // A store named by the caller is sent even before one is selected.
            const bool explicitStore = c.store == "7";
            // Signed out, the 42 has to disappear because it came from the session, while the 7
            // was given with the call and stays.
            EXPECT_EQ(req.header("x-store-id"), signedIn || explicitStore ? c.store : std::nullopt);
            // A multipart body arrives split into parts and has no text in the table, so it is not
            // compared here.
            if (!req.parts.size())
                EXPECT_EQ(req.body, c.body);
            for (const auto& [name, value] : req.headers) {
                const bool known = transport.count(name) || name == "accept" || name == "content-type"
                    || name == "authorization" || name == "x-store-id";
                // A header new to the client fails here until it is added to one of the lists, so
                // nothing extra goes out unnoticed.
                EXPECT_TRUE(known) << "unexpected header " << name << ": " << value;
            }
        }
    }
}

TEST_F(ApiClientTest, UrlOfARequest)
{
    struct Case
    {
        const char* name;
        std::function<void(ApiClient&)> call;
        std::string path;
        std::multimap<std::string, std::string> query;
    };
    // A query map replaces the path's query as a whole: page=2 is gone once status is given, and
    // an empty map leaves nothing. The expected values are decoded ones: 50%25 arrives as 50%,
    // whereas a second encoding would arrive as 50%25.
    const Case cases[] = {
        {"leading slash added", [](ApiClient& a) { run(a.get("orders")); }, "/orders", {}},
        {"query in the path stays", [](ApiClient& a) { run(a.get("/orders?page=2&per_page=20")); }, "/orders",
         {{"page", "2"}, {"per_page", "20"}}},
        {"query map replaces the path's query",
         [](ApiClient& a) { run(a.get("/orders?page=2", {.query = Query{{"status", "paid"}}})); }, "/orders",
         {{"status", "paid"}}},
        {"empty query map clears it", [](ApiClient& a) { run(a.get("/orders?page=2", {.query = Query{}})); },
         "/orders", {}},
        {"values are encoded",
         [](ApiClient& a) { run(a.get("/orders", {.query = Query{{"q", "a+b c&d=ع"}, {"x y", "1"}}})); }, "/orders",
         {{"q", "a+b c&d=ع"}, {"x y", "1"}}},
        {"encoded id passes as it is", [](ApiClient& a) { run(a.get("/orders/50%25")); }, "/orders/50%", {}},
        {"del query", [](ApiClient& a) { run(a.del("/orders/3", Query{{"force", "1"}})); }, "/orders/3",
         {{"force", "1"}}},
        {"getBytes query", [](ApiClient& a) { run(a.getBytes("export?kind=x", Query{{"kind", "xlsx"}})); },
         "/export", {{"kind", "xlsx"}}},
    };
    Reply answer = Reply::json(Json::object());
    // With this type and a JSON body the same reply suits the JSON calls and getBytes.
    answer.contentType = "application/octet-stream";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        primary->clearScripts();
        clearSent();
        // Scripted for the expected path only, after the scripts of earlier cases are gone.
        primary->script("*", c.path, answer);
        c.call(*api);
        const RecordedRequest req = only();
        EXPECT_EQ(req.path, c.path);
        EXPECT_EQ(req.query, c.query);
    }
}

TEST_F(ApiClientTest, AnswersAsCallersGetThem)
{
    const std::string persian = "سفارش ۱۲ ثبت شد";
    Reply noCharset = Reply::json(Json{{"message", persian}});
    // Names no charset; the Persian text must be read as UTF-8 all the same.
    noCharset.contentType = "application/json";
    primary->script("GET", "/utf8", noCharset);

    Reply empty;
    // With neither a body nor a content type, get returns a null Json and does not throw.
    empty.contentType.clear();
    primary->script("GET", "/empty", empty);

    Reply page;
    page.body = "<html>proxy</html>";
    page.contentType = "text/html";
    primary->script("GET", "/page", page);

    Reply file;
    // The length is needed because of the zero byte: without it the string would end after four
    // bytes.
    file.body = std::string("PK\x03\x04\x00\xff", 6);
    file.contentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    primary->script("GET", "/file", file);
    // Status 200, but JSON where a file was asked for. getBytes must throw with this text and not
    // hand the JSON over as the file's content.
    primary->script("GET", "/not-a-file", Reply::error(200, "گزارشی برای این بازه نیست"));
    Reply textError;
    textError.status = 403;
    textError.body = "Forbidden by policy";
    textError.contentType = "text/plain";
    primary->script("GET", "/text-error", textError);

    EXPECT_EQ(run(api->get("/utf8"))["message"], persian);
    EXPECT_TRUE(run(api->get("/empty")).is_null());
    try {
        run(api->get("/page"));
        ADD_FAILURE() << "an HTML page is not a payload";
    } catch (const ApiException& e) {
        // The call failed although the status says success; the exception keeps the status the
        // server sent.
        EXPECT_EQ(e.statusCode(), 200);
        // Markup is never shown: the status message stands in for it.
        EXPECT_EQ(e.message(), QStringLiteral("خطای سرور (200)"));
    }
    EXPECT_EQ(run(api->getBytes("/file")), QByteArray("PK\x03\x04\x00\xff", 6));
    try {
        run(api->getBytes("/not-a-file"));
        ADD_FAILURE() << "JSON is not a file";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode(), 200);
        EXPECT_EQ(e.message(), QStringLiteral("گزارشی برای این بازه نیست"));
    }
    try {
        run(api->getBytes("/text-error"));
        ADD_FAILURE();
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode(), 403);
        EXPECT_EQ(e.message(), QStringLiteral("Forbidden by policy"));
    }
}

TEST_F(ApiClientTest, MultipartFieldsInOrderThenTheFile)
{
    primary->script("POST", "/upload", Reply::json(Json{{"data", Json{{"id", 9}}}}));
    // Nine bytes with a line break and a zero among them, so an upload that cuts or converts the
    // content is noticed.
    const QByteArray image("\x89PNG\r\n\x00\x01\x02", 9);
    struct Case
    {
        const char* name;
        QString filename;
        std::string expectedName;
    };
    // Bytes without a filename go out as upload.jpg.
    const Case cases[] = {{"named", QStringLiteral("photo.png"), "photo.png"}, {"unnamed", {}, "upload.jpg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearSent();
        const Json answer = run(api->postMultipart(
            "/upload", "image",
            {.bytes = image,
             .filename = c.filename,
             .fields = {{"zeta", "۳"}, {"alpha", "عنوان کالا"}, {"mid", ""}}}));
        EXPECT_EQ(answer["data"]["id"], 9);
        const RecordedRequest req = only();
        // ASSERT and not EXPECT, since the indexes below would run past a shorter list.
        ASSERT_EQ(req.parts.size(), 4u);
        // zeta before alpha shows that the fields keep the caller's order and are not sorted. The
        // empty mid still gets a part of its own.
        EXPECT_EQ(req.parts[0].name, "zeta");
        EXPECT_EQ(req.parts[0].content, "۳");
        EXPECT_EQ(req.parts[1].name, "alpha");
        EXPECT_EQ(req.parts[1].content, "عنوان کالا");
        EXPECT_EQ(req.parts[2].name, "mid");
        EXPECT_EQ(req.parts[2].content, "");
        EXPECT_EQ(req.parts[3].name, "image");
        EXPECT_EQ(req.parts[3].filename, c.expectedName);
        EXPECT_EQ(req.parts[3].content, image.toStdString());
    }
}

TEST_F(ApiClientTest, MultipartIsRebuiltForTheFallback)
{
    // The first base is dead, so each upload has to be tried again at the fallback, which must
    // receive the content from its first byte on.
    AppConfig::overrideForTesting({deadApiBase(), base(*fallback)});
    fallback->script("POST", "/upload", Reply::json(Json{{"data", "ok"}}));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("label-1.pdf"));
    // 200 KiB in a pattern that runs through all 256 byte values, zero included, so a body that is
    // cut or starts late does not compare equal.
    QByteArray content(200 * 1024, '\0');
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    {
        // The enclosing block closes the file, and so flushes it, before the client opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    run(api->postMultipart("/upload", "file", {.filePath = path, .fields = {{"kind", "label"}}}));
    run(api->postMultipart("/upload", "file", {.bytes = content, .filename = QStringLiteral("b.bin")}));

    const auto seen = fallback->requestsTo("/upload");
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_EQ(seen[0].parts.size(), 2u);
    EXPECT_EQ(seen[0].parts[0].name, "kind");
    // No filename was given, so the last part of the path is used.
    EXPECT_EQ(seen[0].parts[1].filename, "label-1.pdf");
    EXPECT_EQ(seen[0].parts[1].content, content.toStdString());
    ASSERT_EQ(seen[1].parts.size(), 1u);
    EXPECT_EQ(seen[1].parts[0].filename, "b.bin");
    EXPECT_EQ(seen[1].parts[0].content, content.toStdString());
}

TEST_F(ApiClientTest, MultipartWithoutAFileSendsNothing)
{
    try {
        // Neither filePath nor bytes is set, which is a mistake of the caller and not a failed
        // request, hence invalid_argument.
        run(api->postMultipart("/upload", "file", {.fields = {{"a", "1"}}}));
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("filePath یا bytes الزامی است."));
    }
    // A file that cannot be read is a local error, not a backend one.
    const QString missing = QDir::temp().filePath(QStringLiteral("orvanta-missing-upload.jpg"));
    EXPECT_THROW(run(api->postMultipart("/upload", "file", {.filePath = missing})), std::runtime_error);
    // The check above would also accept an ApiException if that derives from runtime_error, so
    // this one rules it out. The ApiException handler has to come first, or the general one could
    // take it.
    try {
        run(api->postMultipart("/upload", "file", {.filePath = missing}));
    } catch (const ApiException&) {
        ADD_FAILURE() << "reported as a backend error";
    } catch (const std::exception&) {
    }
    // Both kinds of error have to come before anything is sent, to the primary or to the fallback.
    EXPECT_TRUE(allSentToEither().empty());
}

TEST_F(ApiClientTest, TokenIsASecretAndStoreIdAPreference)
{
    signIn();
    // peek reads the secret store directly, past the client, and so shows where setToken put the
    // value.
    EXPECT_EQ(secrets.peek(QStringLiteral("token")), QStringLiteral("tok-1"));
    EXPECT_EQ(prefs.integer(QStringLiteral("store_id")), 42);
    EXPECT_EQ(prefs.values().size(), 1); // the token is never a preference

    // Both the values in memory and the saved ones must go; a saved token left behind would come
    // back with the next loadSession.
    run(api->clear());
    EXPECT_EQ(api->token(), std::nullopt);
    EXPECT_EQ(api->storeId(), std::nullopt);
    EXPECT_EQ(secrets.peek(QStringLiteral("token")), std::nullopt);
    EXPECT_FALSE(prefs.contains(QStringLiteral("store_id")));
}

TEST_F(ApiClientTest, LoadSessionRestoresTheLastRun)
{
    struct Case
    {
        const char* name;
        QString savedBase;
        bool startsAtFallback;
    };
    // The saved address is trimmed and loses its trailing slashes before it is compared with the
    // list, so the first row matches. In the other rows the client starts at the primary.
    const Case cases[] = {
        {"saved fallback", "  " + base(*fallback) + "//  ", true},
        {"unlisted base", QStringLiteral("https://elsewhere.example/api"), false},
        {"differs in case", base(*fallback).toUpper(), false},
        {"empty", QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The active base is shared through AppConfig, so without this the fallback of the first
        // case would carry over to the next ones.
        AppConfig::overrideForTesting({base(*primary), base(*fallback)});
        // Fresh stores and a client of its own stand for a new run of the app. The stores are
        // declared first, so they outlive the client.
        MemoryPrefs saved;
        MemorySecretStore vault;
        saved.setInteger(QStringLiteral("store_id"), 5);
        saved.setString(QStringLiteral("api_base_url"), c.savedBase);
        vault.set(QStringLiteral("token"), QStringLiteral("saved-token"));
        ApiClient client(saved, vault);
        run(client.loadSession());
        EXPECT_EQ(client.token(), QStringLiteral("saved-token"));
        EXPECT_EQ(client.storeId(), 5);

        clearSent();
        primary->script("GET", "/me", Reply::json(Json::object()));
        // Both servers can answer, so a request to the wrong one shows up in the count and not as
        // a network error.
        fallback->script("GET", "/me", Reply::json(Json::object()));
        run(client.get("/me"));
        const RecordedRequest req = onlyOn(c.startsAtFallback ? *fallback : *primary);
        EXPECT_EQ(req.header("authorization"), "Bearer saved-token");
        EXPECT_EQ(req.header("x-store-id"), "5");
    }

    // With nothing saved, loadSession ends without an error and leaves both values unset, not a
    // store id of 0.
    MemoryPrefs none;
    MemorySecretStore empty;
    ApiClient fresh(none, empty);
    run(fresh.loadSession());
    EXPECT_EQ(fresh.token(), std::nullopt);
    EXPECT_EQ(fresh.storeId(), std::nullopt);
}

TEST_F(ApiClientTest, A401WithATokenEndsTheSessionWithoutTheServersText)
{
    primary->script("*", "/orders", Reply::error(401, "Unauthenticated."));
    int unauthorized = 0;
    QObject::connect(api.get(), &ApiClient::unauthorized, [&] { ++unauthorized; });

    // Before sign-in a 401 is an ordinary error with the server's text.
    try {
        run(api->get(QStringLiteral("/orders")));
        ADD_FAILURE() << "no error";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode(), 401);
        EXPECT_EQ(e.message(), QStringLiteral("Unauthenticated."));
    }
    // Without a token there is no session to end, so the signal is not sent.
    EXPECT_EQ(unauthorized, 0);

    // Signed in: every such answer says so, reads and writes alike.
    signIn();
    // Kept as functions because a QCoro task starts running when it is created; as tasks, both
    // requests would go out at once.
    const std::function<QCoro::Task<Json>()> calls[] = {
        [&] { return api->get(QStringLiteral("/orders")); },
        [&] { return api->post(QStringLiteral("/orders"), Json::object()); },
    };
    for (const auto& call : calls) {
        try {
            run(call());
            ADD_FAILURE() << "no error";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.statusCode(), 401);
            EXPECT_EQ(e.message(), ApiClient::sessionEndedMessage());
        }
    }
    // One signal for each call. The first 401 does not sign the client out by itself, as the
    // second call still gets the session message.
    EXPECT_EQ(unauthorized, 2);
    // If the client's own message held the server's text, the comparison above would not show that
    // the text was replaced.
    EXPECT_FALSE(ApiClient::sessionEndedMessage().contains(QStringLiteral("Unauthenticated")));
}
